#pragma once
// The viewpoint from which a room is drawn: a placement in the room's coordinates, the object it
// follows, the focal value and clip distances, and the room and level it looks into.
#include "core/Matrix.h"

class GameWindow;
class Level;
class Renderer;
class Room;
class WorldObject;

class ViewCamera {
public:
    static constexpr float kDefaultFocal = 26.25f;
    static constexpr float kDefaultNear = 1.5f;
    static constexpr float kDefaultFar = 40000.0f;

    // Identity placement; no followed object, window, room or level.
    ViewCamera() = default;
    // Looks from the camera block of the level's start room; without a level or a start room
    // there is no room and the placement is the identity.
    ViewCamera(GameWindow* window, Level* level);
    ViewCamera(const ViewCamera&) = default;
    ViewCamera& operator=(const ViewCamera&) = default;

    // Draws the camera's room through the window's renderer; nothing without either.
    // The caller sets the viewport first.
    void Draw();
    // The same through the given renderer.
    void Draw(Renderer& renderer);

    const Matrix& GetPlacement() const { return placement_; }
    void SetPlacement(const Matrix& placement) { placement_ = placement; }
    WorldObject* GetFollowed() const { return followed_; }
    void SetFollowed(WorldObject* object) { followed_ = object; }
    float GetFocal() const { return focal_; }
    void SetFocal(float focal) { focal_ = focal; }
    float GetNear() const { return near_; }
    float GetFar() const { return far_; }
    void SetNearFar(float nearDistance, float farDistance) {
        near_ = nearDistance;
        far_ = farDistance;
    }
    GameWindow* GetWindow() const { return window_; }
    Room* GetRoom() const { return room_; }
    void SetRoom(Room* room) { room_ = room; }
    Level* GetLevel() const { return level_; }

private:
    Matrix placement_;
    WorldObject* followed_ = nullptr;
    float focal_ = kDefaultFocal;
    float near_ = kDefaultNear;
    float far_ = kDefaultFar;
    GameWindow* window_ = nullptr;
    Room* room_ = nullptr;
    Level* level_ = nullptr;
};
