/*
 * Checks what a game keeps for its whole run: room files, numbered textures, and the troop and
 * description lookups. No window or HUD is set up, so the lookups are also tried on an empty game.
 * Ownership is tested by counting destructor calls.
 */
#include "frame/Game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/Vertex4.h"
#include "core/ZelError.h"
#include "render/Texture.h"
#include "stream/BlockObject.h"
#include "tests/support/ScopedTempDir.h"

TEST(GameRegistry, RoomFilesThatAreMissingOrNotRoomsAreNotCached) {
    Game game;
    try {
        game.Assets().LoadRoomFile("no_such_room.zel");
        FAIL() << "a missing room file is an error";
    } catch (const ZelError& error) {
        EXPECT_STREQ(error.what(), "Can't open file for input: no_such_room.zel");
    }

    const testsupport::ScopedTempDir dir("registry");
    const auto path = dir / "not_a_room.zel";
    {
        std::ofstream out(path, std::ios::binary);
        // A file with nothing but the end marker can be read but contains no room, which gives
        // null instead of an error.
        blockio::WriteEndMarker(out);
    }
    EXPECT_EQ(game.Assets().LoadRoomFile(path.string()), nullptr);
    std::filesystem::remove(path);
    // With the file gone, a cached result would still be returned without touching the disk; the
    // error shows that the path was really opened again.
    EXPECT_THROW(game.Assets().LoadRoomFile(path.string()), ZelError) << "nothing was cached";
}

TEST(GameRegistry, TexturesAndTroopCycling) {
    Game game;
    // Numbers start at 1, and even a null texture uses one up.
    EXPECT_EQ(game.RegisterTexture(nullptr), 1);
    EXPECT_EQ(game.RegisterTexture(nullptr), 2);
    game.Objects().NextTroop();
    EXPECT_EQ(game.Objects().GetCycledTroopIndex(), 0) << "no troops: back to 0";
    EXPECT_EQ(game.Objects().FindObject(1), nullptr);
    EXPECT_EQ(game.Assets().FindDescription("LASER"), nullptr);
}

namespace {

// Counts the textures destroyed.
class CountedTexture : public Texture {
public:
    // The counter belongs to the test and is held by reference, so it has to outlive each texture.
    explicit CountedTexture(int& destroyed) : destroyed_(destroyed) {}
    ~CountedTexture() override { ++destroyed_; }
    void Bind(Renderer&) override {}

private:
    int& destroyed_;
};

}  // namespace

TEST(GameRegistry, RegisteredTexturesAreFreedWithTheGame) {
    // Declared outside the inner block because the textures write to it while the game is being
    // destroyed at the end of that block.
    int destroyed = 0;
    {
        Game game;
        game.RegisterTexture(new CountedTexture(destroyed));
        game.RegisterTexture(new CountedTexture(destroyed));
        EXPECT_EQ(destroyed, 0) << "the game keeps them for the run";
    }
    EXPECT_EQ(destroyed, 2);
}

TEST(GameRegistry, MessagesWithoutADisplayGoNowhere) {
    Game game;
    // With no HUD to show it on, the message is dropped without a crash.
    game.ShowMessage("nobody sees this", Vertex4(0, 0, 0, -1), -1);
    EXPECT_EQ(game.GetHud(), nullptr);
}
