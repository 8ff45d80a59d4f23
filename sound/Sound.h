#pragma once
// One sound file, decoded once and played from memory by up to its instance count of samples at
// a time. Owned by the SoundManager's cache; its users hold it by counting: GetSound adds one,
// each user drops one (Release) when done, and only SoundManager::PurgeReleased destroys it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Vertex3.h"
#include "platform/audio/Mixer.h"

class Location4D;
class SoundManager;

class Sound {
public:
    // Reads the file (a data file name, resolved without letter case); throws ZelError "Sound
    // not found." when it cannot be read. A file the mixer cannot decode is a sound of length
    // -1 that never plays.
    Sound(const std::string& name, SoundManager& manager, int instances);
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Starts one instance at volume and pan; the channel, or SoundManager::kNone.
    int Start(int flags, int volume, int pan);
    int Play(int flags);
    int PlayAt(const Vertex3& point, int flags, bool stereo, double range);
    // Plays where the object with that id stands at the time, then follows it as it moves.
    int PlayAttached(int32_t objectId, const Location4D& location, int32_t time, int flags,
                     bool stereo, double range);
    // As PlayAttached, for the object with that id standing at position.
    int PlayFollowing(int32_t objectId, const Vertex3& position, int flags, bool stereo,
                      double range);
    // Ends every instance.
    void Stop();
    // An instance slot, free or taken from a quieter instance as flags allow; kNone.
    int PickInstance(int volume, int flags);

    int RefCount() const { return refCount_; }
    void AddRef() { ++refCount_; }
    void Release() { --refCount_; }
    // The length in ms; -1 when the file could not be decoded.
    int Length() const { return length_; }
    size_t FileSize() const { return fileSize_; }
    int InstanceCount() const { return static_cast<int>(instances_.size()); }

private:
    friend class SoundManager;

    std::atomic<int> refCount_{1};
    std::shared_ptr<const platform::PcmBuffer> pcm_;
    size_t fileSize_ = 0;
    std::vector<platform::SampleHandle> instances_;
    SoundManager& manager_;
    int length_ = -1;
};
