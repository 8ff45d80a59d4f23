#include "actors/HeldWeapon.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "frame/Game.h"

namespace {

// The live weapons by serial; weapons are made on the level-load thread too.
std::mutex registryLock;
std::unordered_map<uint32_t, HeldWeapon*>& Registry() {
    static std::unordered_map<uint32_t, HeldWeapon*> weapons;
    return weapons;
}
std::atomic<uint32_t> nextSerial{1};

}  // namespace

HeldWeapon::HeldWeapon(WeaponDesc* description, WorldObject* owner, int32_t time)
    : description_(description), owner_(owner), serial_(nextSerial++) {
    {
        std::lock_guard<std::mutex> hold(registryLock);
        Registry()[serial_] = this;
    }
    UpdateAnimCode(time);
}

HeldWeapon::~HeldWeapon() {
    std::lock_guard<std::mutex> hold(registryLock);
    Registry().erase(serial_);
}

HeldWeapon* HeldWeapon::FindLive(uint32_t serial) {
    std::lock_guard<std::mutex> hold(registryLock);
    auto found = Registry().find(serial);
    return found != Registry().end() ? found->second : nullptr;
}

void HeldWeapon::UpdateAnimCode(int32_t t) {
    int32_t code = (state_ * 0x10 | mode_) * 0x10;
    if (state_ == kChangingMode) {
        code |= nextMode_;
    }
    if (code != animCode_) {
        animChangeTime_ = t;
    }
    animCode_ = code;
}

void HeldWeapon::PullTrigger(int32_t) {}
void HeldWeapon::ReleaseTrigger(int32_t) {}
void HeldWeapon::Lift(int32_t) {}
void HeldWeapon::Lower(int32_t) {}
void HeldWeapon::ModeUp(int32_t) {}
void HeldWeapon::ModeDown(int32_t) {}
void HeldWeapon::Reload(int32_t) {}
void HeldWeapon::ChangeState(int32_t, int32_t, int32_t) {}
void HeldWeapon::OnAnimEnd(int32_t) {}
void HeldWeapon::Launch(int32_t, int32_t) {}
void HeldWeapon::Draw(Renderer&, LightList*) {}

void WeaponAnimEvent::Execute() {}
void LaunchEvent::Execute() {}

void PostWeaponInput(Game&, WeaponInput) {}
void ApplyWeaponInput(HeldWeapon&, WeaponInput, int32_t) {}
