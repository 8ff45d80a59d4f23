/*
 * Draws through the fixed OpenGL pipeline, keeping the model-view matrix in stack_ and, unless the
 * software transform preference is on, in GL as well. Viewport, focal length and near and far
 * distance together give the frustum, which is rebuilt when the camera or a distance changes.
 * Triangles without a normal are queued in client arrays and drawn by FlushBatch, for instance
 * when the vertex layout changes or the buffers are swapped; flat triangles, polygons and 2D
 * shapes go out between Begin and End. Texture loaders bind directly and end in EndUpload, which
 * brings boundTexture_ back in step.
 */
#include "render/GLRenderer.h"

#include "render/Attenuation.h"

#include <algorithm>
#include <cstdio>

#include "core/Matrix.h"
#include "core/Vertex2.h"
#include "core/Vertex3.h"
#include "core/Vertex4.h"
#include "core/ZelError.h"
#include "render/Image.h"
#include "render/Preferences.h"
#include "render/WorldPrefs.h"

namespace {

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

// Takes ownership of the context, which may be null, and sets the GL state that later methods
// count on. With the real library a context must already be current, since the body issues GL
// calls.
GLRenderer::GLRenderer(RenderHost* host, std::unique_ptr<platform::GLContext> context, GLApi& gl)
    : Renderer(host), gl_(gl), context_(std::move(context)) {
    // With only w set, the plane equation gives 1 for any point, so such a plane cuts nothing
    // away.
    for (Plane4& plane : clipPlanes_)
        plane.coefficients = Vertex4(0.0f, 0.0f, 0.0f, 1.0f);

    // GL itself starts with a dim grey ambient light, so black has to be set explicitly.
    SetAmbient(Vertex3(0.0f, 0.0f, 0.0f));
    Gl().Enable(GL_DEPTH_TEST);
    Gl().CullFace(GL_BACK);
    Gl().Enable(GL_CULL_FACE);
    Gl().ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    Gl().Enable(GL_TEXTURE_2D);
    Gl().Hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    // Rows of pixels are packed without padding. At GL's default of 4, a 24-bit row of 3 pixels (9
    // bytes) would be read as 12 and the image would shear.
    Gl().PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A surface drawn again at the same depth still passes, as a colour pass after a depth-only
    // one needs.
    Gl().DepthFunc(GL_LEQUAL);

    const Preferences& prefs = Prefs();
    if (prefs.Flag(kPrefFog)) {
        Gl().Enable(GL_FOG);
        fog_ = true;
    }
    const GLfloat fogColour[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    // Colour and distances are set even with fog off, so that SetFog can switch it on later
    // without more setup.
    Gl().Fogfv(GL_FOG_COLOR, fogColour);
    Gl().Fogf(GL_FOG_START, static_cast<GLfloat>(prefs.Double(kPrefFogClose)));
    Gl().Fogf(GL_FOG_END, static_cast<GLfloat>(prefs.Double(kPrefFogFar)));
    // Linear fog grows evenly from nothing at the start distance to full at the end distance.
    Gl().Fogi(GL_FOG_MODE, GL_LINEAR);
}

GLRenderer::~GLRenderer() = default;

const Preferences& GLRenderer::Prefs() const {
    return PrefsOf(*this);
}

// Asks the preference anew on each call. Changing it between PushMatrix and PopMatrix would leave
// GL's matrix stack out of step with stack_.
bool GLRenderer::SoftwareTransform() const {
    return Prefs().Flag(kPrefSoftwareXForm);
}

// --- Viewport and projection -----------------------------------------------------------------

void GLRenderer::SetViewport(const BBox2& f) {
    // f is in fractions of the window: 0.25 to 0.75 of 640 pixels gives 160 to 480. The edges are
    // truncated, not the width, so neighbouring viewports with a common edge meet without a gap.
    const int x0 = static_cast<int>(f.min.x * static_cast<float>(width_));
    const int y0 = static_cast<int>(f.min.y * static_cast<float>(height_));
    const int x1 = static_cast<int>(f.max.x * static_cast<float>(width_));
    const int y1 = static_cast<int>(f.max.y * static_cast<float>(height_));
    Gl().Viewport(x0, y0, x1 - x0, y1 - y0);
    Gl().Scissor(x0, y0, x1 - x0, y1 - y0);
    viewportRect_ = BBox2(Vertex2(static_cast<float>(x0), static_cast<float>(y0)),
                          Vertex2(static_cast<float>(x1), static_cast<float>(y1)));

    const float aspect = static_cast<float>(Prefs().Double(kPrefAspect));
    const float w = static_cast<float>(x1 - x0);
    const float h = static_cast<float>(y1 - y0);
    // An empty viewport or missing aspect keeps the former frustum window, as the divisions below
    // would fail.
    if (w > 0.0f && h > 0.0f && aspect > 0.0f) {
        // The longer side spans -1 to 1 and the shorter one is cut down: 640 by 480 at aspect 1
        // gives -0.75 to 0.75 vertically.
        if (h < w) {
            frustumWindow_ = BBox2(Vertex2(-1.0f, -aspect * h / w), Vertex2(1.0f, aspect * h / w));
        } else {
            frustumWindow_ =
                BBox2(Vertex2(-w / (aspect * h), -1.0f), Vertex2(w / (aspect * h), 1.0f));
        }
    }
    // Leaves GL on an identity projection matrix. Begin2D builds on that; other callers have to
    // select the model-view matrix again themselves.
    Gl().MatrixMode(GL_PROJECTION);
    Gl().LoadIdentity();
}

void GLRenderer::Resize(int width, int height) {
    // A minimised window can report height 0; 1 keeps the viewport height from being zero.
    if (height == 0)
        height = 1;
    width_ = width;
    height_ = height;
    Gl().Viewport(0, 0, width, height);
    Gl().Scissor(0, 0, width, height);
    SetViewport(BBox2(Vertex2(0.0f, 0.0f), Vertex2(1.0f, 1.0f)));
    // SetViewport left the projection matrix selected, so the mode must change before the identity
    // is loaded.
    Gl().MatrixMode(GL_MODELVIEW);
    Gl().LoadIdentity();
    // Keeps the software copy equal to the GL matrix just reset; entries below the top are
    // untouched.
    stack_[top_].SetIdentity();
}

Vertex2 GLRenderer::GetWindowSize() const {
    return Vertex2(static_cast<float>(width_), static_cast<float>(height_));
}

// Checks what the frustum formulas divide by or need in order: focal length, viewport size and
// aspect above 0, and far beyond near.
bool GLRenderer::ProjectionDefined() const {
    const float w = viewportRect_.max.x - viewportRect_.min.x;
    const float h = viewportRect_.max.y - viewportRect_.min.y;
    return focal_ > 0.0f && near_ > 0.0f && far_ > near_ && w > 0.0f && h > 0.0f &&
           !frustumWindow_.IsEmpty() && Prefs().Double(kPrefAspect) > 0.0;
}

// Frustum multiplies onto the current matrix, hence the identity first. Leaves the model-view
// matrix selected, which the matrix calls that follow depend on.
void GLRenderer::LoadGLFrustum(float left, float right, float bottom, float top) {
    Gl().MatrixMode(GL_PROJECTION);
    Gl().LoadIdentity();
    Gl().Frustum(left, right, bottom, top, near_, far_);
    Gl().MatrixMode(GL_MODELVIEW);
}

void GLRenderer::UpdateProjection() {
    // Without a focal length, near distance or viewport (no preferences, a minimised window)
    // the frustum would be NaN: keep the last projection.
    if (!ProjectionDefined())
        return;
    // Scales the window to the near plane: near 1 and focal 50 give 0.34, so a window of -1 to 1
    // becomes -0.34 to 0.34. A longer focal length narrows the view.
    const float s = near_ / focal_ * 17.0f;
    const float left = s * frustumWindow_.min.x;
    const float right = s * frustumWindow_.max.x;
    const float bottom = s * frustumWindow_.min.y;
    const float top = s * frustumWindow_.max.y;
    // The software projection is kept in both modes, because GetTransform reads it.
    projection_.Frustum(left, right, bottom, top, near_, far_);
    if (!SoftwareTransform())
        LoadGLFrustum(left, right, bottom, top);
    // Begin2D switched both off; a projection update turns them on again for 3D.
    Gl().Enable(GL_DEPTH_TEST);
    Gl().Enable(GL_CULL_FACE);
}

// Multiplies GL's matrix by the inverse of p without a general inversion: for rotation R and
// translation t it is the transpose of R times a shift by -t. This holds only when p has no scale
// or shear.
void GLRenderer::MultGLRigidInverse(const Matrix& p) {
    // Transpose of the rotation in GL's column order: element [i * 4 + j] = row i, column j.
    GLfloat m[16] = {0};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m[i * 4 + j] = p.m[i * 4 + j];
    }
    m[15] = 1.0f;
    // GL multiplies from the right, so the shift issued last reaches the vertices first, as the
    // inverse requires.
    Gl().MultMatrixf(m);
    const Vertex3 t = p.GetTranslation();
    Gl().Translatef(-t.x, -t.y, -t.z);
}

// Replaces the top matrix instead of multiplying onto it, so matrices applied earlier at this
// level are lost.
void GLRenderer::SetCamera(const Matrix& placement) {
    // Comes first, as it also restores depth test and culling after 2D drawing and selects the
    // model-view matrix when it loads GL's frustum.
    UpdateProjection();
    // placement puts the camera into the world; its inverse takes world points to the camera.
    stack_[top_].FromMatrix(placement.RigidInverse());
    if (SoftwareTransform())
        return;
    Gl().MatrixMode(GL_MODELVIEW);
    Gl().LoadIdentity();
    MultGLRigidInverse(placement);
}

// Sets up drawing in pixels over the whole window. stack_ is not touched, so it no longer matches
// GL's model-view matrix until SetCamera sets them again.
void GLRenderer::Begin2D() {
    SetViewport(BBox2(Vertex2(0.0f, 0.0f), Vertex2(1.0f, 1.0f)));
    // SetViewport has just loaded an identity projection, onto which this multiplies; one unit
    // becomes one pixel.
    Gl().Ortho2D(viewportRect_.min.x, viewportRect_.max.x, viewportRect_.min.y,
                 viewportRect_.max.y);
    Gl().MatrixMode(GL_MODELVIEW);
    Gl().LoadIdentity();
    Gl().Disable(GL_DEPTH_TEST);
    Gl().Disable(GL_CULL_FACE);
}

void GLRenderer::SetFocal(float focal) {
    focal_ = focal;
    UpdateProjection();
}

void GLRenderer::SetNearFar(float nearDistance, float farDistance) {
    // Both distances are stored before the update, so the check that far lies beyond near sees a
    // matching pair.
    near_ = nearDistance;
    far_ = farDistance;
    UpdateProjection();
}

// Takes a point through the top matrix first and the projection second, giving homogeneous
// coordinates still to be divided by w.
Matrix4 GLRenderer::GetTransform() const {
    return projection_ * stack_[top_];
}

void GLRenderer::SetSubViewport(const BBox2& p) {
    const BBox2& v = viewportRect_;
    const BBox2& w = frustumWindow_;
    const float vw = v.max.x - v.min.x;
    const float vh = v.max.y - v.min.y;
    // p runs from -1 to 1 across the current viewport. In one 640 pixels wide, 0 to 0.5 starts at
    // pixel 320 and is 160 + 2 = 162 wide.
    const int x = static_cast<int>(v.min.x + vw * (p.min.x + 1.0f) * 0.5f);
    const int y = static_cast<int>(v.min.y + vh * (p.min.y + 1.0f) * 0.5f);
    // Truncating start and size can lose almost a pixel each; the extra 2 keep the far edge
    // covered.
    const int width = static_cast<int>(vw * (p.max.x - p.min.x) * 0.5f + 2.0f);
    const int height = static_cast<int>(vh * (p.max.y - p.min.y) * 0.5f + 2.0f);
    Gl().Viewport(x, y, width, height);
    Gl().Scissor(x, y, width, height);
    // The GL viewport is already narrowed at this point; only the frustum stays as it was.
    if (!ProjectionDefined())
        return;

    const float s = near_ / focal_ * 17.0f;
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    const float fw = static_cast<float>(width);
    const float fh = static_cast<float>(height);
    // Uses the truncated pixel position, not p, so the part lines up with the full picture: pixels
    // 320 to 482 of 640 map a window of -1 to 1 to 0 and 0.50625, times s.
    const float left = s * (w.min.x + (w.max.x - w.min.x) * (fx - v.min.x) / vw);
    const float right = s * (w.min.x + (w.max.x - w.min.x) * (fx + fw - v.min.x) / vw);
    const float bottom = s * (w.min.y + (w.max.y - w.min.y) * (fy - v.min.y) / vh);
    const float top = s * (w.min.y + (w.max.y - w.min.y) * (fy + fh - v.min.y) / vh);
    // viewportRect_ and frustumWindow_ still describe the full view, so a further call is again
    // relative to that and not nested. SetViewport brings back the full GL viewport.
    projection_.Frustum(left, right, bottom, top, near_, far_);
    if (!SoftwareTransform())
        LoadGLFrustum(left, right, bottom, top);
}

// --- Matrix stack ----------------------------------------------------------------------------

void GLRenderer::PushMatrix() {
    if (top_ < kStackDepth - 1) {
        // The new top starts as a copy, so later multiplications leave the saved entry unchanged
        // for PopMatrix.
        stack_[top_ + 1] = stack_[top_];
        ++top_;
    }
    if (!SoftwareTransform())
        Gl().PushMatrix();
}

void GLRenderer::PopMatrix() {
    // The bottom entry is never removed, so there is always a current matrix.
    if (top_ > 0)
        --top_;
    if (!SoftwareTransform())
        Gl().PopMatrix();
}

// m is a placement as in SetCamera, so its inverse is what gets applied. Multiplying from the
// right matches GL's order and keeps both copies equal.
void GLRenderer::MultMatrix(const Matrix& m) {
    Matrix4 inverse;
    inverse.FromMatrix(m.RigidInverse());
    stack_[top_] = stack_[top_] * inverse;
    if (!SoftwareTransform())
        MultGLRigidInverse(m);
}

// --- Clip planes, blending, fog --------------------------------------------------------------

Plane4 GLRenderer::SetClipPlane(int index, const Plane4& plane) {
    if (index < 0 || index >= kClipPlanes)
        return Plane4();
    // The former plane goes back to the caller, who can set it again later.
    const Plane4 former = clipPlanes_[index];
    clipPlanes_[index] = plane;
    const GLdouble equation[4] = {plane.coefficients.x, plane.coefficients.y, plane.coefficients.z,
                                  plane.coefficients.w};
    Gl().Enable(GL_CLIP_PLANE0 + index);
    // GL converts the equation with the model-view matrix current at this call, so the matrix has
    // to be in place before; later changes don't move the plane.
    Gl().ClipPlane(GL_CLIP_PLANE0 + index, equation);
    return former;
}

void GLRenderer::ClearClipPlane(int index) {
    if (index < 0 || index >= kClipPlanes)
        return;
    clipPlanes_[index] = Plane4();
    Gl().Disable(GL_CLIP_PLANE0 + index);
}

void GLRenderer::SetBlendMode(int mode) {
    // blendMode_ mirrors GL, so repeated requests cost no GL call. Blending must therefore not be
    // changed past this method.
    if (mode == blendMode_)
        return;
    if (blendMode_ == 0)
        Gl().Enable(GL_BLEND);
    switch (mode) {
        case 0:
            Gl().BlendFunc(GL_ONE, GL_ZERO);
            Gl().Disable(GL_BLEND);
            break;
        case 1:
            // The new colour is weighted by its alpha: at 0.25 a quarter of it is mixed with three
            // quarters of what is there.
            Gl().BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            Gl().Enable(GL_BLEND);
            break;
        case 2:
            // Multiplies what is there by the new colour, so it can only darken: 0.5 over 0.5
            // leaves 0.25.
            Gl().BlendFunc(GL_ZERO, GL_SRC_COLOR);
            Gl().Enable(GL_BLEND);
            break;
        default:
            break;
    }
    blendMode_ = mode;
}

void GLRenderer::SetFog(bool on) {
    if (on) {
        Gl().Enable(GL_FOG);
    } else {
        Gl().Disable(GL_FOG);
    }
    fog_ = on;
}

// --- Lights ----------------------------------------------------------------------------------

int GLRenderer::AddLight(int kind) {
    if (lightCount_ >= kMaxLights)
        return -1;
    // Indexes are given out in rising order and double as offsets from GL_LIGHT0.
    const int n = lightCount_++;
    // Remembered because SetLightDirection treats kind 3 differently.
    lightKinds_[n] = kind;
    Gl().Enable(GL_LIGHT0 + n);
    return n;
}

void GLRenderer::SetAmbient(const Vertex3& c) {
    const GLfloat ambient[4] = {c.x, c.y, c.z, 1.0f};
    Gl().LightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
}

void GLRenderer::SetLightPosition(int index, const Vertex3& p) {
    if (!ValidLight(index))
        return;
    // A w of 1 marks a position. GL transforms it by the current model-view matrix, so the camera
    // has to be set first.
    const GLfloat position[4] = {p.x, p.y, p.z, 1.0f};
    Gl().Lightfv(GL_LIGHT0 + index, GL_POSITION, position);
}

void GLRenderer::SetLightDirection(int index, const Vertex3& d) {
    if (!ValidLight(index))
        return;
    // For kind 3 the w of 0 makes GL take the vector as the direction towards an infinitely
    // distant light. Other kinds have a position of their own, so the vector becomes their spot
    // axis.
    if (lightKinds_[index] == 3) {
        const GLfloat direction[4] = {d.x, d.y, d.z, 0.0f};
        Gl().Lightfv(GL_LIGHT0 + index, GL_POSITION, direction);
    } else {
        const GLfloat direction[3] = {d.x, d.y, d.z};
        Gl().Lightfv(GL_LIGHT0 + index, GL_SPOT_DIRECTION, direction);
    }
}

void GLRenderer::SetLightColor(int index, const Vertex3& c) {
    if (!ValidLight(index))
        return;
    const GLfloat colour[4] = {c.x, c.y, c.z, 1.0f};
    Gl().Lightfv(GL_LIGHT0 + index, GL_DIFFUSE, colour);
}

void GLRenderer::SetLightRange(int index, const Attenuation& range) {
    if (!ValidLight(index))
        return;
    const GLenum light = GL_LIGHT0 + index;
    // With only a linear term the light falls off as 1 / (distance * factor). A reach of 100 gives
    // a factor of 1/16, so strength is 1 at distance 16 and 0.16 at 100. The near distance plays
    // no part.
    if (range.farDistance > 0.0f) {
        Gl().Lightf(light, GL_CONSTANT_ATTENUATION, 0.0f);
        Gl().Lightf(light, GL_LINEAR_ATTENUATION, 1.0f / (range.farDistance * 0.16f));
    } else {
        // A constant term of 1 alone leaves the light at full strength at any distance.
        Gl().Lightf(light, GL_CONSTANT_ATTENUATION, 1.0f);
        Gl().Lightf(light, GL_LINEAR_ATTENUATION, 0.0f);
    }
    Gl().Lightf(light, GL_QUADRATIC_ATTENUATION, 0.0f);
}

void GLRenderer::SetLightSpotAngle(int index, float /*inner*/, float outer) {
    if (!ValidLight(index))
        return;
    // GL measures the cutoff from the axis to the edge of the cone, so a full angle of 60 becomes
    // 30. The inner angle has no counterpart here and is ignored.
    Gl().Lightf(GL_LIGHT0 + index, GL_SPOT_CUTOFF, outer * 0.5f);
}

// --- Buffers and display lists ---------------------------------------------------------------

void GLRenderer::Clear() {
    // A clear ignores the viewport but obeys the scissor rectangle, so the test is on just long
    // enough to limit it to the current viewport.
    Gl().Enable(GL_SCISSOR_TEST);
    Gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Gl().Disable(GL_SCISSOR_TEST);
}

void GLRenderer::ClearDepth() {
    // Clear leaves the scissor test off, so this reaches the depth of the whole window and not
    // only the viewport.
    Gl().Clear(GL_DEPTH_BUFFER_BIT);
}

void GLRenderer::SwapBuffers() {
    // Triangles still queued belong to this frame and would otherwise appear in the next.
    if (batchVertices_ != 0)
        FlushBatch();
    if (context_)
        context_->SwapBuffers();
}

void GLRenderer::Flush() {
    Gl().Flush();
}

int GLRenderer::BeginList() {
    const auto id = static_cast<int>(Gl().GenLists(1));
    // An id of 0 means GL had no list to give. None is opened then, and openList_ stays as it was.
    if (id != 0) {
        // GL_COMPILE records the calls without drawing; the picture appears only with CallList.
        Gl().NewList(static_cast<GLuint>(id), GL_COMPILE);
        openList_ = id;
    }
    return id;
}

void GLRenderer::EndList() {
    // Without an open list, as after a failed BeginList, there is nothing to close.
    if (openList_ == 0)
        return;
    Gl().EndList();
    openList_ = 0;
}

void GLRenderer::CallList(int id) {
    if (id != 0)
        Gl().CallList(static_cast<GLuint>(id));
}

void GLRenderer::DeleteList(int id) {
    Gl().DeleteLists(static_cast<GLuint>(id), 1);
}

// --- Primitives ------------------------------------------------------------------------------

void GLRenderer::SetColor(const Vertex3& rgb) {
    Gl().Color3f(rgb.x, rgb.y, rgb.z);
}

void GLRenderer::DrawTriangleFlat(const Vertex3* a, const Vertex3* b, const Vertex3* c,
                                  const Vertex3& normal) {
    // Batches carry no normals, so a triangle that needs one is sent at once.
    Gl().Begin(GL_TRIANGLES);
    Gl().Normal3f(normal.x, normal.y, normal.z);
    for (const Vertex3* v : {a, b, c})
        SendVertex(*v);
    Gl().End();
}

void GLRenderer::DrawTriangleDepthOnly(const Vertex3* a, const Vertex3* b, const Vertex3* c) {
    Gl().ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    DrawTriangle(a, b, c);
    Gl().ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void GLRenderer::DrawTriangle(const Vertex3* a, const Vertex3* b, const Vertex3* c) {
    // Has to come before the corner data: it may flush, which empties the arrays, and it settles
    // the layout the data belongs to.
    BatchTriangle(Layout::kPlain);
    for (const Vertex3* v : {a, b, c})
        BatchPosition(*v);
}

void GLRenderer::DrawTriangleColored(const Vertex3* a, const Vertex3* b, const Vertex3* c,
                                     const Vertex3* ca, const Vertex3* cb, const Vertex3* cc) {
    const Vertex3* corners[3] = {a, b, c};
    const Vertex3* colours[3] = {ca, cb, cc};
    // Each array the layout names must get exactly three entries per triangle, or the arrays fall
    // out of step with the vertex count.
    BatchTriangle(Layout::kColoured);
    for (int i = 0; i < 3; ++i) {
        BatchColour(*colours[i]);
        BatchPosition(*corners[i]);
    }
}

void GLRenderer::DrawTriangleTexturedFlat(const Vertex3* a, const Vertex3* b, const Vertex3* c,
                                          const Vertex2* ta, const Vertex2* tb, const Vertex2* tc,
                                          const Vertex3& normal) {
    const Vertex3* corners[3] = {a, b, c};
    const Vertex2* coords[3] = {ta, tb, tc};
    Gl().Begin(GL_TRIANGLES);
    Gl().Normal3f(normal.x, normal.y, normal.z);
    for (int i = 0; i < 3; ++i) {
        // GL takes the current texture coordinate when the vertex arrives, so it goes first.
        SendTexCoord(*coords[i]);
        SendVertex(*corners[i]);
    }
    Gl().End();
}

void GLRenderer::DrawTriangleTexturedColored(const Vertex3* a, const Vertex3* b, const Vertex3* c,
                                             const Vertex2* ta, const Vertex2* tb,
                                             const Vertex2* tc, const Vertex3* ca,
                                             const Vertex3* cb, const Vertex3* cc) {
    const Vertex3* corners[3] = {a, b, c};
    const Vertex2* coords[3] = {ta, tb, tc};
    const Vertex3* colours[3] = {ca, cb, cc};
    BatchTriangle(Layout::kTexturedColoured);
    for (int i = 0; i < 3; ++i) {
        BatchColour(*colours[i]);
        BatchTexCoord(*coords[i]);
        BatchPosition(*corners[i]);
    }
}

void GLRenderer::DrawTriangleTextured(const Vertex3* a, const Vertex3* b, const Vertex3* c,
                                      const Vertex2* ta, const Vertex2* tb, const Vertex2* tc) {
    const Vertex3* corners[3] = {a, b, c};
    const Vertex2* coords[3] = {ta, tb, tc};
    BatchTriangle(Layout::kTextured);
    for (int i = 0; i < 3; ++i) {
        BatchTexCoord(*coords[i]);
        BatchPosition(*corners[i]);
    }
}

void GLRenderer::DrawTriangle4Colored(const Vertex4* a, const Vertex4* b, const Vertex4* c,
                                      const Vertex3* ca, const Vertex3* cb, const Vertex3* cc) {
    const Vertex4* corners[3] = {a, b, c};
    const Vertex3* colours[3] = {ca, cb, cc};
    // These corners bring their own w, so they need a layout with four floats per position; mixing
    // them with three-float corners would misplace everything after.
    BatchTriangle(Layout::kColoured4);
    for (int i = 0; i < 3; ++i) {
        BatchColour(*colours[i]);
        BatchPosition(*corners[i]);
    }
}

void GLRenderer::DrawTriangle4TexturedColored(const Vertex4* a, const Vertex4* b, const Vertex4* c,
                                              const Vertex3* stqA, const Vertex3* stqB,
                                              const Vertex3* stqC, const Vertex3* ca,
                                              const Vertex3* cb, const Vertex3* cc) {
    const Vertex4* corners[3] = {a, b, c};
    const Vertex3* coords[3] = {stqA, stqB, stqC};
    const Vertex3* colours[3] = {ca, cb, cc};
    BatchTriangle(Layout::kTexturedColoured4);
    for (int i = 0; i < 3; ++i) {
        BatchColour(*colours[i]);
        BatchTexCoord(*coords[i]);
        BatchPosition(*corners[i]);
    }
}

// --- Batches ---------------------------------------------------------------------------------

void GLRenderer::BatchTriangle(Layout layout) {
    // One draw call can use only one layout, so a change flushes, as does a triangle that would
    // pass the limit. An empty batch takes on any layout without a flush.
    if (batchVertices_ != 0 && (layout != batchLayout_ || batchVertices_ + 3 > kBatchLimit))
        FlushBatch();
    batchLayout_ = layout;
    // Counted before the corners are stored, so the caller must add all three before anything may
    // flush.
    batchVertices_ += 3;
}

void GLRenderer::BatchPosition(const Vertex3& v) {
    batchPositions_.Put(v.x, v.y, v.z);
}

void GLRenderer::BatchPosition(const Vertex4& v) {
    batchPositions_.Put(v.x, v.y, v.z, v.w);
}

void GLRenderer::BatchColour(const Vertex3& c) {
    // Clamped at the corners, so a value of 1.4 blends across the triangle as 1 and not from
    // beyond it.
    batchColours_.Put(Clamp01(c.x), Clamp01(c.y), Clamp01(c.z));
}

void GLRenderer::BatchTexCoord(const Vertex2& st) {
    batchTexCoords_.Put(st.x, st.y);
}

void GLRenderer::BatchTexCoord(const Vertex3& stq) {
    batchTexCoords_.Put(stq.x, stq.y, stq.z);
}

// state mirrors what GL has enabled, so GL is only told of changes. It goes to gl_ directly, as
// FlushBatch does.
void GLRenderer::SetClientArray(GLenum array, bool on, bool& state) {
    if (on == state)
        return;
    if (on) {
        gl_.EnableClientState(array);
    } else {
        gl_.DisableClientState(array);
    }
    state = on;
}

void GLRenderer::FlushBatch() {
    const Layout layout = batchLayout_;
    // Both four-float layouts carry colours, so homogeneous also counts as coloured below.
    const bool homogeneous = layout == Layout::kColoured4 || layout == Layout::kTexturedColoured4;
    const bool coloured =
        layout == Layout::kColoured || layout == Layout::kTexturedColoured || homogeneous;
    // The number of floats per texture coordinate, with 0 for layouts without any.
    const GLint texSize = layout == Layout::kTexturedColoured4                                 ? 3
                          : layout == Layout::kTextured || layout == Layout::kTexturedColoured ? 2
                                                                                               : 0;
    SetClientArray(GL_VERTEX_ARRAY, true, vertexArrayOn_);
    // A stride of 0 means tightly packed, matching how the batch methods append.
    gl_.VertexPointer(homogeneous ? 4 : 3, GL_FLOAT, 0, batchPositions_.Data());
    // Switched off for layouts without colours, or GL would read an array this batch never filled.
    SetClientArray(GL_COLOR_ARRAY, coloured, colourArrayOn_);
    if (coloured)
        gl_.ColorPointer(3, GL_FLOAT, 0, batchColours_.Data());
    SetClientArray(GL_TEXTURE_COORD_ARRAY, texSize != 0, texCoordArrayOn_);
    if (texSize != 0)
        gl_.TexCoordPointer(texSize, GL_FLOAT, 0, batchTexCoords_.Data());
    // GL reads the arrays during this call, so they may be cleared only afterwards.
    gl_.DrawArrays(GL_TRIANGLES, 0, batchVertices_);
    // Drawn one vertex at a time, the last vertex's colour and texture coordinate would stay
    // current, and later draws (a plain triangle, a line) take them: keep it so.
    if (coloured) {
        // After a draw with the colour array enabled, GL leaves the current colour undefined, so
        // it is set from the last entry before the array is cleared.
        const GLfloat* c = batchColours_.Last(3);
        gl_.Color3f(c[0], c[1], c[2]);
    }
    if (texSize == 2) {
        const GLfloat* t = batchTexCoords_.Last(2);
        gl_.TexCoord2f(t[0], t[1]);
    } else if (texSize == 3) {
        const GLfloat* t = batchTexCoords_.Last(3);
        gl_.TexCoord3f(t[0], t[1], t[2]);
    }
    batchPositions_.Clear();
    batchColours_.Clear();
    batchTexCoords_.Clear();
    // A count of 0 lets the next triangle choose its layout freely.
    batchVertices_ = 0;
    batchLayout_ = Layout::kNone;
}

// Clamps like BatchColour, so polygons and batched triangles shade alike.
void GLRenderer::SendColour(const Vertex3& colour) {
    Gl().Color3f(Clamp01(colour.x), Clamp01(colour.y), Clamp01(colour.z));
}

void GLRenderer::SendTexCoord(const Vertex2& st) {
    Gl().TexCoord2f(st.x, st.y);
}

void GLRenderer::SendTexCoord(const Vertex3& stq) {
    Gl().TexCoord3f(stq.x, stq.y, stq.z);
}

void GLRenderer::SendVertex(const Vertex3& v) {
    Gl().Vertex3f(v.x, v.y, v.z);
}

void GLRenderer::SendVertex(const Vertex4& v) {
    Gl().Vertex4f(v.x, v.y, v.z, v.w);
}

// More than three corners become a fan around the first: four give 0-1-2 and 0-2-3. The polygon
// must therefore be convex.
void GLRenderer::BeginPolygon4(int n) {
    Gl().Begin(n == 3 ? GL_TRIANGLES : GL_TRIANGLE_FAN);
}

void GLRenderer::DrawPolygon4DepthOnly(int n, const Vertex4* vertices) {
    // Fewer than three corners enclose no area.
    if (n < 3 || vertices == nullptr)
        return;
    // With colour writes masked only the depth buffer changes; the mask is opened again below, or
    // later draws would stay invisible.
    Gl().ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    BeginPolygon4(n);
    for (int i = 0; i < n; ++i) {
        SendVertex(vertices[i]);
    }
    Gl().End();
    Gl().ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void GLRenderer::DrawPolygon4Colored(int n, const Vertex4* vertices, const Vertex3* colours) {
    if (n < 3 || vertices == nullptr || colours == nullptr)
        return;
    BeginPolygon4(n);
    for (int i = 0; i < n; ++i) {
        SendColour(colours[i]);
        SendVertex(vertices[i]);
    }
    Gl().End();
}

void GLRenderer::DrawPolygon4TexturedColored(int n, const Vertex4* vertices, const Vertex3* stq,
                                             const Vertex3* colours) {
    if (n < 3 || vertices == nullptr || stq == nullptr || colours == nullptr)
        return;
    BeginPolygon4(n);
    for (int i = 0; i < n; ++i) {
        // Colour and texture coordinate come before the vertex that takes them up.
        SendColour(colours[i]);
        SendTexCoord(stq[i]);
        SendVertex(vertices[i]);
    }
    Gl().End();
}

void GLRenderer::DrawBitmap(float x, float y, int width, int height, const Vertex4& rgba,
                            const uint8_t* bits) {
    // Must precede RasterPos2f, as a bitmap is drawn in the colour that was current when the
    // raster position was set.
    Gl().Color4f(rgba.x, rgba.y, rgba.z, rgba.w);
    Gl().RasterPos2f(x, y);
    // One bit per pixel. With the unpack alignment of 1 from the constructor, a row of 12 pixels
    // takes 2 bytes.
    Gl().Bitmap(width, height, 0.0f, 0.0f, 0.0f, 0.0f, bits);
}

// --- 2D --------------------------------------------------------------------------------------

void GLRenderer::Vertex2D(const Vertex2& p, const Vertex2& o) {
    // Points are fractions of the viewport: in one 640 wide starting at 0, offset 0.25 plus point
    // 0.5 lands at pixel 480. This fits the pixel units set by Begin2D.
    const BBox2& r = viewportRect_;
    Gl().Vertex2f(r.min.x + (r.max.x - r.min.x) * (o.x + p.x),
                  r.min.y + (r.max.y - r.min.y) * (o.y + p.y));
}

void GLRenderer::Draw2D(GLenum mode, int n, const Vertex2* points, const Vertex4& rgba,
                        const Vertex2& offset) {
    if (n <= 0 || points == nullptr)
        return;
    // One colour holds for the whole shape, so it is set once before Begin.
    Gl().Color4f(rgba.x, rgba.y, rgba.z, rgba.w);
    Gl().Begin(mode);
    for (int i = 0; i < n; ++i)
        Vertex2D(points[i], offset);
    Gl().End();
}

void GLRenderer::DrawLines2D(int n, const Vertex2* points, const Vertex4& rgba,
                             const Vertex2& offset) {
    Draw2D(GL_LINES, n, points, rgba, offset);
}

void GLRenderer::DrawLineStrip2D(int n, const Vertex2* points, const Vertex4& rgba,
                                 const Vertex2& offset) {
    Draw2D(GL_LINE_STRIP, n, points, rgba, offset);
}

void GLRenderer::DrawPolygon2D(int n, const Vertex2* points, const Vertex4& rgba,
                               const Vertex2& offset) {
    // GL_POLYGON is only defined for convex outlines.
    Draw2D(GL_POLYGON, n, points, rgba, offset);
}

void GLRenderer::DrawPoints2D(int n, const Vertex2* points, const Vertex4& rgba,
                              const Vertex2& offset) {
    Draw2D(GL_POINTS, n, points, rgba, offset);
}

void GLRenderer::DrawTexturedPolygon2D(int n, const Vertex2* points, const Vertex2* texCoords,
                                       const Vertex4& rgba, const Vertex2& offset) {
    if (n <= 0 || points == nullptr || texCoords == nullptr)
        return;
    Gl().Color4f(rgba.x, rgba.y, rgba.z, rgba.w);
    Gl().Begin(GL_POLYGON);
    for (int i = 0; i < n; ++i) {
        SendTexCoord(texCoords[i]);
        Vertex2D(points[i], offset);
    }
    Gl().End();
}

// Copies a rectangle of the frame into a new 32-bit image owned by the caller; width and height
// both 0 stand for the whole viewport. An empty rectangle gives null.
std::unique_ptr<Image> GLRenderer::ReadPixels(int x, int y, int w, int h) {
    if (w == 0 && h == 0) {
        x = static_cast<int>(viewportRect_.min.x);
        y = static_cast<int>(viewportRect_.min.y);
        w = static_cast<int>(viewportRect_.max.x - viewportRect_.min.x);
        h = static_cast<int>(viewportRect_.max.y - viewportRect_.min.y);
    }
    if (w <= 0 || h <= 0)
        return nullptr;
    auto image = std::make_unique<Image>(w, h, 32, 0);
    // The pack setting applies to reading back and is separate from the unpack setting made in the
    // constructor.
    Gl().PixelStorei(GL_PACK_ALIGNMENT, 1);
    Gl().ReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image->Pixels().Data());
    // GL delivers the bottom row first, so the image is turned over.
    image->FlipVertical();
    return image;
}

// --- Textures --------------------------------------------------------------------------------

void GLRenderer::BindTexture(int id) {
    // boundTexture_ mirrors GL and saves repeated binds; code that binds past this method must
    // correct it, as EndUpload does.
    if (id == boundTexture_)
        return;
    // An id of 0 or below means no texture: texturing is switched off as a whole, and on again
    // with the next real id.
    if (id > 0) {
        if (boundTexture_ <= 0)
            Gl().Enable(GL_TEXTURE_2D);
        Gl().BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(id));
    } else {
        Gl().Disable(GL_TEXTURE_2D);
        Gl().BindTexture(GL_TEXTURE_2D, 0);
    }
    boundTexture_ = id;
}

void GLRenderer::DeleteTexture(int id) {
    const auto name = static_cast<GLuint>(id);
    Gl().DeleteTextures(1, &name);
    // Ends with texturing off, whichever texture was bound, so boundTexture_ can't go on naming a
    // deleted one.
    BindTexture(0);
}

// GL hands out one recorded error per call, so it is asked until none is left. The limit of 64
// ends the loop even if errors keep coming.
void GLRenderer::DrainErrors() {
    // An error left by an earlier call would be taken for the upload's own.
    for (int i = 0; i < 64 && Gl().GetError() != GL_NO_ERROR; ++i) {
    }
}

// Takes a code read earlier, because the cleanup between upload and throw makes further GL calls.
void GLRenderer::ThrowIfUploadFailed(GLenum code) {
    if (code == GL_NO_ERROR)
        return;
    char text[64];
    std::snprintf(text, sizeof text, "Unable to load texture: 0x%X", static_cast<unsigned>(code));
    throw ZelError(text);
}

// The loaders bind past BindTexture, so boundTexture_ may still be 0. Storing id first keeps
// BindTexture(0) from returning early and leaving the texture bound.
void GLRenderer::EndUpload(int id) {
    boundTexture_ = id;
    BindTexture(0);
}

void GLRenderer::SetTextureFilters(bool mipmapped) {
    const bool linear = Prefs().Flag(kPrefLinear);
    Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    // The minifying filter has to suit the levels present: GL's default expects mipmaps, and a
    // texture with a single level would then count as incomplete.
    GLint minify = linear ? GL_LINEAR : GL_NEAREST;
    if (mipmapped)
        minify = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
    Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minify);
}

