/*
 * Maps the names used by HUD elements to functions that read the game's state or act on a click.
 * The constructor fills one table per kind of function, and the Find methods return an entry or
 * null. The functions keep no state: each call gets the HudContext and reads current values from
 * it, so a change of player, level or weapon shows at the next call. Game and display may both be
 * null there, and the functions test the one they need before use. The number n picks a character
 * in the functions that show one.
 */
#include "ui/HudBindings.h"

#include <cmath>
#include <limits>
#include <sstream>

#include "actors/Character.h"
#include "actors/HeldWeapon.h"
#include "core/Matrix.h"
#include "core/Vertex2.h"
#include "frame/Game.h"
#include "frame/GameRunner.h"
#include "ui/DisplayManager.h"
#include "ui/HudButton.h"
#include "ui/HudContext.h"
#include "ui/ViewFromObject.h"

namespace {

constexpr float kPi = 3.14159265f;
const Vertex4 kRed(1.0f, 0.0f, 0.0f, 1.0f);

// Character n: the player for 0, the player's teammate n (same team and squad) above; null
// when the game has no player or no such teammate.
const Character* CharacterN(const HudContext& context, int n) {
    // No game, a negative number and a player object that is not a Character all give null, so
    // callers need only the one test. dynamic_cast passes a null player on as null.
    if (context.game == nullptr || n < 0)
        return nullptr;
    const auto* player = dynamic_cast<const Character*>(context.game->Objects().GetPlayer());
    if (player == nullptr)
        return nullptr;
    if (n == 0)
        return player;
    const CharacterState& state = player->GetState();
    return context.game->Objects().FindTeammate(state.GetTeam(), state.GetSquad(), n);
}

// Nobody counts as 0, which looks the same as a character with no health left. Where the
// difference matters, callers test CharacterN themselves, as the colour functions do.
float HealthOf(const HudContext& c, int n) {
    const Character* who = CharacterN(c, n);
    return who != nullptr ? who->GetState().GetHealth() : 0.0f;
}
float ShieldsOf(const HudContext& c, int n) {
    const Character* who = CharacterN(c, n);
    return who != nullptr ? who->GetState().GetShields() : 0.0f;
}
float MoraleOf(const HudContext& c, int n) {
    const Character* who = CharacterN(c, n);
    return who != nullptr ? who->GetState().GetMorale() : 0.0f;
}
float FrameRate(const HudContext& c, int /*n*/) {
    return c.display != nullptr ? c.display->GetFramesPerSecond() : 0.0f;
}

// --- Colours -------------------------------------------------------------------------------

Vertex4 WeaponStateColor(const HudContext& c, const Vertex4& own, int /*n*/) {
    // Without a game or a weapon in view the element keeps its own colour, as it does in any state
    // but firing.
    const HeldWeapon* weapon = c.game != nullptr ? c.game->View().GetFirstPersonWeapon() : nullptr;
    return weapon != nullptr && weapon->GetState() == HeldWeapon::kFiring ? kRed : own;
}
// The test for a character comes first because ShieldsOf gives 0 for nobody, and StatusColor would
// turn that into red. An element for an absent teammate keeps its own colour instead.
Vertex4 ShieldStatusColor(const HudContext& c, const Vertex4& own, int n) {
    return CharacterN(c, n) != nullptr ? HudBindings::StatusColor(ShieldsOf(c, n), own) : own;
}
Vertex4 HealthStatusColor(const HudContext& c, const Vertex4& own, int n) {
    return CharacterN(c, n) != nullptr ? HudBindings::StatusColor(HealthOf(c, n), own) : own;
}
Vertex4 MoraleColor(const HudContext& c, const Vertex4& own, int n) {
    return CharacterN(c, n) != nullptr ? HudBindings::StatusColor(MoraleOf(c, n), own) : own;
}
// The line number is a template argument, so each line has a function of its own to enter under
// its own name; the n of the call is ignored.
template <int Line>
Vertex4 MessageColor(const HudContext& c, const Vertex4& own, int /*n*/) {
    if (c.display == nullptr)
        return own;
    const Vertex4 colour = c.display->GetMessageColour(Line);
    // An alpha below 0 marks a line without a colour. The display reports load errors with alpha
    // -1, so they appear in the element's colour, while an alpha of 0 counts as a real colour.
    return colour.w >= 0.0f ? colour : own;
}

// --- Texts ---------------------------------------------------------------------------------

std::string HealthString(const HudContext& c, int n) {
    // An absent character gives "0" here, not an empty text; MoraleWordString and TroopName give
    // an empty text.
    return HudBindings::FloatToIntString(HealthOf(c, n));
}
std::string ShieldString(const HudContext& c, int n) {
    return HudBindings::FloatToIntString(ShieldsOf(c, n));
}
std::string MoraleString(const HudContext& c, int n) {
    return HudBindings::FloatToIntString(MoraleOf(c, n));
}
std::string MoraleWordString(const HudContext& c, int n) {
    const Character* who = CharacterN(c, n);
    if (who == nullptr)
        return {};
    return HudBindings::MoraleWord(who->GetState().GetHealth(), who->GetState().GetMorale());
}
std::string FrameRateString(const HudContext& c, int n) {
    return HudBindings::FloatToIntString(FrameRate(c, n));
}
std::string FrameRateTenths(const HudContext& c, int n) {
    return HudBindings::FloatToTenthsString(FrameRate(c, n));
}
template <int Line>
std::string MessageText(const HudContext& c, int /*n*/) {
    return c.display != nullptr ? c.display->GetMessage(Line) : std::string();
}
std::string Messages(const HudContext& c, int /*n*/) {
    std::string text;
    // Empty lines are kept, so the text has three line breaks whatever the number of messages, and
    // each message stays on its own row. With only "A" in use the result is "A" and three breaks.
    for (int line = 1; line <= DisplayManager::kMessageLines; ++line) {
        if (line > 1)
            text += '\n';
        if (c.display != nullptr)
            text += c.display->GetMessage(line);
    }
    return text;
}
std::string TroopName(const HudContext& c, int n) {
    const Character* who = CharacterN(c, n);
    return who != nullptr ? std::string(who->GetState().GetName()) : std::string();
}

// --- Locations -----------------------------------------------------------------------------

std::optional<ViewCamera> PlayerLocation(const HudContext& c, Room* room, int n) {
    if (c.game == nullptr)
        return std::nullopt;
    return ViewFromObject(*c.game, c.game->Objects().GetPlayer(), room, n);
}
std::optional<ViewCamera> PlayerRearView(const HudContext& c, Room* room, int n) {
    std::optional<ViewCamera> view = PlayerLocation(c, room, n);
    if (!view)
        return view;
    // Turns the view half round its own y axis, which reverses its x and z axes and leaves its y
    // axis alone.
    Matrix m = view->GetPlacement();
    const Vertex3 position = m.GetTranslation();
    // The turn must not swing the eye round the origin, so the position is taken out first and put
    // back afterwards. With a y axis of (0, 0, 1), an eye at (3, 2, 1) would otherwise end up at
    // (-3, -2, 1).
    m.SetTranslation(0.0f, 0.0f, 0.0f);
    m.RotateAxis(m.GetYAxis(), kPi);
    m.SetTranslation(position);
    view->SetPlacement(m);
    return view;
}
std::optional<ViewCamera> SomebodyElse(const HudContext& c, Room* room, int n) {
    if (c.game == nullptr)
        return std::nullopt;
    // The cycled index may point past the troops after removals: then there is nobody.
    WorldObject* troop = c.game->Objects().GetCycledTroop();
    if (troop == nullptr)
        return std::nullopt;
    return ViewFromObject(*c.game, troop, room, n);
}
// Asks for a view with no object to look from; the room and n are still passed on.
std::optional<ViewCamera> NoLocation(const HudContext& c, Room* room, int n) {
    if (c.game == nullptr)
        return std::nullopt;
    return ViewFromObject(*c.game, nullptr, room, n);
}

// --- Buttons -------------------------------------------------------------------------------

void FlashBorder(const HudContext& c, const Vertex2& /*position*/, HudButton& element, int /*n*/) {
    element.Flash(c);
}
void ScrollUp(const HudContext& c, const Vertex2& /*position*/, HudButton& element, int /*n*/) {
    // The button's own id selects the text elements to scroll: those of the main screen with the
    // same id, or all of them when it is 0.
    if (c.display != nullptr)
        c.display->ScrollUp(element.GetId());
}
void ScrollDown(const HudContext& c, const Vertex2& /*position*/, HudButton& element, int /*n*/) {
    if (c.display != nullptr)
        c.display->ScrollDown(element.GetId());
}
// Starts play of the loaded level and takes the start screen away. A level menu shown before
// any level was loaded is left for the level named on the command line.
void StartGame(const HudContext& c, const Vertex2& /*position*/, HudButton& /*element*/,
               int /*n*/) {
    // Play that is already running is left alone, so a second click does nothing.
    GameRunner* runner = c.game != nullptr ? c.game->Threads().GetRunner() : nullptr;
    if (runner == nullptr || runner->GetState() == kRunnerPlaying)
        return;
    if (c.game->Loader().GetLevelState() == kLevelLoaded) {
        if (c.display != nullptr)
            c.display->SetOverlayScreen("");
        runner->StartPlay();
    } else if (runner->GetState() == kRunnerLevelMenu) {
        runner->StartLevel(c.game->Loader().GetLevelFileName());
    }
}
void ChooseLevel(const HudContext& c, const Vertex2& /*position*/, HudButton& element, int /*n*/) {
    GameRunner* runner = c.game != nullptr ? c.game->Threads().GetRunner() : nullptr;
    // The button's string is the level to start, so an empty one gives nothing to do. A click
    // during loading is ignored, but one during play is not and starts the chosen level.
    if (runner == nullptr || element.GetString().empty() || runner->GetState() == kRunnerLoading)
        return;
    runner->StartLevel(element.GetString());
}

}  // namespace

