// Writes the room and level files of the world fixtures into the folder named by
// ZEL_WORLD_FIXTURE_DIR, for the whole-program tests (tests/e2e/world_level_start.sh);
// skipped when the variable is not set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/RoomFixtures.h"

TEST(FixtureFiles, WriteLevelForWholeProgramRuns) {
    const char* target = std::getenv("ZEL_WORLD_FIXTURE_DIR");
    if (target == nullptr)
        GTEST_SKIP() << "ZEL_WORLD_FIXTURE_DIR not set";
    const auto previous = std::filesystem::current_path();
    std::filesystem::create_directories(target);
    std::filesystem::current_path(target);
    roomfix::WriteSolidTga("tga/wall.tga", 32, 32, 220, 60, 40);
    roomfix::BoxRoomPlan shape;
    shape.textures = {"wall.tga"};
    shape.wallTexture = 0;
    roomfix::WriteThreeRoomLevel("three.lev", shape);
    roomfix::WriteTextFile("three.LOB", "[Room1]\nObjCount=0\n");
    roomfix::WriteBlockFile("single.zel", *roomfix::BoxRoom(shape));
    std::filesystem::current_path(previous);
}
