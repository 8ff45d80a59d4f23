// Loading the level named by the level file name: a ".lev" level with its ".LOB" object file,
// or a single room file; then its textures and lighting, and the mission start.
#include <exception>
#include <memory>
#include <mutex>

#include "actors/Hud.h"
#include "actors/LevelObjects.h"
#include "actors/RoomAmbience.h"
#include "core/CAIGameMessages.h"
#include "core/InputFile.h"
#include "core/PathName.h"
#include "core/Vertex4.h"
#include "core/ZelError.h"
#include "core/fwini.h"
#include "frame/Game.h"
#include "frame/GameRunner.h"
#include "frame/GameStats.h"
#include "frame/GameWindow.h"
#include "frame/KeyTable.h"
#include "level/Level.h"
#include "level/Room.h"
#include "link/AIHost.h"
#include "nav/NavNet.h"
#include "platform/Clock.h"
#include "platform/FileBytes.h"
#include "platform/MessageBox.h"
#include "render/Renderer.h"
#include "stream/BlockReader.h"
#include "stream/Event.h"
#include "world/ZelRoom.h"

namespace {

// Type and version of a block.
constexpr long long kBlockHeaderBytes = 8;

// Starts play on the game thread once a load on the level-load thread has finished.
class StartPlayEvent : public Event {
public:
    void Execute() override {
        Game* game = GameOf(*this);
        GameRunner* runner = game != nullptr ? game->Threads().GetRunner() : nullptr;
        if (runner != nullptr && runner->GetState() != kRunnerPlaying &&
            runner->GetState() != kRunnerStop) {
            runner->StartPlay();
        }
    }
};

// Shows the start screen over the level that the level-load thread has loaded: screens are
// read and drawn on the game thread only. Its START button starts play.
class ShowStartScreenEvent : public Event {
public:
    void Execute() override {
        Game* game = GameOf(*this);
        if (game == nullptr || game->Loader().GetLevelState() != kLevelLoaded)
            return;
        Hud* display = game->GetHud();
        if (display != nullptr && display->ShowOverlayScreen(game->Prefs().startGameHud))
            return;
        // A start screen that cannot be shown has no START button: play starts at once.
        GameRunner* runner = game->Threads().GetRunner();
        if (runner != nullptr && runner->GetState() != kRunnerPlaying &&
            runner->GetState() != kRunnerStop)
            runner->StartPlay();
    }
};

std::unique_ptr<Level> ReadRoomFileLevel(std::span<const unsigned char> file,
                                         const std::string& name, LoadCounts& counts) {
    BlockReader reader(file, name, &counts);
    // An empty file, or one too short for a block header, holds no first block.
    const long long size = reader.Remaining();
    if (size >= 0 && size < kBlockHeaderBytes) {
        throw ZelError("Not a room file.");
    }
    std::unique_ptr<BlockObject> block(reader.ReadObject());
    if (!block || block->GetType() != kBlockZelRoom) {
        throw ZelError("Not a room file.");
    }
    return std::make_unique<Level>(std::unique_ptr<ZelRoom>(static_cast<ZelRoom*>(block.release())),
                                   name);
}

std::unique_ptr<Level> ReadLevelFile(std::string_view file, Game* game, const std::string& name) {
    auto level = std::make_unique<Level>(fwini(file), game, name, &game->Counts());
    RoomAmbience::TakeSounds(*level, game->GetSoundManager());
    PathName objects(name);
    objects.SetExtension("LOB");
    const platform::FileBytes objectFile(objects, InputFile::kMaxTextBytes);
    const fwini objectIni(objectFile.Text());
    LevelObjects(*game, *level).Load(objectIni, level->GetRoomCount(), objects);
    return level;
}

// The room files' bytes stay with their rooms until the digest of each is first asked for,
// which the nav pass does when it builds the nets. Without that pass nothing has asked, yet a
// saved nav net is stamped with the digest at any later time: each is taken now, and the bytes
// go with it.
void SettleRoomDigests(const Level& level) {
    for (int index = 1; index <= level.GetRoomCount(); ++index) {
        const Room* room = level.GetRoom(index);
        if (const ZelRoom* geometry = room != nullptr ? room->GetZelRoom() : nullptr)
            geometry->GetFileDigest();
    }
}

}  // namespace

