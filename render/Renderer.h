#pragma once
// The one drawing interface of the game program. Drawables, rooms, lights, textures, the render
// buffer, the HUD, the mouse pointer, the view camera and the held weapon all draw through it;
// GLRenderer is its OpenGL implementation. Every operation runs on the game thread.
//
// Conventions: triangle operations take one pointer per corner; polygon operations take a count
// and contiguous arrays; 2D operations take points in fractions 0..1 of the viewport rectangle
// with y up, a colour (red, green, blue, alpha) and an offset added to every point. Texture
// coordinates of the homogeneous forms are (s, t, q) triples held in a Vertex3.
#include <cstdint>
#include <memory>
#include <vector>

class BBox2;
class RenderHost;
class Image;
struct LoadCounts;
class Matrix;
class Matrix4;
class Plane4;
class Preferences;
class RawImage;
class Texture;
class Vertex2;
class Vertex3;
class Vertex4;
struct Attenuation;

class Renderer {
public:
    explicit Renderer(RenderHost* host);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    virtual ~Renderer();

    // Viewport, scissor, viewport rectangle and frustum window from fractions of the window.
    virtual void SetViewport(const BBox2& fractions) = 0;
    // A height of 0 counts as 1; full-window viewport, identity modelview.
    virtual void Resize(int width, int height) = 0;
    // Window width and height in pixels.
    virtual Vertex2 GetWindowSize() const = 0;
    virtual void SetColor(const Vertex3& rgb) = 0;
    virtual void DrawTriangleFlat(const Vertex3* a, const Vertex3* b, const Vertex3* c,
                                  const Vertex3& normal) = 0;
    // Writes the depth buffer only.
    virtual void DrawTriangleDepthOnly(const Vertex3* a, const Vertex3* b, const Vertex3* c) = 0;
    virtual void DrawTriangle(const Vertex3* a, const Vertex3* b, const Vertex3* c) = 0;
    // Colours clamped to 0..1.
    virtual void DrawTriangleColored(const Vertex3* a, const Vertex3* b, const Vertex3* c,
                                     const Vertex3* ca, const Vertex3* cb, const Vertex3* cc) = 0;
    virtual void DrawTriangleTexturedFlat(const Vertex3* a, const Vertex3* b, const Vertex3* c,
                                          const Vertex2* ta, const Vertex2* tb, const Vertex2* tc,
                                          const Vertex3& normal) = 0;
    virtual void DrawTriangleTexturedColored(const Vertex3* a, const Vertex3* b, const Vertex3* c,
                                             const Vertex2* ta, const Vertex2* tb,
                                             const Vertex2* tc, const Vertex3* ca,
                                             const Vertex3* cb, const Vertex3* cc) = 0;
    virtual void DrawTriangleTextured(const Vertex3* a, const Vertex3* b, const Vertex3* c,
                                      const Vertex2* ta, const Vertex2* tb, const Vertex2* tc) = 0;
    // Homogeneous corners.
    virtual void DrawTriangle4Colored(const Vertex4* a, const Vertex4* b, const Vertex4* c,
                                      const Vertex3* ca, const Vertex3* cb, const Vertex3* cc) = 0;
    // Projective texture coordinates (s, t, q).
    virtual void DrawTriangle4TexturedColored(const Vertex4* a, const Vertex4* b, const Vertex4* c,
                                              const Vertex3* stqA, const Vertex3* stqB,
                                              const Vertex3* stqC, const Vertex3* ca,
                                              const Vertex3* cb, const Vertex3* cc) = 0;
    // Fewer than 3 vertices draw nothing.
    virtual void DrawPolygon4DepthOnly(int n, const Vertex4* vertices) = 0;
    virtual void DrawPolygon4Colored(int n, const Vertex4* vertices, const Vertex3* colours) = 0;
    virtual void DrawPolygon4TexturedColored(int n, const Vertex4* vertices, const Vertex3* stq,
                                             const Vertex3* colours) = 0;
    // 1-bit rows, bottom row first, most significant bit leftmost, rows padded to 32 bits.
    virtual void DrawBitmap(float x, float y, int width, int height, const Vertex4& rgba,
                            const uint8_t* bits) = 0;
    virtual void DrawLines2D(int n, const Vertex2* points, const Vertex4& rgba,
                             const Vertex2& offset) = 0;
    virtual void DrawLineStrip2D(int n, const Vertex2* points, const Vertex4& rgba,
                                 const Vertex2& offset) = 0;
    virtual void DrawPolygon2D(int n, const Vertex2* points, const Vertex4& rgba,
                               const Vertex2& offset) = 0;
    virtual void DrawPoints2D(int n, const Vertex2* points, const Vertex4& rgba,
                              const Vertex2& offset) = 0;
    virtual void DrawTexturedPolygon2D(int n, const Vertex2* points, const Vertex2* texCoords,
                                       const Vertex4& rgba, const Vertex2& offset) = 0;
    // w = h = 0 reads the whole viewport rectangle; row 0 of the image is the top.
    virtual std::unique_ptr<Image> ReadPixels(int x, int y, int w, int h) = 0;
    // The camera's placement; the view becomes its rigid inverse.
    virtual void SetCamera(const Matrix& placement) = 0;
    // Orthographic pixel projection over the whole window; depth test and culling off.
    virtual void Begin2D() = 0;
    virtual void SetFocal(float focal) = 0;
    virtual void SetNearFar(float nearDistance, float farDistance) = 0;
    // Projection times the current matrix-stack entry.
    virtual Matrix4 GetTransform() const = 0;
    // The viewport rectangle in pixels.
    virtual BBox2 GetViewportRect() const = 0;
    virtual BBox2 GetFrustumRect() const = 0;
    // Part of the viewport rectangle in -1..1.
    virtual void SetSubViewport(const BBox2& part) = 0;
    // Index 0..5; returns the plane stored before. Other indices are ignored.
    virtual Plane4 SetClipPlane(int index, const Plane4& plane) = 0;
    virtual void ClearClipPlane(int index) = 0;
    // 0 opaque, 1 alpha blending, 2 modulate.
    virtual void SetBlendMode(int mode) = 0;
    // Kind 1 point, 2 spot, 3 directional; the GL light index, or -1 once 8 are in use.
    virtual int AddLight(int kind) = 0;
    virtual void SetAmbient(const Vertex3& colour) = 0;
    virtual void SetLightPosition(int index, const Vertex3& position) = 0;
    virtual void SetLightDirection(int index, const Vertex3& direction) = 0;
    virtual void SetLightColor(int index, const Vertex3& colour) = 0;
    virtual void SetLightRange(int index, const Attenuation& range) = 0;
    virtual void SetLightSpotAngle(int index, float inner, float outer) = 0;
    // A new texture id.
    virtual int CreateTexture(const Image& image, bool mipmap) = 0;
    virtual void LoadTexture(const Image& image, int id, bool mipmap) = 0;
    virtual int CreateRawTexture(const RawImage& image, bool mipmap) = 0;
    virtual void LoadRawTexture(const RawImage& image, int id, bool mipmap) = 0;
    // 8-bit image as alpha.
    virtual int CreateAlphaTexture(const Image& image) = 0;
    virtual void LoadAlphaTexture(const Image& image, int id) = 0;
    // 24-bit image (lightmaps).
    virtual int CreateRGBTexture(const Image& image) = 0;
    virtual void LoadRGBTexture(const Image& image, int id) = 0;
    // An id <= 0 turns texturing off.
    virtual void BindTexture(int id) = 0;
    virtual void DeleteTexture(int id) = 0;
    // Clears colour and depth inside the viewport rectangle.
    virtual void Clear() = 0;
    virtual void ClearDepth() = 0;
    virtual void SwapBuffers() = 0;
    virtual void Flush() = 0;
    // A display list id, 0 for none.
    virtual int BeginList() = 0;
    virtual void EndList() = 0;
    virtual void CallList(int id) = 0;
    virtual void DeleteList(int id) = 0;
    // The software stack holds 8 entries.
    virtual void PushMatrix() = 0;
    virtual void PopMatrix() = 0;
    // Current entry times the rigid inverse of m.
    virtual void MultMatrix(const Matrix& m) = 0;
    virtual void SetFog(bool on) = 0;
    virtual bool IsFogOn() const = 0;

    // The game-clock time of the frame being drawn.
    int32_t GetFrameTime() const { return frameTime_; }
    void SetFrameTime(int32_t time) { frameTime_ = time; }

    // The program that runs the renderer, or null (tools and tests).
    RenderHost* GetHost() const { return host_; }
    // True when geometry arrives already transformed (the SoftwareXForm preference).
    bool UsesSoftwareTransform() const;

    // What a renderer without a host (tools and tests) keeps itself: its preferences, which
    // start as those of a missing file, and the counts of what was loaded through it.
    Preferences& OwnPrefs() { return *ownPrefs_; }
    const Preferences& OwnPrefs() const { return *ownPrefs_; }
    // The host's counts of what loading made, or the renderer's own without a host.
    LoadCounts& Counts();
    // Keeps a texture loaded through the renderer until the host goes, or, without a host,
    // until the renderer goes.
    void KeepTexture(Texture* texture);

private:
    RenderHost* host_;
    int32_t frameTime_ = 0;
    std::unique_ptr<Preferences> ownPrefs_;
    std::unique_ptr<LoadCounts> ownCounts_;
    std::vector<std::unique_ptr<Texture>> ownTextures_;
};
