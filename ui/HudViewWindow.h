#pragma once
// A window onto the world that is also a button: the view of its location function (or of its
// own room's camera), drawn into its rectangle at its focal length, with the held weapon of the
// character seen from when asked. Its own room file is loaded on the first draw; a room file
// that cannot be loaded is reported once and the window shows no room.
#include <memory>
#include <string>

#include "ui/HudButton.h"

class Room;

class HudViewWindow : public HudButton {
public:
    HudViewWindow(HudScreenParser& parser, const std::string& section);
    ~HudViewWindow() override;

    void Draw(Renderer& renderer, const Vertex2& offset) override;

private:
    void ResolveRoom(Renderer& renderer);
    void DrawView(Renderer& renderer, const Vertex2& offset);

    HudBindings::LocationFunc locationFunc_ = nullptr;
    float focal_ = 26.0f;
    HudBindings::ValueFunc focalFunc_ = nullptr;
    bool drawWeapon_ = false;
    std::unique_ptr<Room> room_;  // built on a room file of the game's cache
    std::string roomName_;
    bool roomResolved_ = false;
    float timeScale_ = 1.0f;
};