LevelLoader::LevelLoader(Game& game) : game_(game) {}

int LevelLoader::LoadLevel() {
    const std::string name = levelFileName_;
    FreeLevel();
    levelState_ = kLevelLoading;
    std::unique_ptr<Level> level;
    try {
        // The roster is read once per load; every character made for the level asks this copy.
        Roster roster;
        roster.Read();
        {
            std::lock_guard<std::recursive_mutex> hold(game_.Lock());
            roster_ = std::move(roster);
        }
        const platform::FileBytes file(name);
        const std::string extension = PathName(name).GetExtension();
        if (extension == "zel" || extension == "ZEL") {
            level = ReadRoomFileLevel(file.Bytes(), name, game_.Counts());
        } else if (extension == "lev" || extension == "LEV") {
            level = ReadLevelFile(file.Text(), &game_, name);
        } else {
            throw ZelError("Unknown file extension.");
        }
        BuildLevelNavNets(*level, game_.Prefs(), game_.NavLock());
        SettleRoomDigests(*level);
        Renderer* renderer = game_.GetRenderer();
        if (renderer != nullptr) {
            level->LoadTextures(*renderer);
            const uint32_t lightStart = platform::NowMs();
            level->ComputeLighting(*renderer);
            game_.Stats().SetLightCalcTime(static_cast<int32_t>(platform::NowMs() - lightStart));
        }
        {
            std::lock_guard<std::recursive_mutex> hold(game_.Lock());
            level_ = level.release();
            game_.Objects().SetLevel(level_);
        }
        if (!game_.GetAIHost()->IsBound() || game_.Prefs().Flag(kPrefViewAlways)) {
            if (Room* start = level_->GetStartRoom()) {
                // A player that cannot be made leaves the level playable without one.
                try {
                    CreateDefaultPlayer(*start);
                } catch (const ZelError& error) {
                    game_.ShowMessage(error.what(), Vertex4(0.0f, 0.0f, 0.0f, -1.0f), -1);
                }
            }
        }
        game_.Sight().VisibilityPass(game_.Clock().GameTimeNow());
        game_.Stats().SetStartTime(platform::NowMs());
        game_.GetAIHost()->Send(std::make_unique<CAIMissionStart>(
            static_cast<uint32_t>(game_.Clock().GetFrameTime()), name.substr(0, 255)));
        levelState_ = kLevelLoaded;
        // Play starts on the game thread: after a threaded load behind the start screen when
        // one is named, else at once; the inline road starts it after this returns.
        if (!game_.OnGameThread()) {
            if (!game_.Prefs().startGameHud.empty())
                game_.RealTimeQueue().Post(static_cast<int32_t>(platform::NowMs()),
                                           MakeEvent<ShowStartScreenEvent>());
            else
                game_.RealTimeQueue().Post(static_cast<int32_t>(platform::NowMs()),
                                           MakeEvent<StartPlayEvent>());
        }
        return 1;
    } catch (const std::exception& error) {
        level.reset();
        FreeLevel();
        // Our readers name the file in their errors; any other failure is named here, so that
        // no text of the standard library reaches the player.
        const bool ours = dynamic_cast<const ZelError*>(&error) != nullptr;
        platform::ShowMessageBox(GameWindow::kTitle, ours ? std::string(error.what())
                                                          : "Can't load level " + name + ".");
        levelState_ = kLevelIdle;
        return 0;
    }
}

void LevelLoader::FreeLevel() {
    Level* old = nullptr;
    {
        std::lock_guard<std::recursive_mutex> hold(game_.Lock());
        old = level_;
        level_ = nullptr;
        game_.Objects().SetLevel(nullptr);
    }
    // Freed outside the Game lock: the level first waits for any of its events running on the
    // game thread, which may take that lock.
    delete old;
}