HudBindings::HudBindings() {
    // Many functions are entered under two names, which behave alike. A new function needs an
    // entry here to be found by name, and its signature must be that of the table's kind.
    values_ = {{"Health", HealthOf},     {"vHealth", HealthOf}, {"Shield", ShieldsOf},
               {"vShield", ShieldsOf},   {"vMorale", MoraleOf}, {"FrameRate", FrameRate},
               {"vFrameRate", FrameRate}};
    colours_ = {{"WeaponStateColor", WeaponStateColor},
                {"cWeaponState", WeaponStateColor},
                {"ShieldStatusColor", ShieldStatusColor},
                {"cShieldStatus", ShieldStatusColor},
                {"HealthStatusColor", HealthStatusColor},
                {"cHealthStatus", HealthStatusColor},
                {"cMorale", MoraleColor},
                {"MessageColor1", MessageColor<1>},
                {"MessageColor2", MessageColor<2>},
                {"MessageColor3", MessageColor<3>},
                {"MessageColor4", MessageColor<4>},
                {"cMessage1", MessageColor<1>},
                {"cMessage2", MessageColor<2>},
                {"cMessage3", MessageColor<3>},
                {"cMessage4", MessageColor<4>}};
    texts_ = {{"HealthString", HealthString},
              {"sHealth", HealthString},
              {"ShieldString", ShieldString},
              {"sShield", ShieldString},
              {"sMorale", MoraleString},
              {"sMoraleWord", MoraleWordString},
              {"FrameRateString", FrameRateString},
              {"sFrameRate", FrameRateString},
              {"FrameRateStringTenths", FrameRateTenths},
              {"sFrameRateTenths", FrameRateTenths},
              {"Message1", MessageText<1>},
              {"Message2", MessageText<2>},
              {"Message3", MessageText<3>},
              {"Message4", MessageText<4>},
              {"sMessage1", MessageText<1>},
              {"sMessage2", MessageText<2>},
              {"sMessage3", MessageText<3>},
              {"sMessage4", MessageText<4>},
              {"Messages", Messages},
              {"sMessages", Messages},
              {"sTroopName", TroopName}};
    locations_ = {{"PlayerLocation", PlayerLocation}, {"lPlayer", PlayerLocation},
                  {"PlayerRearView", PlayerRearView}, {"lPlayerRearView", PlayerRearView},
                  {"SomebodyElse", SomebodyElse},     {"lSomebodyElse", SomebodyElse},
                  {"NoLocation", NoLocation},         {"lNone", NoLocation}};
    // Two names lead to StartGame, so what such a button does depends on the state of the runner
    // and the level, not on which name it uses.
    buttons_ = {
        {"FlashBorder", FlashBorder}, {"bFlashBorder", FlashBorder}, {"ScrollUp", ScrollUp},
        {"bScrollUp", ScrollUp},      {"ScrollDown", ScrollDown},    {"bScrollDown", ScrollDown},
        {"bQuitMenu", StartGame},     {"bStartGame", StartGame},     {"bChooseLevel", ChooseLevel}};
}