// Makes a new name and fills it through LoadTexture; the texture is not bound afterwards, so
// callers bind it before drawing.
int GLRenderer::CreateTexture(const Image& image, bool mipmap) {
    GLuint id = 0;
    Gl().GenTextures(1, &id);
    LoadTexture(image, static_cast<int>(id), mipmap);
    return static_cast<int>(id);
}

void GLRenderer::LoadTexture(const Image& image, int id, bool mipmap) {
    DrainErrors();
    Gl().BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(id));
    Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Mipmaps need both the caller's wish and the preference; filter and upload must follow the
    // same decision.
    const bool mipmapped = mipmap && Prefs().Flag(kPrefMipMap);
    SetTextureFilters(mipmapped);
    // Converting to 32 bits first lets one upload format serve any source depth.
    const std::unique_ptr<Image> rgba = image.ConvertTo32();
    if (mipmapped) {
        Gl().Build2DMipmaps(GL_TEXTURE_2D, 4, rgba->Width(), rgba->Height(), GL_RGBA,
                            GL_UNSIGNED_BYTE, rgba->Pixels().Data());
    } else {
        Gl().TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, rgba->Width(), rgba->Height(), 0, GL_RGBA,
                        GL_UNSIGNED_BYTE, rgba->Pixels().Data());
    }
    // The error is read before EndUpload makes more calls, and thrown only after it, so a failed
    // upload still leaves no texture bound.
    const GLenum code = Gl().GetError();
    EndUpload(id);
    ThrowIfUploadFailed(code);
}

