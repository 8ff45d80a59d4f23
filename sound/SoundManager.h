#pragma once
// The game's sound output: a fixed set of channels on the mixer, sound files loaded once and
// shared by name, positional sounds whose volume and pan follow the listener, sounds that follow
// a world object (held by id: the channel stops following when the object is gone), the rule for
// taking a channel from a quieter sound, and a CD track that plays in a loop.
//
// The game thread makes every call but GetSound (also from the level-load thread, under the
// cache's lock) and the device and CD-volume operations (also from the main thread). The
// mixer's end-of-sample and timer callbacks run on its thread; every change to the records they
// touch is made under the mixer's lock.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/Vertex3.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/Mixer.h"

class Sound;

namespace platform {
class VirtualCd;
}

class SoundManager {
public:
    // Play flags.
    static constexpr int kStealIfLouder = 0x02;
    static constexpr int kStealAlways = 0x04;
    static constexpr int kKeep = 0x08;
    static constexpr int kLoop = 0x10;
    static constexpr int kNone = -1;

    enum class ChannelKind { kPlain, kFixed, kFollowing };

    // Makes the output for one device preference (true: the system's default output; false:
    // the first output listed by name). Null or a backend that does not start means failure.
    using BackendFactory = std::function<std::unique_ptr<platform::AudioBackend>(bool waveOut)>;
    // Where the object with this id is at a game time; false when it no longer exists.
    using ObjectLocator = std::function<bool(int32_t id, int32_t time, Vertex3& position)>;

    // Opens the output, trying the other preference when the first fails; throws ZelError
    // "Can't open sound device." when neither opens. The CD is the disc of cdFolder.
    SoundManager(bool useWaveOut, int maxSounds, const std::string& cdFolder = ".",
                 BackendFactory factory = {});
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Per frame: restarts the CD track when its timer has fired.
    void Update();

    // --- CD ------------------------------------------------------------------------------------
    int PlayCdTrack(int track, int offsetMs);
    int StopCd();
    int GetCdTrack() const { return cdTrack_; }
    void SetCdVolume(int volume);
    int GetCdVolume() const;
    bool HasCd() const { return cd_ != nullptr; }

    // --- Device --------------------------------------------------------------------------------
    bool ReleaseDevice();
    bool ReacquireDevice();
    void SetMasterVolume(int volume);
    int GetMasterVolume() const;
    int SetChannelLimit(int limit);
    int GetChannelLimit() const { return channelLimit_; }
    platform::Mixer& GetMixer() { return *mixer_; }

    // --- Positions -----------------------------------------------------------------------------
    void SetObjectLocator(ObjectLocator locator) { locator_ = std::move(locator); }
    void UpdateListener(const Vertex3& position, const Vertex3& earAxis, int32_t time);
    // From the listener as it stands; another thread than the game's holds the mixer's lock.
    int VolumeFor(const Vertex3& point, double range) const;
    int PanFor(const Vertex3& point) const;

    // --- Channels ------------------------------------------------------------------------------
    // A free channel, or one taken from a quieter sound as flags allow; kNone.
    int PickChannel(int volume, int flags);
    void StopChannelsOf(int32_t objectId);
    void StopAll();
    int GetActiveCount() const;
    // The sample a channel plays; kNoSample for a free channel or one out of range.
    platform::SampleHandle ChannelSample(int channel) const;

    // --- Cache ---------------------------------------------------------------------------------
    // The cached sound of that exact name counted once more, or a new one read from the file;
    // null without a manager, for an empty name, or for a file that cannot be read (which is
    // remembered and never read again).
    static Sound* GetSound(SoundManager* manager, const std::string& name, int instances);
    // Destroys the cached sounds that nobody holds any more.
    void PurgeReleased();

private:
    friend class Sound;

    struct Channel {
        platform::SampleHandle sample = platform::kNoSample;
        ChannelKind kind = ChannelKind::kPlain;
        Vertex3 point;
        int32_t objectId = -1;
        double range = 0.0;
        bool stereo = false;
        bool stealable = true;
    };

    bool OpenOutput(const BackendFactory& factory, bool waveOut);
    // Ends a sample early: its end callback (SampleDone) runs here.
    void EndEarly(platform::SampleHandle sample);
    // A channel's volume and pan from the listener as it stands.
    void Reposition(Channel& channel, int32_t time);
    // The end of a sample that sound started in its instance slot on channel: frees both.
    void SampleDone(Sound& sound, int slot, int channel, platform::SampleHandle sample);
    // The CD timer, made once: it marks the track for a restart by Update.
    void RegisterCdTimer();

    std::unique_ptr<platform::Mixer> mixer_;
    std::unique_ptr<platform::VirtualCd> cd_;
    int cdTrack_ = 0;
    std::atomic<bool> cdRestart_{false};
    int channelCapacity_ = 0;
    int channelLimit_ = 0;
    int activeCount_ = 0;
    bool deviceHeld_ = true;
    bool useWaveOut_ = false;
    std::vector<Channel> channels_;
    uint32_t trackStart_ = 0;
    uint32_t trackEnd_ = 0;
    int cdTimer_ = -1;
    Vertex3 listener_;
    Vertex3 earAxis_;
    ObjectLocator locator_;
    std::mutex cacheLock_;
    std::map<std::string, std::unique_ptr<Sound>> soundCache_;
};
