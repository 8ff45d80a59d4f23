/*
 * Opens and closes the sound output and keeps the cache of sounds shared by exact name. Two locks
 * divide the state: the mixer's recursive lock covers the device flag and the active count, while
 * cacheLock_ covers the map of sounds. Callers take counted sounds from GetSound, and a sound
 * whose count has dropped to zero stays in memory until PurgeReleased runs or the manager is
 * destroyed.
 */
#include "sound/SoundManager.h"

#include <algorithm>

#include "core/ZelError.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/audio/VirtualCd.h"
#include "sound/Sound.h"

namespace {

std::unique_ptr<platform::AudioBackend> MakeSdlBackend(bool waveOut) {
    return std::make_unique<platform::SdlAudioBackend>(waveOut);
}

}  // namespace

// A negative maxSounds becomes 0 channels. The later initialisers read channelCapacity_, so it
// must stay declared before them in the class.
SoundManager::SoundManager(bool useWaveOut, int maxSounds, const std::string& cdFolder,
                           BackendFactory factory)
    : channelCapacity_(std::max(maxSounds, 0)),
      channelLimit_(channelCapacity_),
      useWaveOut_(useWaveOut),
      channels_(static_cast<size_t>(channelCapacity_)) {
    if (!factory)
        factory = &MakeSdlBackend;
    // The preferred output first, then the other one.
    if (!OpenOutput(factory, useWaveOut) && !OpenOutput(factory, !useWaveOut))
        throw ZelError("Can't open sound device.");
    cd_ = platform::VirtualCd::Open(*mixer_, cdFolder);
}

SoundManager::~SoundManager() {
    // The output stops first: no callback runs while the records go.
    mixer_->Close();
    {
        std::lock_guard<std::mutex> hold(cacheLock_);
        soundCache_.clear();
    }
    // The timer and the CD both belong to the mixer, which is closed by now but still exists, so
    // they go before it is destroyed.
    if (cdTimer_ >= 0)
        mixer_->ReleaseTimer(cdTimer_);
    cd_.reset();
}

bool SoundManager::OpenOutput(const BackendFactory& factory, bool waveOut) {
    auto backend = factory(waveOut);
    if (backend == nullptr)
        return false;
    auto mixer = std::make_unique<platform::Mixer>(std::move(backend));
    if (!mixer->Open())
        return false;
    mixer_ = std::move(mixer);
    return true;
}

bool SoundManager::ReleaseDevice() {
    std::lock_guard<std::recursive_mutex> hold(mixer_->Mutex());
    if (!deviceHeld_)
        return false;
    mixer_->ReleaseDevice();
    deviceHeld_ = false;
    return true;
}

// True when the device is already held. A failed attempt leaves deviceHeld_ false, so a later call
// tries again.
bool SoundManager::ReacquireDevice() {
    std::lock_guard<std::recursive_mutex> hold(mixer_->Mutex());
    if (deviceHeld_)
        return true;
    deviceHeld_ = mixer_->ReacquireDevice();
    return deviceHeld_;
}

void SoundManager::SetMasterVolume(int volume) {
    mixer_->SetMasterVolume(volume);
}

int SoundManager::GetMasterVolume() const {
    return mixer_->MasterVolume();
}

// Returns the fixed capacity, not the limit it set: with 16 channels, a limit of 20 is stored as
// 16 and -3 as 0, and both calls return 16.
int SoundManager::SetChannelLimit(int limit) {
    channelLimit_ = std::clamp(limit, 0, channelCapacity_);
    return channelCapacity_;
}

int SoundManager::GetActiveCount() const {
    std::lock_guard<std::recursive_mutex> hold(mixer_->Mutex());
    return activeCount_;
}

Sound* SoundManager::GetSound(SoundManager* manager, const std::string& name, int instances) {
    if (manager == nullptr || name.empty())
        return nullptr;
    std::lock_guard<std::mutex> hold(manager->cacheLock_);
    auto found = manager->soundCache_.find(name);
    if (found != manager->soundCache_.end()) {
        if (found->second != nullptr)
            found->second->AddRef();
        return found->second.get();
    }
    std::unique_ptr<Sound> sound;
    try {
        // Loading happens under the cache lock, so two threads asking for one name cannot both
        // read it. A new sound starts with a count of 1 and needs no AddRef; instances matters
        // only here, not for a sound found in the cache.
        sound = std::make_unique<Sound>(name, *manager, instances);
    } catch (const ZelError&) {
        // Remembered as no sound: the file is not read again.
    }
    Sound* result = sound.get();
    manager->soundCache_.emplace(name, std::move(sound));
    return result;
}

void SoundManager::PurgeReleased() {
    std::lock_guard<std::mutex> hold(cacheLock_);
    for (auto it = soundCache_.begin(); it != soundCache_.end();) {
        // Null entries stay, since they are the memory of files that could not be read.
        if (it->second != nullptr && it->second->RefCount() <= 0)
            it = soundCache_.erase(it);
        else
            ++it;
    }
}
