// The game's sounds on a test output whose frames the test pulls: shots play at the shooter,
// doors at the doorway of the player's room, room ambience starts on each of its triggers, and
// NPC talk is sampled or synthesised as the preferences say.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "actors/Character.h"
#include "actors/CharacterActions.h"
#include "actors/DoorState.h"
#include "actors/ObjectEvents.h"
#include "actors/ObjectMotionEvents.h"
#include "actors/RoomAmbience.h"
#include "actors/TroopDesc.h"
#include "core/CAICommands.h"
#include "frame/FrameEvents.h"
#include "frame/Game.h"
#include "level/Level.h"
#include "level/PortalLink.h"
#include "level/Room.h"
#include "link/AIHost.h"
#include "link/LinkEvents.h"
#include "link/SampledTalkEvent.h"
#include "platform/audio/WavEncoder.h"
#include "sound/Sound.h"
#include "sound/SoundManager.h"
#include "tests/actors/ProjectileTestWorld.h"
#include "tests/actors/WorldObjectTestSupport.h"
#include "tests/audio/AudioFixtures.h"
#include "tests/support/GameTimeRunner.h"
#include "tests/support/RoomFixtures.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScopedWorkDir.h"
#include "world/Portal.h"

namespace {

// A game whose sound manager plays on the test backend.
class SoundGame : public Game {
public:
    SoundGame()
        : sounds_(std::make_unique<SoundManager>(
              true, 16, ".", [](bool) { return std::make_unique<audiotest::FakeBackend>(); })) {}
    SoundManager* GetSoundManager() const override { return sounds_.get(); }
    SoundManager& Sounds() { return *sounds_; }

private:
    std::unique_ptr<SoundManager> sounds_;
};

struct Peaks {
    int left = 0;
    int right = 0;
};

// A sound of a constant level on both sides.
void WriteTone(const std::string& name, int ms) {
    const size_t frames = static_cast<size_t>(22050 * ms / 1000);
    ASSERT_TRUE(platform::WriteWav(name, std::vector<int16_t>(frames * 2, 8000), 2, 22050));
}

// Adds lines at the head of a section of a written level file.
void AddToSection(const std::string& file, const std::string& section, const std::string& lines) {
    std::string text = roomfix::ReadFileBytes(file);
    const std::string head = "[" + section + "]\n";
    const size_t at = text.find(head);
    ASSERT_NE(at, std::string::npos) << section;
    text.insert(at + head.size(), lines);
    roomfix::WriteTextFile(file, text);
}

// Three box rooms in a row (room 1 opens at +x into room 2, room 2 at +x into room 3), the
// projectile tests' descriptions, and the level's own lines given by each test.
class GameSoundsTest : public testing::Test {
protected:
    void SetUp() override {
        projfix::WriteLevelFiles();
        roomfix::WriteTextFile("Preferences.ini",
                               "[AI]\nDLL=no_ai_here.so\n[Nodes]\nFloorAngle=30\n"
                               "[Physics]\nCollision=1\nGravity=0\nDrag=0\n");
    }
    void TearDown() override {
        if (game_ != nullptr) {
            game_->GameTimeQueue().Clear();
            game_->RealTimeQueue().Clear();
            game_->GetAIHost()->SetMessageSink({});
        }
    }

    void Load() {
        game_ = std::make_unique<SoundGame>();
        // Stands in for a bound AI library, so that the AI's commands are taken.
        game_->GetAIHost()->SetMessageSink([](std::unique_ptr<CAIMessage>) {});
        game_->Loader().SetLevelFileName("test.lev");
        ASSERT_EQ(game_->Loader().LoadLevel(), 1);
        game_->RealTimeQueue().Clear();
    }

    SoundManager& Sounds() { return game_->Sounds(); }
    Room& RoomAt(int index) { return *game_->GetLevel()->GetRoom(index); }