int GLRenderer::CreateRawTexture(const RawImage& image, bool mipmap) {
    GLuint id = 0;
    Gl().GenTextures(1, &id);
    LoadRawTexture(image, static_cast<int>(id), mipmap);
    return static_cast<int>(id);
}

void GLRenderer::LoadRawTexture(const RawImage& image, int id, bool mipmap) {
    // The converter is chosen before any GL call, so an unknown depth throws with the binding
    // unchanged.
    RawImage* (*convert)(const RawImage&) = nullptr;
    switch (image.bits) {
        case 8:
            convert = RawImageTo32From8;
            break;
        case 16:
            convert = RawImageTo32From16;
            break;
        case 24:
            convert = RawImageTo32From24;
            break;
        case 32:
            convert = RawImageTo32From32;
            break;
        default:
            throw ZelError("Unknown bit depth in tga file.");
    }
    Gl().BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(id));
    Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    const bool mipmapped = mipmap && Prefs().Flag(kPrefMipMap);
    SetTextureFilters(mipmapped);
    // The converter returns an owned pointer, which FreeRawImage releases on any way out.
    std::unique_ptr<RawImage, void (*)(RawImage*)> rgba(convert(image), FreeRawImage);
    // A null result skips the upload, but EndUpload still runs to undo the binding.
    if (rgba) {
        if (mipmapped) {
            Gl().Build2DMipmaps(GL_TEXTURE_2D, 4, rgba->width, rgba->height, GL_RGBA,
                                GL_UNSIGNED_BYTE, rgba->pixels.data());
        } else {
            Gl().TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, rgba->width, rgba->height, 0, GL_RGBA,
                            GL_UNSIGNED_BYTE, rgba->pixels.data());
        }
    }
    EndUpload(id);
}

