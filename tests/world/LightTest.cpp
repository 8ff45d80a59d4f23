// What each kind of light gives a point, the light list, corner colours and shadow maps.
#include <gtest/gtest.h>

#include <cmath>

#include "render/Image.h"
#include "render/Texture.h"
#include "render/WorldPrefs.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/support/RoomFixtures.h"
#include "world/DrawableList.h"
#include "world/LightList.h"
#include "world/TextureList.h"
#include "world/TriMesh.h"
#include "world/ZelRoom.h"

namespace {

// With a white light the red channel equals the light's strength at the point, so one number is
// enough to check.
const Vertex3 kWhite(1, 1, 1);
const Vertex3 kUp(0, 0, 1);

// Passes null for the shadow casters, so nothing can block the light. Works on a LightList as well
// as on a single light.
float Red(const Light& light, const Vertex3& point, const Vertex3& normal = kUp) {
    return light.GetContribution(0, point, normal, nullptr).x;
}

}  // namespace

TEST(Light, OmniFadesBetweenNearAndFar) {
    // Full strength up to distance 2, then a straight fade that reaches zero at distance 10.
    const OmniLight light(kWhite, Attenuation{2, 10, 0}, Vertex3(0, 0, 0));
    // Points below the light on a floor facing up: L . N = 1.
    EXPECT_FLOAT_EQ(Red(light, {0, 0, -1}), 1.0f);
    // Distance 6 is halfway through the fade: (10 - 6) / (10 - 2) = 0.5.
    EXPECT_FLOAT_EQ(Red(light, {0, 0, -6}), 0.5f);
    EXPECT_FLOAT_EQ(Red(light, {0, 0, -10}), 0.0f);
    // Past the far distance the fade must stay at zero; carried on, the formula would give (10 -
    // 11) / 8, a negative light.
    EXPECT_FLOAT_EQ(Red(light, {0, 0, -11}), 0.0f);
    // At the light itself the colour comes whole, whatever the normal.
    EXPECT_FLOAT_EQ(Red(light, {0, 0, 0.000005f}, {0, 0, 1}), 1.0f);
    // Facing away gives nothing; no reach means no fading.
    EXPECT_FLOAT_EQ(Red(light, {0, 0, 1}), 0.0f);
    const OmniLight unlimited(kWhite, Attenuation{}, Vertex3(0, 0, 0));
    EXPECT_FLOAT_EQ(Red(unlimited, {0, 0, -5000}), 1.0f);
}

TEST(Light, SpotConeAndDirectional) {
    const float pi = 3.1415927f;
    // The axis points from the surface towards the light, here straight up.
    const SpotLight spot(kWhite, Attenuation{}, Vertex3(0, 0, 10), kUp, 20, 40);
    auto offAxis = [&](float degrees) {
        const float a = degrees * pi / 180.0f;
        // A point whose direction to the light makes `degrees` with the axis, lit head-on.
        const Vertex3 toLight(std::sin(a), 0, std::cos(a));
        // The point lies 5 units from the light and its normal looks straight back at it, so L . N
        // is 1 and the result is the cone's factor alone.
        return spot.GetContribution(0, Vertex3(0, 0, 10) - toLight * 5, toLight, nullptr).x;
    };
    EXPECT_NEAR(offAxis(10), 1.0f, 1e-4);
    // The fade is linear in the angle, not in its cosine: (20 - 15) / (20 - 10) = 0.5.
    EXPECT_NEAR(offAxis(15), 0.5f, 1e-3);
    EXPECT_FLOAT_EQ(offAxis(21), 0.0f);
    // Equal angles leave a fade of zero width, which must not turn into a division by zero on the
    // axis.
    const SpotLight hard(kWhite, Attenuation{}, Vertex3(0, 0, 10), kUp, 30, 30);
    EXPECT_NEAR(hard.GetContribution(0, {0, 0, 0}, kUp, nullptr).x, 1.0f, 1e-6);

    // The vector's length counts as strength: it is not normalised, so a surface facing it gets 2.
    // Position plays no part.
    const DirLight dir(kWhite, Vertex3(0, 0, 2));
    EXPECT_FLOAT_EQ(Red(dir, {5, 5, 5}), 2.0f);
    // Facing away gives a dot product of -2, which is cut to 0 so that a light cannot darken a
    // surface.
    EXPECT_FLOAT_EQ(Red(dir, {5, 5, 5}, {0, 0, -1}), 0.0f);
    const AmbientLight ambient(Vertex3(0.3f, 0, 0));
    EXPECT_FLOAT_EQ(Red(ambient, {1, 2, 3}, {0, 0, -1}), 0.3f);
}