    // The loudest sample of each side over the next 50 ms of output.
    Peaks Listen() {
        Peaks peaks;
        const std::vector<int16_t> out = audiotest::Pull(Sounds().GetMixer(), 1102);
        for (size_t i = 0; i + 1 < out.size(); i += 2) {
            peaks.left = std::max(peaks.left, std::abs(static_cast<int>(out[i])));
            peaks.right = std::max(peaks.right, std::abs(static_cast<int>(out[i + 1])));
        }
        return peaks;
    }

    // Whether the sound is playing: stopping it ends a channel.
    bool Plays(Sound* sound) {
        if (sound == nullptr)
            return false;
        const int before = Sounds().GetActiveCount();
        sound->Stop();
        return Sounds().GetActiveCount() < before;
    }

    // A registered box in the room, standing or moving, made the player when asked.
    motiontest::Box* AddBox(int room, const Vertex3& position, const Vertex3& velocity,
                            int32_t time, bool player) {
        if (boxDesc_ == nullptr)
            boxDesc_ = std::make_unique<motiontest::BoxDesc>(*game_, 4.0f, 6.0f, Vertex3(0, 0, 1));
        Location4D location;
        location.SetRoomID(room);
        location.SetPosition(position, time);
        location.velocity = velocity;
        auto made = std::make_unique<motiontest::Box>(boxDesc_.get(), location);
        motiontest::Box* box = made.get();
        box->GetLocation().owner = box;
        game_->Objects().AddObject(&RoomAt(room), std::move(made));
        if (player)
            game_->Objects().SetPlayer(box);
        return box;
    }

    const testsupport::ScopedEnv noDialogs_{{"ZEL_NO_DIALOGS", "1"}};
    testsupport::ScopedWorkDir dir_{"game-sounds"};
    std::unique_ptr<SoundGame> game_;
    std::unique_ptr<motiontest::BoxDesc> boxDesc_;
};

TEST_F(GameSoundsTest, AShotPlaysItsSoundAtTheShooter) {
    WriteTone("zap.wav", 500);
    roomfix::WriteTextFile("laser.rof",
                           "[Info]\nType=Laser\n[Stats]\nSpeed=0.5\nImpact=None\n"
                           "[Sounds]\nShoot=zap.wav\n");
    roomfix::WriteTextFile("quiet.rof",
                           "[Info]\nType=Troop\n[Bullets]\n1=Bolt.rof\n"
                           "[Stats]\nNumRooms=1\nNumAnims=0\n[Room1]\nRoom=model.zel\n");
    Load();
    Sounds().UpdateListener({0, 0, 5}, {1, 0, 0}, 0);
    auto* soldier = static_cast<TroopDesc*>(game_->Assets().GetDescription("Soldier.rof"));
    auto* quiet = static_cast<TroopDesc*>(game_->Assets().GetDescription("quiet.rof"));
    auto shooter = std::make_unique<Character>(soldier, projfix::World::At(1, {}), nullptr, 0, 0);
    auto silent = std::make_unique<Character>(quiet, projfix::World::At(1, {}), nullptr, 0, 0);

    struct Case {
        Character* owner;
        Vertex3 origin;
        bool heard;
        bool fromRight;
    };
    const Case cases[] = {
        {shooter.get(), {40, 0, 5}, true, true},
        {shooter.get(), {-40, 0, 5}, true, false},
        {silent.get(), {40, 0, 5}, false, false},  // its bolt names no shoot sound
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.origin.x);
        Vertex3 direction(0, 1, 0);
        SpawnLaserBolt(*game_, c.origin, 1, direction, 100, *c.owner);
        const Peaks peaks = Listen();
        if (!c.heard) {
            EXPECT_EQ(peaks.left + peaks.right, 0);
            continue;
        }
        EXPECT_GT(std::min(peaks.left, peaks.right), 0);
        EXPECT_EQ(peaks.right > peaks.left, c.fromRight);
        // 40 units away, of a range of 100: well below full loudness.
        EXPECT_LT(std::max(peaks.left, peaks.right), 8000);
        Sounds().StopAll();
        game_->GameTimeQueue().Clear();
    }
}

