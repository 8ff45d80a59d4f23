#pragma once
// The named functions that HUD screen files bind to their elements: five registries (value,
// colour, text, location, button), filled once with a fixed table and looked up by the exact
// name (letter case counts). The functions keep no state of their own; n is the element's
// Number (0 the player, k the player's teammate k).
#include <map>
#include <optional>
#include <string>

#include "core/Vertex4.h"
#include "frame/ViewCamera.h"

class HudButton;
class Room;
class Vertex2;
struct HudContext;

class HudBindings {
public:
    using ValueFunc = float (*)(const HudContext& context, int n);
    using ColorFunc = Vertex4 (*)(const HudContext& context, const Vertex4& own, int n);
    using TextFunc = std::string (*)(const HudContext& context, int n);
    using LocationFunc = std::optional<ViewCamera> (*)(const HudContext& context, Room* room,
                                                       int n);
    using ButtonFunc = void (*)(const HudContext& context, const Vertex2& position,
                                HudButton& element, int n);

    HudBindings();

    // The function of that exact name in that kind's registry; null when there is none.
    ValueFunc FindValueFunc(const std::string& name) const;
    ColorFunc FindColorFunc(const std::string& name) const;
    TextFunc FindTextFunc(const std::string& name) const;
    LocationFunc FindLocationFunc(const std::string& name) const;
    ButtonFunc FindButtonFunc(const std::string& name) const;

    // Red at 20 and below, yellow above 20 up to 40, the element's own colour above.
    static Vertex4 StatusColor(float value, const Vertex4& own);
    // value + 0.5 truncated towards zero; NaN gives 0 and values beyond the int range clamp.
    static std::string FloatToIntString(float value);
    // To tenths, written with a stream's default six significant digits.
    static std::string FloatToTenthsString(float value);
    // "dead", "broken", "shaky", "ok" or "good"; empty without a character.
    static std::string MoraleWord(float health, float morale);

private:
    std::map<std::string, ValueFunc> values_;
    std::map<std::string, ColorFunc> colours_;
    std::map<std::string, TextFunc> texts_;
    std::map<std::string, LocationFunc> locations_;
    std::map<std::string, ButtonFunc> buttons_;
};