int GLRenderer::CreateAlphaTexture(const Image& image) {
    GLuint id = 0;
    Gl().GenTextures(1, &id);
    LoadAlphaTexture(image, static_cast<int>(id));
    return static_cast<int>(id);
}

void GLRenderer::LoadAlphaTexture(const Image& image, int id) {
    Gl().BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(id));
    // Clamping keeps the linear filter from blending in pixels of the opposite edge, as repeating
    // would.
    Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Smooth filtering is fixed here and doesn't depend on the linear preference.
    Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // One byte per pixel is read; every depth holds at least that many.
    Gl().TexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, image.Width(), image.Height(), 0, GL_ALPHA,
                    GL_UNSIGNED_BYTE, image.Pixels().Data());
    EndUpload(id);
}

int GLRenderer::CreateRGBTexture(const Image& image) {
    GLuint id = 0;
    Gl().GenTextures(1, &id);
    LoadRGBTexture(image, static_cast<int>(id));
    return static_cast<int>(id);
}

void GLRenderer::LoadRGBTexture(const Image& image, int id) {
    DrainErrors();
    Gl().BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(id));
    Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Only one level is uploaded, so the filters must not ask for mipmaps.
    SetTextureFilters(false);
    if (image.Bits() == 24) {
        // Three bytes per pixel with no row padding, which relies on the unpack alignment of 1.
        Gl().TexImage2D(GL_TEXTURE_2D, 0, 3, image.Width(), image.Height(), 0, GL_RGB,
                        GL_UNSIGNED_BYTE, image.Pixels().Data());
    } else {
        // Another depth would be read past its pixels as RGB: upload its 32-bit copy instead.
        const std::unique_ptr<Image> rgba = image.ConvertTo32();
        // The source has four bytes per pixel, but the internal format of 3 components drops the
        // alpha.
        Gl().TexImage2D(GL_TEXTURE_2D, 0, 3, rgba->Width(), rgba->Height(), 0, GL_RGBA,
                        GL_UNSIGNED_BYTE, rgba->Pixels().Data());
    }
    // Same order as in LoadTexture: read the error, undo the binding, then throw.
    const GLenum code = Gl().GetError();
    EndUpload(id);
    ThrowIfUploadFailed(code);
}
