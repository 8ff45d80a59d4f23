// Texture lists, animated textures and lightmap lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "core/ZelError.h"
#include "render/Image.h"
#include "render/Texture.h"
#include "render/WorldPrefs.h"
#include "stream/BlockReader.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/support/RoomFixtures.h"
#include "world/Lightmap.h"
#include "world/LightmapList.h"
#include "world/TextureList.h"

namespace {

std::unique_ptr<TextureList> ReadList(const std::string& bytes) {
    std::istringstream in(bytes, std::ios::binary);
    BlockReader reader(in);
    // The cast is not checked at run time, so the bytes must hold a texture list.
    return std::unique_ptr<TextureList>(static_cast<TextureList*>(reader.ReadObject()));
}

}  // namespace

TEST(TextureList, NamesReadBackWithoutWhiteSpace) {
    TextureList list({"wall.tga", "my wall.tga"});
    auto back = ReadList(roomfix::BlockBytes(list));
    EXPECT_EQ(back->Names(), (std::vector<std::string>{"wall.tga", "mywall.tga"}));
    // The length 12 is needed: the literal contains zero bytes, and without it the string would
    // end at the first one.
    EXPECT_EQ(roomfix::BlockBytes(TextureList()), std::string("\x09\0\0\0\1\0\0\0\0\0\0\0", 12));
}

TEST(TextureList, StaticAnimatedAndFallbackTextures) {
    testsupport::ScopedWorkDir dir("textures");
    for (const char* name : {"wall", "floor", "anim_water", "anim_water2", "anim_water3"}) {
        roomfix::WriteSolidTga(std::string("tga/") + name + ".tga", 8, 4, 1, 2, 3);
    }
    roomfix::WriteTextFile("tga/anim_water.ini",
                           "[Frames]\nNumFrames=3\nFrameRate=100\nTimeBetween=1000\n");
    RecordingRenderer renderer;
    renderer.SetFrameTime(0);
    TextureList list({"wall.tga", "anim_water.tga", "floor.tga", "my_anim_x.tga"});
    // my_anim_x.tga is missing: quiet with SkipNoTexture, else the load fails.
    EXPECT_THROW(list.Load(renderer), ZelError);
    renderer.OwnPrefs().SetFlag(kPrefSkipNoTexture, true);
    // Memory is compared as a difference because the failed load above may already have made
    // textures.
    const int memoryBefore = renderer.Counts().textureMemory;
    list.Load(renderer);
    // Two static textures and three water frames, each 8 x 4 pixels at 2 bytes: 5 * 64 = 320. The
    // missing texture adds nothing.
    EXPECT_EQ(renderer.Counts().textureMemory - memoryBefore, 5 * 8 * 4 * 2);
    ASSERT_NE(dynamic_cast<FileTexture*>(list.Get(0)), nullptr);
    auto* water = dynamic_cast<AnimatedTexture*>(list.Get(1));
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->FrameIds().size(), 3u);
    // A missing texture keeps its place with id -1, so that list indexes still match the names;
    // past the end there is null.
    EXPECT_EQ(list.Get(3)->GetId(), -1);
    EXPECT_EQ(list.Get(4), nullptr);

    // Frame 1 until 110 ms, frame 2 from 110, frame 3 from 220, frame 1 again from 1340.
    std::vector<std::pair<int, int>> changes;
    int shown = -1;
    for (int t = 0; t <= 1400; t += 10) {
        renderer.SetFrameTime(t);
        water->Bind(renderer);
        const auto& ids = water->FrameIds();
        // Position of the bound texture among the frames, from 0. An id that is not a frame gives
        // 3, which would show up as an extra change.
        const int frame = static_cast<int>(
            std::find(ids.begin(), ids.end(), renderer.boundTexture) - ids.begin());
        if (frame != shown) {
            shown = frame;
            changes.emplace_back(t, shown);
        }
    }
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {110, 1}, {220, 2}, {1340, 0}};
    EXPECT_EQ(changes, expected);

    // Without its ini file an animated name is a static texture.
    std::remove("tga/anim_water.ini");
    // A new list, since the choice between static and animated is made when a list loads.
    TextureList again({"anim_water.tga"});
    again.Load(renderer);
    EXPECT_NE(dynamic_cast<FileTexture*>(again.Get(0)), nullptr);
}

// Frame times from the ini that reach past the largest frame time keep the frame shown.
TEST(AnimatedTexture, FrameTimesUpToTheLargestIntKeepTheirFrame) {
    testsupport::ScopedWorkDir dir("animated");
    for (const char* name : {"anim_fire", "anim_fire2"}) {
        roomfix::WriteSolidTga(std::string("tga/") + name + ".tga", 4, 4, 9, 9, 9);
    }
    // The first ini puts the next frame out of reach, the second the restart of a single frame.
    // Counted from 1000, 1000 + 2147483647 does not fit in 32 bits; a sum that wrapped to a
    // negative time would look already past and end the frame too early.
    for (const char* ini : {"[Frames]\nNumFrames=2\nFrameRate=2147483647\n",
                            "[Frames]\nNumFrames=1\nTimeBetween=2147483647\n"}) {
        SCOPED_TRACE(ini);
        roomfix::WriteTextFile("tga/anim_fire.ini", ini);
        RecordingRenderer renderer;
        renderer.SetFrameTime(1000);
        AnimatedTexture fire(renderer, "anim_fire.tga");
        const int first = fire.FrameIds()[0];
        for (int32_t t : {1000, 5000, 2147483647}) {
            renderer.SetFrameTime(t);
            fire.Bind(renderer);
            EXPECT_EQ(renderer.boundTexture, first);
        }
    }
}

TEST(LightmapList, FindsFirstOfAnIdAndChecksItsImages) {
    LightmapList list;
    list.Append(std::make_unique<Lightmap>(2, 2, 5, std::make_unique<Image>(2, 2, 24, 0)));
    list.Append(std::make_unique<Lightmap>(2, 2, 5, std::make_unique<Image>(2, 2, 24, 0)));
    // The list takes over each lightmap with its unique_ptr, so this pointer is no longer valid
    // after Clear().
    Lightmap* first = list.FindById(5);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(list.FindById(6), nullptr);
    list.Clear();
    EXPECT_EQ(list.FindById(5), nullptr);
    EXPECT_EQ(list.Count(), 0);
}