TEST_F(GameSoundsTest, ADoorSoundsAtTheDoorwayOfThePlayersRoomOnly) {
    WriteTone("open.wav", 500);
    WriteTone("close.wav", 500);
    roomfix::WriteTextFile(
        "creak.rof",
        "[Info]\nType=Door\n[Stats]\nNumRooms=0\nNumAnims=2\n"
        "[1]\nType=Opening\nSound=open.wav\n[2]\nType=Closing\nSound=close.wav\n");
    // Both sides of the portal name the door.
    AddToSection("test.lev", "Room1", "Door1=creak.rof\n");
    AddToSection("test.lev", "Room2", "Door1=creak.rof\n");
    Load();
    PortalLink* link = RoomAt(1).FindPortalLink(1);
    ASSERT_NE(link, nullptr);
    auto* door = dynamic_cast<DoorState*>(link->GetDoor());
    ASSERT_NE(door, nullptr);
    const Vertex3 doorway = link->GetPortal()->GetMatrix().GetTranslation();
    // The listener stands 3 units inside room 1 from the doorway, its right ear turned away.
    Sounds().UpdateListener(doorway - Vertex3(3, 0, 0), {-1, 0, 0}, 0);

    // The player in room 1 (one of the two rooms the door joins) hears it open.
    AddBox(1, {0, 0, 10}, {}, 0, true);
    door->SetState(*game_, PortalDoor::kOpening);
    Peaks peaks = Listen();
    EXPECT_GT(peaks.left, 0);
    EXPECT_GT(peaks.left, peaks.right) << "the doorway is on the listener's left";

    // From room 3 the closing is not heard, and the opening sound has ended.
    AddBox(3, {0, 0, 10}, {}, 0, true);
    door->SetState(*game_, PortalDoor::kClosing);
    peaks = Listen();
    EXPECT_EQ(peaks.left + peaks.right, 0);
    EXPECT_EQ(Sounds().GetActiveCount(), 0);
}

TEST_F(GameSoundsTest, AmbienceStartsOnEveryTrigger) {
    WriteTone("amb1.wav", 1000);
    WriteTone("amb2.wav", 1000);
    AddToSection("test.lev", "Room1", "AmbientSound=amb1.wav\n");
    AddToSection("test.lev", "Room2", "AmbientSound=amb2.wav\nAmbientX=10\nAmbientRange=50\n");
    AddToSection("test.lev", "Room3", "AmbientSound=missing.wav\n");
    roomfix::WriteTextFile("test.LOB", "[Room1]\nObjCount=1\nType1=Soldier.rof\nPos1=0 0 0\n");
    roomfix::WriteTextFile("Roster1.ini", "[Hawk]\nAccuracy=65\nType=Soldier.rof\n");

    // The level load: each room takes its sound; a troop placed in room 1 starts room 1's.
    Load();
    Sound* first = RoomAt(1).GetAmbientSound().sound;
    Sound* second = RoomAt(2).GetAmbientSound().sound;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(RoomAt(3).GetAmbientSound().sound, nullptr) << "a file that cannot be read";
    EXPECT_EQ(RoomAt(2).GetAmbientSound().position.x, 10.0f);
    EXPECT_TRUE(Plays(first));
    EXPECT_FALSE(Plays(second));

    // The player added to room 2.
    Location4D there = projfix::World::At(2, {0, 0, 0});
    auto* soldier = static_cast<TroopDesc*>(game_->Assets().GetDescription("Soldier.rof"));
    auto add = MakeEvent<AddObjectEvent>(std::make_unique<Character>(soldier, there, nullptr, 0, 0),
                                         &RoomAt(2), AddObjectEvent::kPlayer,
                                         game_->GetLevel()->GetSerial());
    game_->GameTimeQueue().Post(10, std::move(add));
    testsupport::RunGameTimeUntil(*game_, 11);
    EXPECT_TRUE(Plays(second));
    EXPECT_FALSE(Plays(first));

    // A character the AI library creates in room 1: the ambience starts with it, on the game
    // thread (the library's thread never reaches the sound output).
    AIHost& host = *game_->GetAIHost();
    host.Callbacks().ReceiveMessage(
        host.HostValue(), new CAICreateCmd(20, 7, "HAWK", projfix::World::At(1, {5, 5, 0}), 0,
                                           CAICreateCmd::kAIControlled, "Hawk", 50, 1, "", "", 0));
    EXPECT_EQ(Sounds().GetActiveCount(), 0);
    testsupport::RunGameTimeUntil(*game_, 21);
    EXPECT_EQ(RoomAt(1).Objects().size(), 1u);
    EXPECT_TRUE(Plays(first));
    EXPECT_FALSE(Plays(second));
    game_->GameTimeQueue().Clear();

    // The player walks from room 1 into room 2: room 1's ambience stops, room 2's starts, and
    // the listener is where the player now is.
    motiontest::Box* walker = AddBox(1, {80, 0, 10}, {0.01f, 0, 0}, 1000, true);
    Sounds().UpdateListener({5000, 5000, 0}, {}, 1000);
    RoomAmbience::Start(RoomAt(1));
    ScheduleObjectUpdate(*game_, walker->GetLocation(), 1000, 1010);
    motiontest::RunGameTime(*game_, 1000, 3001);
    ASSERT_EQ(walker->GetLocation().GetRoomID(), 2);
    EXPECT_GT(Sounds().VolumeFor(walker->GetLocation().GetPositionAt(3001), 100.0), 100);
    EXPECT_TRUE(Plays(second));
    EXPECT_FALSE(Plays(first));
    game_->Objects().SetPlayer(nullptr);
}