namespace {

// Serves all five tables. It uses find, so an unknown name adds no entry and gives null, which the
// caller has to check before calling the result.
template <class Map>
typename Map::mapped_type Find(const Map& map, const std::string& name) {
    const auto found = map.find(name);
    return found != map.end() ? found->second : nullptr;
}

}  // namespace

HudBindings::ValueFunc HudBindings::FindValueFunc(const std::string& name) const {
    return Find(values_, name);
}
HudBindings::ColorFunc HudBindings::FindColorFunc(const std::string& name) const {
    return Find(colours_, name);
}
HudBindings::TextFunc HudBindings::FindTextFunc(const std::string& name) const {
    return Find(texts_, name);
}
HudBindings::LocationFunc HudBindings::FindLocationFunc(const std::string& name) const {
    return Find(locations_, name);
}
HudBindings::ButtonFunc HudBindings::FindButtonFunc(const std::string& name) const {
    return Find(buttons_, name);
}

Vertex4 HudBindings::StatusColor(float value, const Vertex4& own) {
    // Both limits belong to the lower step: 20 is red, 20.5 and 40 are yellow, and 41 leaves the
    // element's own colour. Health, shields and morale share these limits.
    if (value <= 20.0f)
        return kRed;
    if (value <= 40.0f)
        return Vertex4(1.0f, 1.0f, 0.0f, 1.0f);
    return own;
}

