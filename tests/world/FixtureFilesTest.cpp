// Writes the room and level files of the world fixtures for the whole-program tests
// (tests/e2e/world_level_start.sh) into the folder named by ZEL_WORLD_FIXTURE_DIR; without the
// variable, into a scratch folder, where the files must at least come out whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "tests/support/InFolder.h"
#include "tests/support/RoomFixtures.h"

TEST(FixtureFiles, WriteLevelForWholeProgramRuns) {
    const char* target = std::getenv("ZEL_WORLD_FIXTURE_DIR");
    std::optional<testsupport::ScopedWorkDir> scratch;
    std::optional<testsupport::InFolder> inTarget;
    if (target != nullptr) {
        std::filesystem::create_directories(target);
        inTarget.emplace(target);
    } else {
        scratch.emplace("fixture-files");
    }
    roomfix::WriteSolidTga("tga/wall.tga", 32, 32, 220, 60, 40);
    roomfix::BoxRoomPlan shape;
    shape.textures = {"wall.tga"};
    shape.wallTexture = 0;
    roomfix::WriteThreeRoomLevel("three.lev", shape);
    roomfix::WriteTextFile("three.LOB", "[Room1]\nObjCount=0\n");
    roomfix::WriteBlockFile("single.zel", *roomfix::BoxRoom(shape));
    for (const char* name : {"tga/wall.tga", "three.lev", "three.LOB", "single.zel"}) {
        EXPECT_GT(std::filesystem::file_size(name), 0u) << name;
    }
}
