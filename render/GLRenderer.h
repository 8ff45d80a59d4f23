#pragma once
// The Renderer on OpenGL 1.1 (a compatibility context current on the game thread). Beside the
// GL state it keeps a software copy of the projection and of an 8-deep matrix stack, so that
// the render buffer can transform and clip vertices itself under SoftwareXForm.
//
// Triangles that arrive one after another under the same state and of the same vertex layout
// are collected into client vertex arrays and drawn with one glDrawArrays. Every other GL call
// goes through Gl(), which draws the waiting triangles first, so the order of drawing and state
// is that of the calls; SwapBuffers draws them at the end of the frame.
#include <array>
#include <cstdint>
#include <memory>

#include "core/BBox2.h"
#include "core/Matrix4.h"
#include "core/Plane4.h"
#include "platform/Window.h"
#include "render/GLApi.h"
#include "render/Renderer.h"

class Preferences;

class GLRenderer : public Renderer {
public:
    static constexpr int kMaxLights = 8;
    static constexpr int kStackDepth = 8;
    static constexpr int kClipPlanes = 6;

    // Takes the context current on this thread and sets the initial GL state. The game may be
    // null (tools and tests): the preferences are then those of a missing file.
    GLRenderer(RenderHost* host, std::unique_ptr<platform::GLContext> context, GLApi& gl);
    ~GLRenderer() override;