TEST(Light, ListBoundsDecideBeforeTheLights) {
    LightList list;
    list.Append(std::make_unique<OmniLight>(kWhite, Attenuation{0, 5, 0}, Vertex3(0, 0, 0)));
    EXPECT_FLOAT_EQ(Red(list, {10, 0, 0}, {-1, 0, 0}), 0.0f);
    // The normal points back at the light, so the fade alone counts: (5 - 3) / 5 = 0.4.
    EXPECT_FLOAT_EQ(Red(list, {3, 0, 0}, {-1, 0, 0}), 0.4f);
    list.Append(std::make_unique<AmbientLight>(Vertex3(0.1f, 0, 0)));
    // Ambient light reaches everywhere, so one such light makes the bounds of the whole list
    // unlimited.
    EXPECT_TRUE(list.GetBounds()->IsFull());
    // Distance 10 is beyond the omni light's reach of 5, which leaves the ambient 0.1.
    EXPECT_NEAR(Red(list, {10, 0, 0}, {-1, 0, 0}), 0.1f, 1e-6);
    // The caller provides the room, one record for each light; the records come out in the order
    // of appending.
    LightParameters records[2];
    EXPECT_EQ(list.ExportParameters(records), 2);
    EXPECT_EQ(records[0].kind, 2.0f);
    EXPECT_EQ(records[1].kind, 0.0f);
}

TEST(Light, ShadowCastersHideOmniLight) {
    const OmniLight light(kWhite, Attenuation{}, Vertex3(0, 0, 10));
    DrawableList casters;
    // A square from -1 to 1 in x and y at z = 5, halfway between the light and the floor, so it
    // blocks the straight line down to the origin.
    casters.Append(roomfix::Quad({-1, -1, 5}, {2, 0, 0}, {0, 2, 0}, -1, kWhite));
    EXPECT_FLOAT_EQ(light.GetContribution(0, {0, 0, 0}, kUp, &casters).x, 0.0f);
    EXPECT_FLOAT_EQ(light.GetContribution(0, {0, 0, 0}, kUp, nullptr).x, 1.0f);
    // The line from the light to (3, 0, 0) passes z = 5 at x = 1.5, outside the square's edge at
    // 1, so the casters change nothing.
    EXPECT_FLOAT_EQ(light.GetContribution(0, {3, 0, 0}, kUp, &casters).x,
                    light.GetContribution(0, {3, 0, 0}, kUp, nullptr).x);
}

TEST(Light, CornerColoursOfTexturedAndPlainFaces) {
    auto plain = roomfix::Quad({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, -1, Vertex3(0.5f, 1, 1));
    auto textured = roomfix::Quad({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0, Vertex3(0.5f, 1, 1));
    // The faces look up towards the light, so it adds its full 0.5 to the base of 0.2.
    const DirLight light(Vertex3(0.5f, 0.5f, 0.5f), kUp);
    for (TriMesh* mesh : {plain.get(), textured.get()}) {
        mesh->SetBaseColour(Vertex3(0.2f, 0.2f, 0.2f));
        mesh->ApplyLight(0, light);
    }
    EXPECT_FLOAT_EQ(plain->Triangles()[0].cornerColour[1].x, 0.35f);  // 0.5 * (0.2 + 0.5)
    // A textured face keeps the bare light sum 0.2 + 0.5 = 0.7; its own colour of 0.5 is left out,
    // unlike on the plain face.
    EXPECT_FLOAT_EQ(textured->Triangles()[0].cornerColour[1].x, 0.7f);
}

TEST(Light, ShadowMapsOfARoomAreBuiltAfterItsTextures) {
    testsupport::ScopedWorkDir dir("shadow");
    roomfix::WriteSolidTga("tga/wall.tga", 256, 64, 200, 200, 200);
    roomfix::BoxRoomPlan shape;
    shape.textures = {"wall.tga"};
    shape.wallTexture = 0;
    auto room = roomfix::BoxRoom(shape);
    // A pillar between the light and a wall casts a shadow on it.
    static_cast<DrawableList*>(room->GetObjectList())
        ->Append(roomfix::Quad({40, -20, 10}, {0, 40, 0}, {0, 0, 60}, -1, kWhite));
    RecordingRenderer renderer;
    Preferences& prefs = renderer.OwnPrefs();
    // Both flags must be set before ComputeLighting, which reads the preferences from this
    // renderer.
    prefs.SetFlag(kPrefShadowMaps, true);
    prefs.SetFlag(kPrefShadows, true);
    // No texture load comes first: the lighting has to bring the textures in by itself, as the
    // next check shows.
    room->ComputeLighting(renderer);
    EXPECT_TRUE(room->TexturesLoaded());
    int maps = 0;
    int shadowed = 0;
    for (const auto& [id, image] : renderer.uploads) {
        // The 8-bit uploads are the shadow maps; the wall texture arrives in another depth and is
        // passed over.
        if (image->Bits() != 8)
            continue;
        ++maps;
        // 256 x 64 texture: a 32 x 16 map.
        EXPECT_EQ(image->Width(), 32);
        EXPECT_EQ(image->Height(), 16);
        for (int y = 0; y < image->Height(); ++y)
            for (int x = 0; x < image->Width(); ++x)
                shadowed += image->Pixels().GetPixel(x, y) != 0;
    }
    EXPECT_EQ(maps, 4);  // one per textured wall mesh
    // A nonzero pixel is a shadowed one. Without this check, four blank maps would pass.
    EXPECT_GT(shadowed, 0);
}
