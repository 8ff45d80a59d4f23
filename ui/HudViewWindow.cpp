/*
 * Draws a 3D view inside a HUD rectangle and then the button on top of it. Each draw loads the
 * window's own room if that has not been tried yet, sets the renderer's frame time to the window's
 * scaled clock, draws the view and puts the old time back. The camera comes from the location
 * function or, without one, from the window's own room; with neither there is no view and only the
 * button is drawn.
 */
#include "ui/HudViewWindow.h"

#include <exception>

#include "actors/Character.h"
#include "actors/HeldWeapon.h"
#include "core/BBox2.h"
#include "frame/Game.h"
#include "level/Level.h"
#include "level/Room.h"
#include "platform/Clock.h"
#include "render/Renderer.h"
#include "ui/HudContext.h"
#include "ui/HudScreenParser.h"
#include "ui/ViewFromObject.h"
#include "world/ZelRoom.h"

HudViewWindow::HudViewWindow(HudScreenParser& parser, const std::string& section)
    : HudButton(parser, section) {
    locationFunc_ = parser.ReadLocationFunc(section, "LocationFunc");
    focal_ = parser.ReadFloat(section, "Focal", 26.0f);
    focalFunc_ = parser.ReadValueFunc(section, "FocalFunc");
    drawWeapon_ = parser.ReadBool(section, "DrawWeapon", false);
    roomName_ = parser.ReadString(section, "Room", "~");
    // The divisor of 1 leaves the value unscaled; the call is used for its range check, which lets
    // a negative scale through, so the clock can run backwards.
    timeScale_ =
        parser.ReadBounded(section, "TimeScale", 1.0f, 1.0f, HudScreenParser::kMaxTimeScale);
}

HudViewWindow::~HudViewWindow() = default;

void HudViewWindow::ResolveRoom(Renderer& renderer) {
    // Set before anything can fail, so that a bad room file is tried and reported once, not on
    // every draw.
    roomResolved_ = true;
    if (roomName_ == "~" || context_.game == nullptr)
        return;
    try {
        if (ZelRoom* file = context_.game->Assets().LoadRoomFile(roomName_)) {
            file->ComputeLighting(renderer);
            room_ = std::make_unique<Room>(file, 1);
        }
    } catch (const std::exception& error) {
        room_.reset();
        context_.Report(error.what());
    }
}

void HudViewWindow::Draw(Renderer& renderer, const Vertex2& offset) {
    // The window runs on its own clock: real time for its own room, else the frame's time,
    // scaled; the frame's stamp comes back whatever happens.
    const int32_t kept = renderer.GetFrameTime();
    // A destructor does the restoring so that an exception from the drawing below cannot leave
    // later elements on this window's clock.
    struct Restore {
        Renderer& renderer;
        int32_t time;
        ~Restore() { renderer.SetFrameTime(time); }
    } restore{renderer, kept};
    if (!roomResolved_)
        ResolveRoom(renderer);
    const double t = room_ ? static_cast<double>(platform::NowMs()) : static_cast<double>(kept);
    // Going through 64 bits matters: converting a double beyond the int32_t range straight to
    // int32_t is undefined, while this way the low 32 bits are kept, so 3000000000 becomes
    // -1294967296.
    renderer.SetFrameTime(static_cast<int32_t>(static_cast<int64_t>(t * timeScale_)));
    DrawView(renderer, offset);
    HudButton::Draw(renderer, offset);
}

void HudViewWindow::DrawView(Renderer& renderer, const Vertex2& offset) {
    if (context_.game == nullptr)
        return;
    Game& game = *context_.game;
    // The view is held by value, so setting its focal length below does not touch the game's own
    // camera.
    std::optional<ViewCamera> view = locationFunc_ != nullptr
                                         ? locationFunc_(context_, room_.get(), number_)
                                         : ViewFromObject(game, nullptr, room_.get(), number_);
    if (!view)
        return;
    view->SetFocal(focalFunc_ != nullptr ? focalFunc_(context_, number_) : focal_);
    renderer.SetViewport(BBox2(offset + corner1_, offset + corner2_));
    view->Draw(renderer);
    if (drawWeapon_ && view->GetFollowedId() != ViewCamera::kNoObject) {
        const WorldObject* object = game.Objects().FindObject(view->GetFollowedId());
        // A followed object that is gone or is no Character gives null here, and then no weapon is
        // drawn.
        const auto* seen = dynamic_cast<const Character*>(object);
        // The player is seen with the first-person weapon, as in the full-window view.
        HeldWeapon* weapon =
            seen == nullptr ? nullptr
            : object == game.Objects().GetPlayer() && game.View().GetFirstPersonWeapon() != nullptr
                ? game.View().GetFirstPersonWeapon()
                : seen->GetWeapon();
        if (weapon != nullptr) {
            // Stays null when there is no level or the character's room is not found; the weapon
            // is drawn all the same.
            LightList* lights = nullptr;
            if (Level* level = game.GetLevel()) {
                if (Room* room = level->GetRoom(seen->GetLocation().GetRoomID()))
                    lights = room->GetZelRoom()->GetLightList();
            }
            weapon->Draw(renderer, lights);
        }
    }
    // Back to 2D after the world and weapon, for the button that Draw paints next.
    renderer.Begin2D();
    renderer.SetBlendMode(1);
    renderer.BindTexture(0);
}
