#pragma once
// The player's view: the location the view is taken from (object id -1 in events) and the
// first-person weapon, which it owns. Both are forgotten when the player's object is removed.
//
// Threads: the game thread's.
#include <memory>

class HeldWeapon;
class Location4D;

class PlayerView {
public:
    PlayerView();
    ~PlayerView();
    PlayerView(const PlayerView&) = delete;
    PlayerView& operator=(const PlayerView&) = delete;

    Location4D* GetViewLocation() const { return viewLocation_; }
    void SetViewLocation(Location4D* location) { viewLocation_ = location; }
    HeldWeapon* GetFirstPersonWeapon() const { return firstPersonWeapon_.get(); }
    // Replaces the first-person weapon; the old one is deleted.
    void SetFirstPersonWeapon(std::unique_ptr<HeldWeapon> weapon);
    // Drops the view location and the first-person weapon as the player's object goes.
    void ForgetPlayer();

private:
    Location4D* viewLocation_ = nullptr;
    std::unique_ptr<HeldWeapon> firstPersonWeapon_;
};
