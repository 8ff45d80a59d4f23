#include "render/GLRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/Matrix.h"
#include "core/Vertex2.h"
#include "core/Vertex3.h"
#include "core/Vertex4.h"
#include "core/ZelError.h"
#include "render/Image.h"
#include "render/WorldPrefs.h"
#include "tests/frame/RecordingGL.h"
#include "world/Light.h"

namespace {

// Gives a test its own renderer on a recording GL. The order of the members matters: gl is built
// before the renderer that receives it and destroyed after it.
struct RendererFixture {
    RendererFixture() : renderer(nullptr, nullptr, gl) {}
    RecordingGL gl;
    GLRenderer renderer;
};

// Builds the text of a recorded call, so Call("Viewport", {0, 0, 640, 1}) gives
// "Viewport(0,0,640,1)". Numbers use the stream's default format of six significant digits without
// trailing zeros, and the comparison is by exact text, so expected values have to be ones that
// print the same way.
std::string Call(const char* name, std::initializer_list<double> args) {
    std::ostringstream text;
    text << name << "(";
    const char* separator = "";
    for (double a : args) {
        text << separator << a;
        separator = ",";
    }
    text << ")";
    return text.str();
}

// Catches both NaN and infinity, the marks a division by zero would leave in the matrix.
bool AllFinite(const Matrix4& m) {
    for (float v : m.m) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

}  // namespace

TEST(GLRenderer, ResizeToZeroHeightCountsAsOne) {
    RendererFixture f;
    f.renderer.Resize(640, 0);
    EXPECT_TRUE(f.gl.Has(Call("Viewport", {0, 0, 640, 1})));
    EXPECT_EQ(f.renderer.GetWindowSize().y, 1.0f);
}

TEST(GLRenderer, FrustumWindowFollowsTheLongerSide) {
    RendererFixture f;
    f.renderer.Resize(640, 480);
    // The longer side spans -1 to 1 and the shorter one is scaled by the aspect: 480 / 640 = 0.75.
    // With the sides swapped below, the 0.75 moves from y to x.
    BBox2 window = f.renderer.GetFrustumRect();
    EXPECT_FLOAT_EQ(window.min.x, -1.0f);
    EXPECT_FLOAT_EQ(window.min.y, -0.75f);
    EXPECT_FLOAT_EQ(window.max.x, 1.0f);
    EXPECT_FLOAT_EQ(window.max.y, 0.75f);
    f.renderer.Resize(480, 640);
    window = f.renderer.GetFrustumRect();
    EXPECT_FLOAT_EQ(window.min.x, -0.75f);
    EXPECT_FLOAT_EQ(window.max.y, 1.0f);
    const BBox2 viewport = f.renderer.GetViewportRect();
    EXPECT_EQ(viewport.max.x, 480.0f);
    EXPECT_EQ(viewport.max.y, 640.0f);
}

TEST(GLRenderer, ProjectionScalesTheWindowByNearOverFocal) {
    RendererFixture f;
    f.renderer.Resize(640, 480);
    f.renderer.SetFocal(26.25f);
    // Half-width at the near plane: 1.5 / 26.25 x 17 = 0.9714.
    const float halfWidth = 1.5f / 26.25f * 17.0f;
    // The first matrix entry is near distance over half-width, with a near distance of 1.5: 1.5 /
    // 0.9714 = 1.544, the same as 26.25 / 17.
    EXPECT_NEAR(f.renderer.GetProjection().m[0], 1.5f / halfWidth, 1e-5);
    // One call for two set-up steps: the resize alone issues no glFrustum, setting the focal
    // length does.
    EXPECT_EQ(f.gl.Calls("Frustum").size(), 1u);
    // Face culling being enabled is the last thing the projection set-up does.
    EXPECT_EQ(f.gl.calls.back(), "Enable(" + std::to_string(GL_CULL_FACE) + ")");
}

TEST(GLRenderer, UndefinedProjectionsAreSkipped) {
    RendererFixture f;
    f.renderer.SetFocal(26.25f);  // no viewport yet
    EXPECT_TRUE(f.gl.Calls("Frustum").empty());
    f.renderer.Resize(640, 480);
    // The unary plus turns each lambda into a plain function pointer. Without it the three would
    // have different types and the list could not be deduced.
    for (auto setUp : {+[](GLRenderer& r) { r.SetFocal(0.0f); },
                       +[](GLRenderer& r) { r.SetNearFar(0.0f, 0.0f); },
                       +[](GLRenderer& r) { r.SetNearFar(-1.0f, 100.0f); }}) {
        // The cases run one after another on the same renderer and the log is not cleared between
        // them, so the check also covers the resize above and the cases before.
        setUp(f.renderer);
        EXPECT_TRUE(f.gl.Calls("Frustum").empty());
        EXPECT_TRUE(AllFinite(f.renderer.GetTransform()));
    }
    f.renderer.Resize(640, 480);
    // All values are given again because the cases above left unusable ones behind. This shows
    // that a skipped projection does not block later, valid ones.
    f.renderer.SetNearFar(1.5f, 100.0f);
    f.renderer.SetFocal(27.0f);
    EXPECT_FALSE(f.gl.Calls("Frustum").empty());
}

TEST(GLRenderer, BindTextureSkipsTheBoundOneAndOffTurnsTexturingOff) {
    RendererFixture f;
    f.gl.calls.clear();
    f.renderer.BindTexture(5);
    f.renderer.BindTexture(5);
    EXPECT_EQ(f.gl.Calls("BindTexture").size(), 1u);
    // Texture 0 is really bound in GL, and texturing is switched off as well.
    f.renderer.BindTexture(0);
    EXPECT_EQ(f.gl.calls.back(), Call("BindTexture", {GL_TEXTURE_2D, 0}));
    EXPECT_TRUE(f.gl.Has(Call("Disable", {GL_TEXTURE_2D})));
    f.gl.calls.clear();
    // A negative id counts as no texture too. The log was cleared, so the Disable found here comes
    // from this call although texturing was already off.
    f.renderer.BindTexture(-1);
    EXPECT_TRUE(f.gl.Has(Call("Disable", {GL_TEXTURE_2D})));
}

TEST(GLRenderer, UploadsEndUnboundAndReportTheirOwnErrorOnly) {
    RendererFixture f;
    Image image(2, 2, 32, 0);
    // GL keeps an error until someone reads it. The upload has to discard this old one first, or
    // it would blame itself for a failure of an earlier call.
    f.gl.errors = {GL_INVALID_ENUM};  // left over from an earlier call
    const int id = f.renderer.CreateTexture(image, false);
    EXPECT_EQ(f.renderer.GetBoundTexture(), 0);
    EXPECT_EQ(f.gl.calls.back(), Call("BindTexture", {GL_TEXTURE_2D, 0}));

    // The first entry is the clean state before the upload, the second the error of the upload
    // itself. GL_INVALID_OPERATION is 0x502, the number in the message.
    f.gl.errors = {GL_NO_ERROR, GL_INVALID_OPERATION};
    try {
        f.renderer.LoadTexture(image, id, false);
        FAIL() << "the upload error is reported";
    } catch (const ZelError& error) {
        EXPECT_STREQ(error.what(), "Unable to load texture: 0x502");
    }
    // The texture is unbound on the failing path as well, so a caller that catches the error goes
    // on with the same state as after a success.
    EXPECT_EQ(f.renderer.GetBoundTexture(), 0);

    f.renderer.CreateAlphaTexture(Image(4, 4, 8, 0));
    EXPECT_EQ(f.renderer.GetBoundTexture(), 0);
    f.renderer.CreateRGBTexture(Image(4, 4, 24, 0));
    EXPECT_EQ(f.renderer.GetBoundTexture(), 0);
}

TEST(GLRenderer, RawTexturesOfUnknownDepthAreRejected) {
    RendererFixture f;
    RawImage raw;
    // No pixel format fits 12 bits, so the call has to throw and not pick a neighbouring depth.
    raw.bits = 12;
    EXPECT_THROW(f.renderer.LoadRawTexture(raw, 1, false), ZelError);
}

TEST(GLRenderer, BlendModeChangesOnlyWhenItDiffers) {
    RendererFixture f;
    f.renderer.SetBlendMode(1);
    f.renderer.SetBlendMode(1);
    // Setting the same mode again costs no GL call.
    EXPECT_EQ(f.gl.Calls("BlendFunc").size(), 1u);
    f.renderer.SetBlendMode(0);
    EXPECT_EQ(f.gl.calls.back(), Call("Disable", {GL_BLEND}));
    EXPECT_EQ(f.renderer.GetBlendMode(), 0);
}

TEST(GLRenderer, EightLightsAtMostAndBadIndicesAreIgnored) {
    RendererFixture f;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(f.renderer.AddLight(1), i);
    // Indices run from 0 to 7. The ninth light gets -1, and the setters below must accept such an
    // index without harm.
    EXPECT_EQ(f.renderer.AddLight(1), -1);
    f.gl.calls.clear();
    f.renderer.SetLightColor(8, Vertex3(1, 1, 1));
    f.renderer.SetLightColor(-1, Vertex3(1, 1, 1));
    f.renderer.SetLightPosition(9, Vertex3(1, 1, 1));
    // The indices 8, -1 and 9 lie on both sides of the valid range; none of them may reach GL,
    // where they would name a wrong light constant.
    EXPECT_TRUE(f.gl.calls.empty());

    // Default attenuation has no limit set, which comes out as a constant factor of 1.
    Attenuation unlimited;
    f.renderer.SetLightRange(0, unlimited);
    EXPECT_TRUE(f.gl.Has(Call("Lightf", {GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1})));
    Attenuation reach;
    reach.farDistance = 100.0f;
    f.renderer.SetLightRange(1, reach);
    EXPECT_TRUE(f.gl.Has(Call("Lightf", {GL_LIGHT1, GL_LINEAR_ATTENUATION, 0.0625})));
}

TEST(GLRenderer, MatrixStackHoldsEightEntries) {
    RendererFixture f;
    for (int i = 0; i < 9; ++i)
        f.renderer.PushMatrix();
    // The entries are numbered 0 to 7, so the index stops at 7 after the eighth and ninth push.
    EXPECT_EQ(f.renderer.GetStackIndex(), 7);
    EXPECT_EQ(f.gl.Calls("PushMatrix").size(), 9u) << "the GL stack is still pushed";
    for (int i = 0; i < 9; ++i)
        f.renderer.PopMatrix();
    // Seven pops bring the index from 7 to 0, and the last two leave it there instead of going
    // negative.
    EXPECT_EQ(f.renderer.GetStackIndex(), 0);
}

TEST(GLRenderer, TwoDimensionalPointsMapIntoTheViewportRectangle) {
    RendererFixture f;
    f.renderer.Resize(640, 480);
    const Vertex2 point(0.5f, 0.5f);
    f.renderer.DrawPoints2D(1, &point, Vertex4(1, 0, 0, 1), Vertex2(0.1f, 0.0f));
    // The offset is added in viewport fractions before scaling: x = (0.5 + 0.1) x 640 = 384, y =
    // 0.5 x 480 = 240.
    EXPECT_TRUE(f.gl.Has(Call("Vertex2f", {384, 240})));
}

TEST(GLRenderer, ClipPlanesOutsideZeroToFiveAreIgnored) {
    RendererFixture f;
    Plane4 plane;
    plane.coefficients = Vertex4(1, 0, 0, 2);
    f.gl.calls.clear();
    f.renderer.SetClipPlane(6, plane);
    f.renderer.SetClipPlane(-1, plane);
    f.renderer.ClearClipPlane(6);
    EXPECT_TRUE(f.gl.calls.empty());
    // Setting a plane returns the one it replaces. The first call therefore shows the default,
    // whose w is 1, and the last call of the test gets back the plane set here.
    const Plane4 former = f.renderer.SetClipPlane(5, plane);
    EXPECT_EQ(former.coefficients.w, 1.0f);
    EXPECT_TRUE(f.gl.Has(Call("ClipPlane", {GL_CLIP_PLANE5, 1, 0, 0, 2})));
    EXPECT_EQ(f.renderer.SetClipPlane(5, Plane4()).coefficients.x, 1.0f);
}

TEST(GLRenderer, SoftwareTransformLeavesTheGLMatricesAlone) {
    RendererFixture f;
    // The flag is set before the resize, so the viewport and everything after it is handled in
    // software mode.
    f.renderer.OwnPrefs().SetFlag(kPrefSoftwareXForm, true);
    f.renderer.Resize(640, 480);
    f.gl.calls.clear();
    Matrix placement;
    placement.SetTranslation(1.0f, 2.0f, 3.0f);
    f.renderer.SetCamera(placement);
    f.renderer.PushMatrix();
    f.renderer.MultMatrix(placement);
    // The renderer's own stack still moves in software mode; only the GL stack is left out.
    EXPECT_EQ(f.renderer.GetStackIndex(), 1);
    f.renderer.PopMatrix();
    for (const char* gl : {"MultMatrixf", "PushMatrix", "PopMatrix", "Frustum", "Translatef"}) {
        EXPECT_TRUE(f.gl.Calls(gl).empty()) << gl;
    }
    // The view moves the camera position to the origin.
    const Vertex4 origin = f.renderer.GetTransform() * Vertex4(1.0f, 2.0f, 3.0f, 1.0f);
    // The combined transform already contains the projection. Sending the camera position through
    // it must therefore give the same result as sending the eye-space origin through the
    // projection alone.
    const Vertex4 projected = f.renderer.GetProjection() * Vertex4(0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(origin.z, projected.z);
    EXPECT_FLOAT_EQ(origin.w, projected.w);
}

// Triangles of one texture and layout wait for one glDrawArrays; a texture change, another
// layout and the end of the frame draw them first, and leave the last vertex's colour and
// texture coordinate current as drawing them one by one would.
TEST(GLRenderer, BatchedTrianglesAreDrawnAtATextureChangeAnotherLayoutAndTheFrameEnd) {
    RendererFixture f;
    const Vertex3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    const Vertex2 ta(0, 0), tb(1, 0), tc(0.25f, 1);
    const Vertex3 white(1, 1, 1), bright(2, 0.5f, -1);
    // Gives the position of the first matching call in the log, or -1 if there is none. As drawn
    // is at least 0, a missing call also fails the "less than" checks below.
    auto index = [&](const std::string& call) {
        for (size_t i = 0; i < f.gl.calls.size(); ++i) {
            if (f.gl.calls[i] == call)
                return static_cast<int>(i);
        }
        return -1;
    };
    // Bound before the log is cleared, so that the empty log below shows the two triangles alone
    // cause no GL call.
    f.renderer.BindTexture(3);
    f.gl.calls.clear();
    for (int i = 0; i < 2; ++i)
        f.renderer.DrawTriangleTexturedColored(&a, &b, &c, &ta, &tb, &tc, &white, &white, &bright);
    EXPECT_TRUE(f.gl.calls.empty());
    // Two triangles of three vertices each.
    EXPECT_EQ(f.renderer.GetBatchedVertices(), 6);

    f.renderer.BindTexture(4);
    const int drawn = index(Call("DrawArrays", {GL_TRIANGLES, 0, 6}));
    ASSERT_GE(drawn, 0);
    // The order is the point: if the new texture were bound first, the waiting triangles would be
    // drawn with it.
    EXPECT_LT(drawn, index(Call("BindTexture", {GL_TEXTURE_2D, 4})));
    // The last vertex colour was (2, 0.5, -1). It arrives clamped to the range 0 to 1, as (1, 0.5,
    // 0).
    EXPECT_LT(drawn, index(Call("Color3f", {1, 0.5, 0})));
    EXPECT_LT(drawn, index(Call("TexCoord2f", {0.25, 1})));
    EXPECT_EQ(f.gl.Calls("DrawArrays").size(), 1u);
    EXPECT_EQ(f.renderer.GetBatchedVertices(), 0);

    f.gl.calls.clear();
    f.renderer.DrawTriangleTexturedColored(&a, &b, &c, &ta, &tb, &tc, &white, &white, &white);
    // This triangle has no texture coordinates, which makes it another layout. The three vertices
    // waiting from the line above are drawn, and its own wait for the end of the frame. The 4 in
    // the expected call is GL_TRIANGLES.
    f.renderer.DrawTriangleColored(&a, &b, &c, &white, &white, &white);
    EXPECT_EQ(f.gl.Calls("DrawArrays"), std::vector<std::string>{Call("DrawArrays", {4, 0, 3})});
    f.renderer.SwapBuffers();
    EXPECT_EQ(f.gl.Calls("DrawArrays").size(), 2u);
    // A layout without texture coordinates must not leave that array enabled, or glDrawArrays
    // would read coordinates that do not belong to these vertices.
    EXPECT_TRUE(f.gl.Has(Call("DisableClientState", {GL_TEXTURE_COORD_ARRAY})));
    EXPECT_EQ(f.renderer.GetBatchedVertices(), 0);
}

// The batch's arrays hold 4096 triangles of the widest layout (four position values, three
// texture coordinates, a colour): a full batch is drawn whole, and the triangle after it starts
// the next one with its own last colour.
TEST(GLRenderer, AFullBatchIsDrawnWholeAndTheNextTriangleStartsAnother) {
    RendererFixture f;
    const Vertex4 a(0, 0, 0, 1), b(1, 0, 0, 1), c(0, 1, 0, 1);
    const Vertex3 stq(0.5f, 0.5f, 1);
    const Vertex3 grey(0.5f, 0.5f, 0.5f), last(0.25f, 0.75f, 1);
    for (int i = 0; i < 4096; ++i)
        f.renderer.DrawTriangle4TexturedColored(&a, &b, &c, &stq, &stq, &stq, &grey, &grey, &grey);
    // 3 x 4096 = 12288 vertices fill the batch, yet filling it does not draw it; the next triangle
    // does.
    EXPECT_EQ(f.renderer.GetBatchedVertices(), 3 * 4096);
    EXPECT_TRUE(f.gl.Calls("DrawArrays").empty());
    f.renderer.DrawTriangle4TexturedColored(&a, &b, &c, &stq, &stq, &stq, &grey, &grey, &last);
    EXPECT_EQ(f.gl.Calls("DrawArrays"),
              std::vector<std::string>{Call("DrawArrays", {GL_TRIANGLES, 0, 3 * 4096})});
    // Only the new triangle is left waiting, so none of it was squeezed into or split across the
    // full batch.
    EXPECT_EQ(f.renderer.GetBatchedVertices(), 3);
    f.gl.calls.clear();
    f.renderer.SwapBuffers();
    EXPECT_EQ(f.gl.Calls("DrawArrays"),
              std::vector<std::string>{Call("DrawArrays", {GL_TRIANGLES, 0, 3})});
    // The grey of the full batch would show up here if the current colour were taken from the
    // wrong batch.
    EXPECT_TRUE(f.gl.Has(Call("Color3f", {0.25, 0.75, 1})));
    EXPECT_TRUE(f.gl.Has(Call("TexCoord3f", {0.5, 0.5, 1})));
}