std::string HudBindings::FloatToIntString(float value) {
    // Adding a half and cutting off the fraction rounds values from 0 up: 99.4 becomes 99.9 and
    // gives 99, 99.5 becomes 100. The sum is a double because in float a value just under 0.5
    // would round up to 1.
    const double shifted = static_cast<double>(value) + 0.5;
    int result = 0;
    // Converting NaN or a number outside the range of int is undefined in C++, so these cases are
    // settled before the cast. NaN must be tested by itself, since it fails both comparisons and
    // would reach the cast.
    if (std::isnan(shifted))
        result = 0;
    else if (shifted >= static_cast<double>(std::numeric_limits<int>::max()))
        result = std::numeric_limits<int>::max();
    else if (shifted <= static_cast<double>(std::numeric_limits<int>::min()))
        result = std::numeric_limits<int>::min();
    else
        result = static_cast<int>(shifted);
    return std::to_string(result);
}

std::string HudBindings::FloatToTenthsString(float value) {
    std::ostringstream out;
    // Rounds to the nearest tenth: 59.94 gives floor(599.9) = 599 and so "59.9", while 59.96 gives
    // 600 and so "60", because the stream drops a trailing zero. The stream's default of six
    // significant digits also hides the small error of multiplying by 0.1.
    out << std::floor(static_cast<double>(value) * 10.0 + 0.5) * 0.1;
    return out.str();
}

std::string HudBindings::MoraleWord(float health, float morale) {
    // Health is tested first, so a character without any is dead whatever the morale. Each morale
    // limit belongs to the step above it: exactly 20 is "shaky", 40 is "ok" and 60 is "good".
    if (health <= 0.0f)
        return "dead";
    if (morale < 20.0f)
        return "broken";
    if (morale < 40.0f)
        return "shaky";
    if (morale < 60.0f)
        return "ok";
    return "good";
}