TEST_F(GameSoundsTest, TalkIsSampledOrSynthesisedAsThePreferencesSay) {
    WriteTone("nick.wav", 300);
    WriteTone("answer.wav", 400);
    Load();
    AIHost& host = *game_->GetAIHost();
    const auto talk = [&](uint32_t time, const char* firstSound) {
        host.Callbacks().ReceiveMessage(
            host.HostValue(),
            new CAITalkCmd(time, "Roger.", "Roger, over.", firstSound, "answer.wav"));
    };
    struct Queued {
        int32_t due;
        bool sampled;
    };
    const auto queued = [&] {
        std::vector<Queued> found;
        testsupport::DrainGameTimeEvents(*game_, INT32_MAX, [&](std::unique_ptr<Event> event) {
            if (dynamic_cast<SampledTalkEvent*>(event.get()) != nullptr) {
                event->Execute();  // posts the sounds
            } else if (dynamic_cast<PlaySoundEvent*>(event.get()) != nullptr) {
                found.push_back({event->GetDueTime(), true});
                event->Execute();
            } else if (auto* speak = dynamic_cast<SpeakTextEvent*>(event.get())) {
                EXPECT_EQ(speak->GetText(), "Roger, over.");
                found.push_back({event->GetDueTime(), false});
            }
            return true;
        });
        return found;
    };

    // Synthesised: the spoken text at the command's time.
    talk(1000, "nick.wav");
    std::vector<Queued> events = queued();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].sampled);
    EXPECT_EQ(events[0].due, 1000);

    // Sampled: the nick, then the answer where the nick ends; a talk while the channel is busy
    // waits until it is free, and a missing nick leaves only the answer.
    game_->Prefs().SetFlag(kPrefSampledSpeech, true);
    talk(1000, "nick.wav");
    talk(1100, "missing.wav");
    events = queued();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_TRUE(events[0].sampled && events[1].sampled && events[2].sampled);
    EXPECT_EQ(events[0].due, 1000);
    EXPECT_EQ(events[1].due, 1300);
    EXPECT_EQ(events[2].due, 1700 + 500);
    EXPECT_EQ(Sounds().GetActiveCount(), 2) << "the nick and one instance of the answer";
    EXPECT_GT(Listen().left, 0);
}

}  // namespace