    void SetViewport(const BBox2& fractions) override;
    void Resize(int width, int height) override;
    Vertex2 GetWindowSize() const override;
    void SetColor(const Vertex3& rgb) override;
    void DrawTriangleFlat(const Vertex3* a, const Vertex3* b, const Vertex3* c,
                          const Vertex3& normal) override;
    void DrawTriangleDepthOnly(const Vertex3* a, const Vertex3* b, const Vertex3* c) override;
    void DrawTriangle(const Vertex3* a, const Vertex3* b, const Vertex3* c) override;
    void DrawTriangleColored(const Vertex3* a, const Vertex3* b, const Vertex3* c,
                             const Vertex3* ca, const Vertex3* cb, const Vertex3* cc) override;
    void DrawTriangleTexturedFlat(const Vertex3* a, const Vertex3* b, const Vertex3* c,
                                  const Vertex2* ta, const Vertex2* tb, const Vertex2* tc,
                                  const Vertex3& normal) override;
    void DrawTriangleTexturedColored(const Vertex3* a, const Vertex3* b, const Vertex3* c,
                                     const Vertex2* ta, const Vertex2* tb, const Vertex2* tc,
                                     const Vertex3* ca, const Vertex3* cb,
                                     const Vertex3* cc) override;
    void DrawTriangleTextured(const Vertex3* a, const Vertex3* b, const Vertex3* c,
                              const Vertex2* ta, const Vertex2* tb, const Vertex2* tc) override;
    void DrawTriangle4Colored(const Vertex4* a, const Vertex4* b, const Vertex4* c,
                              const Vertex3* ca, const Vertex3* cb, const Vertex3* cc) override;
    void DrawTriangle4TexturedColored(const Vertex4* a, const Vertex4* b, const Vertex4* c,
                                      const Vertex3* stqA, const Vertex3* stqB, const Vertex3* stqC,
                                      const Vertex3* ca, const Vertex3* cb,
                                      const Vertex3* cc) override;
    void DrawPolygon4DepthOnly(int n, const Vertex4* vertices) override;
    void DrawPolygon4Colored(int n, const Vertex4* vertices, const Vertex3* colours) override;
    void DrawPolygon4TexturedColored(int n, const Vertex4* vertices, const Vertex3* stq,
                                     const Vertex3* colours) override;
    void DrawBitmap(float x, float y, int width, int height, const Vertex4& rgba,
                    const uint8_t* bits) override;
    void DrawLines2D(int n, const Vertex2* points, const Vertex4& rgba,
                     const Vertex2& offset) override;
    void DrawLineStrip2D(int n, const Vertex2* points, const Vertex4& rgba,
                         const Vertex2& offset) override;
    void DrawPolygon2D(int n, const Vertex2* points, const Vertex4& rgba,
                       const Vertex2& offset) override;
    void DrawPoints2D(int n, const Vertex2* points, const Vertex4& rgba,
                      const Vertex2& offset) override;
    void DrawTexturedPolygon2D(int n, const Vertex2* points, const Vertex2* texCoords,
                               const Vertex4& rgba, const Vertex2& offset) override;
    std::unique_ptr<Image> ReadPixels(int x, int y, int w, int h) override;
    void SetCamera(const Matrix& placement) override;
    void Begin2D() override;
    void SetFocal(float focal) override;
    void SetNearFar(float nearDistance, float farDistance) override;
    Matrix4 GetTransform() const override;
    BBox2 GetViewportRect() const override { return viewportRect_; }
    BBox2 GetFrustumRect() const override { return frustumWindow_; }
    void SetSubViewport(const BBox2& part) override;
    Plane4 SetClipPlane(int index, const Plane4& plane) override;
    void ClearClipPlane(int index) override;
    void SetBlendMode(int mode) override;
    int AddLight(int kind) override;
    void SetAmbient(const Vertex3& colour) override;
    void SetLightPosition(int index, const Vertex3& position) override;
    void SetLightDirection(int index, const Vertex3& direction) override;
    void SetLightColor(int index, const Vertex3& colour) override;
    void SetLightRange(int index, const Attenuation& range) override;
    void SetLightSpotAngle(int index, float inner, float outer) override;
    int CreateTexture(const Image& image, bool mipmap) override;
    void LoadTexture(const Image& image, int id, bool mipmap) override;
    int CreateRawTexture(const RawImage& image, bool mipmap) override;
    void LoadRawTexture(const RawImage& image, int id, bool mipmap) override;
    int CreateAlphaTexture(const Image& image) override;
    void LoadAlphaTexture(const Image& image, int id) override;
    int CreateRGBTexture(const Image& image) override;
    void LoadRGBTexture(const Image& image, int id) override;
    void BindTexture(int id) override;
    void DeleteTexture(int id) override;
    void Clear() override;
    void ClearDepth() override;
    void SwapBuffers() override;
    void Flush() override;
    int BeginList() override;
    void EndList() override;
    void CallList(int id) override;
    void DeleteList(int id) override;
    void PushMatrix() override;
    void PopMatrix() override;
    void MultMatrix(const Matrix& m) override;
    void SetFog(bool on) override;
    bool IsFogOn() const override { return fog_; }

    // State for tests and the render buffer.
    int GetStackIndex() const { return top_; }
    const Matrix4& GetProjection() const { return projection_; }
    int GetBoundTexture() const { return boundTexture_; }
    int GetBlendMode() const { return blendMode_; }
    float GetFocal() const { return focal_; }
    // Vertices collected and not yet drawn.
    int GetBatchedVertices() const { return batchVertices_; }

private:
    // What a batched vertex carries besides its position of three or four coordinates.
    enum class Layout : uint8_t {
        kNone,
        kPlain,              // position
        kColoured,           // position, colour
        kTextured,           // position, texture coordinate s t
        kTexturedColoured,   // position, s t, colour
        kColoured4,          // homogeneous position, colour
        kTexturedColoured4,  // homogeneous position, s t q, colour
    };
    static constexpr int kBatchLimit = 3 * 4096;

