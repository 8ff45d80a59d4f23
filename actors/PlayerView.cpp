#include "actors/PlayerView.h"

#include "actors/HeldWeapon.h"

PlayerView::PlayerView() = default;
PlayerView::~PlayerView() = default;

void PlayerView::SetFirstPersonWeapon(std::unique_ptr<HeldWeapon> weapon) {
    firstPersonWeapon_ = std::move(weapon);
}

void PlayerView::ForgetPlayer() {
    // The first-person weapon is held by the player's object.
    SetFirstPersonWeapon(nullptr);
    viewLocation_ = nullptr;
}
