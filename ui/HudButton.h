#pragma once
// A clickable box: a click inside it (borders included) calls its button function. A flash
// lights the box's border in green for 250 ms of real time.
#include <memory>
#include <string>

#include "core/BBox2.h"
#include "core/Vertex2.h"
#include "ui/HudBindings.h"
#include "ui/HudElement.h"

class HudScreenParser;
struct HudContext;

class HudButton : public HudElement {
public:
    static constexpr int kFlashMs = 250;

    HudButton(HudScreenParser& parser, const std::string& section);

    // The flash outline when flashing.
    void Draw(Renderer& renderer, const Vertex2& offset) override;
    void Click(const Vertex2& position) override;

    // Flash on, and its end posted on the real-time queue 250 ms from now.
    void Flash(const HudContext& context);
    bool IsFlashing() const { return *flash_; }

    int GetId() const { return id_; }
    int GetNumber() const { return number_; }
    const std::string& GetString() const { return string_; }

protected:
    const HudContext& context_;
    Vertex2 corner1_;
    Vertex2 corner2_;
    int number_ = 0;

private:
    BBox2 box_;
    // Shared with the flash's end events, which hold it weakly: an event that runs after the
    // button is gone changes nothing.
    std::shared_ptr<bool> flash_ = std::make_shared<bool>(false);
    HudBindings::ButtonFunc buttonFunc_ = nullptr;
    int id_ = 0;
    std::string string_;
};