    // The floats of one vertex attribute of the batch, allocated once for kBatchLimit vertices
    // (the limit keeps every write inside) and written without a check per value.
    class BatchArray {
    public:
        explicit BatchArray(int valuesPerVertex)
            : values_(std::make_unique_for_overwrite<GLfloat[]>(
                  static_cast<size_t>(valuesPerVertex) * kBatchLimit)) {}
        void Put(GLfloat a, GLfloat b) {
            GLfloat* out = &values_[size_];
            out[0] = a;
            out[1] = b;
            size_ += 2;
        }
        void Put(GLfloat a, GLfloat b, GLfloat c) {
            GLfloat* out = &values_[size_];
            out[0] = a;
            out[1] = b;
            out[2] = c;
            size_ += 3;
        }
        void Put(GLfloat a, GLfloat b, GLfloat c, GLfloat d) {
            GLfloat* out = &values_[size_];
            out[0] = a;
            out[1] = b;
            out[2] = c;
            out[3] = d;
            size_ += 4;
        }
        const GLfloat* Data() const { return values_.get(); }
        // The last n values written.
        const GLfloat* Last(size_t n) const { return &values_[size_ - n]; }
        void Clear() { size_ = 0; }

    private:
        std::unique_ptr<GLfloat[]> values_;
        size_t size_ = 0;
    };

    // The GL, after drawing the waiting triangles: every call but the batch's own goes here.
    GLApi& Gl() {
        if (batchVertices_ != 0)
            FlushBatch();
        return gl_;
    }
    void FlushBatch();
    // Readies the batch for three vertices of the layout, drawing what waits in another.
    void BatchTriangle(Layout layout);
    void BatchPosition(const Vertex3& v);
    void BatchPosition(const Vertex4& v);
    void BatchColour(const Vertex3& colour);
    void BatchTexCoord(const Vertex2& st);
    void BatchTexCoord(const Vertex3& stq);
    void SetClientArray(GLenum array, bool on, bool& state);

    const Preferences& Prefs() const;
    bool SoftwareTransform() const;
    bool ValidLight(int index) const { return index >= 0 && index < kMaxLights; }
    // The projection can be computed: positive focal, near distance, viewport and aspect.
    bool ProjectionDefined() const;
    void UpdateProjection();
    void LoadGLFrustum(float left, float right, float bottom, float top);
    // Multiplies the GL modelview by the rigid inverse of a placement.
    void MultGLRigidInverse(const Matrix& placement);
    void Vertex2D(const Vertex2& point, const Vertex2& offset);
    void Draw2D(GLenum mode, int n, const Vertex2* points, const Vertex4& rgba,
                const Vertex2& offset);
    // One immediate-mode vertex attribute; colours are clamped to 0..1.
    void SendColour(const Vertex3& colour);
    void SendTexCoord(const Vertex2& st);
    void SendTexCoord(const Vertex3& stq);
    void SendVertex(const Vertex3& v);
    void SendVertex(const Vertex4& v);
    void BeginPolygon4(int n);
    void SetTextureFilters(bool mipmapped);
    void DrainErrors();
    static void ThrowIfUploadFailed(GLenum code);
    // Every upload ends with texturing off and no texture bound.
    void EndUpload(int id);

    GLApi& gl_;
    std::unique_ptr<platform::GLContext> context_;
    int lightCount_ = 0;
    std::array<int, kMaxLights> lightKinds_{};
    int boundTexture_ = -1;
    int openList_ = 0;
    int blendMode_ = 0;
    BBox2 frustumWindow_;
    BBox2 viewportRect_;
    float focal_ = 27.0f;
    float near_ = 1.5f;
    float far_ = 40000.0f;
    int width_ = 0;
    int height_ = 0;
    std::array<Plane4, kClipPlanes> clipPlanes_;
    std::array<Matrix4, kStackDepth> stack_{};
    int top_ = 0;
    Matrix4 projection_;
    bool fog_ = false;

    Layout batchLayout_ = Layout::kNone;
    int batchVertices_ = 0;
    BatchArray batchPositions_{4};  // three or four values a vertex
    BatchArray batchColours_{3};
    BatchArray batchTexCoords_{3};  // two or three values a vertex
    bool vertexArrayOn_ = false;
    bool colourArrayOn_ = false;
    bool texCoordArrayOn_ = false;
};
