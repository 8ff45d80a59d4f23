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

class BBox2;
class Game;
class Image;
class Matrix;
class Matrix4;
class Plane4;
class RawImage;
class Vertex2;
class Vertex3;
class Vertex4;
struct Attenuation;

class Renderer {
public:
    explicit Renderer(Game* game) : game_(game) {}
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // 0
    virtual ~Renderer() = default;

    // 1: viewport, scissor, viewport rectangle and frustum window from fractions of the window.
    virtual void SetViewport(const BBox2& fractions) = 0;
    // 2: a height of 0 counts as 1; full-window viewport, identity modelview.
    virtual void Resize(int width, int height) = 0;
    // 3: window width and height in pixels.
    virtual Vertex2 GetWindowSize() const = 0;
    // 4
    virtual void SetColor(const Vertex3& rgb) = 0;
    // 5
    virtual void DrawTriangleFlat(const Vertex3* a, const Vertex3* b, const Vertex3* c,
                                  const Vertex3& normal) = 0;
    // 6: writes the depth buffer only.
    virtual void DrawTriangleDepthOnly(const Vertex3* a, const Vertex3* b, const Vertex3* c) = 0;
    // 7
    virtual void DrawTriangle(const Vertex3* a, const Vertex3* b, const Vertex3* c) = 0;
    // 8: colours clamped to 0..1.
    virtual void DrawTriangleColored(const Vertex3* a, const Vertex3* b, const Vertex3* c,
                                     const Vertex3* ca, const Vertex3* cb, const Vertex3* cc) = 0;
    // 9
    virtual void DrawTriangleTexturedFlat(const Vertex3* a, const Vertex3* b, const Vertex3* c,
                                          const Vertex2* ta, const Vertex2* tb, const Vertex2* tc,
                                          const Vertex3& normal) = 0;
    // 10
    virtual void DrawTriangleTexturedColored(const Vertex3* a, const Vertex3* b, const Vertex3* c,
                                             const Vertex2* ta, const Vertex2* tb,
                                             const Vertex2* tc, const Vertex3* ca,
                                             const Vertex3* cb, const Vertex3* cc) = 0;
    // 11
    virtual void DrawTriangleTextured(const Vertex3* a, const Vertex3* b, const Vertex3* c,
                                      const Vertex2* ta, const Vertex2* tb, const Vertex2* tc) = 0;
    // 12: homogeneous corners.
    virtual void DrawTriangle4Colored(const Vertex4* a, const Vertex4* b, const Vertex4* c,
                                      const Vertex3* ca, const Vertex3* cb, const Vertex3* cc) = 0;
    // 13: projective texture coordinates (s, t, q).
    virtual void DrawTriangle4TexturedColored(const Vertex4* a, const Vertex4* b, const Vertex4* c,
                                              const Vertex3* stqA, const Vertex3* stqB,
                                              const Vertex3* stqC, const Vertex3* ca,
                                              const Vertex3* cb, const Vertex3* cc) = 0;
    // 14: fewer than 3 vertices draw nothing.
    virtual void DrawPolygon4DepthOnly(int n, const Vertex4* vertices) = 0;
    // 15
    virtual void DrawPolygon4Colored(int n, const Vertex4* vertices, const Vertex3* colours) = 0;
    // 16
    virtual void DrawPolygon4TexturedColored(int n, const Vertex4* vertices, const Vertex3* stq,
                                             const Vertex3* colours) = 0;
    // 17: 1-bit rows, bottom row first, most significant bit leftmost, rows padded to 32 bits.
    virtual void DrawBitmap(float x, float y, int width, int height, const Vertex4& rgba,
                            const uint8_t* bits) = 0;
    // 18
    virtual void DrawLines2D(int n, const Vertex2* points, const Vertex4& rgba,
                             const Vertex2& offset) = 0;
    // 19
    virtual void DrawLineStrip2D(int n, const Vertex2* points, const Vertex4& rgba,
                                 const Vertex2& offset) = 0;
    // 20
    virtual void DrawPolygon2D(int n, const Vertex2* points, const Vertex4& rgba,
                               const Vertex2& offset) = 0;
    // 21
    virtual void DrawPoints2D(int n, const Vertex2* points, const Vertex4& rgba,
                              const Vertex2& offset) = 0;
    // 22
    virtual void DrawTexturedPolygon2D(int n, const Vertex2* points, const Vertex2* texCoords,
                                       const Vertex4& rgba, const Vertex2& offset) = 0;
    // 23: w = h = 0 reads the whole viewport rectangle; row 0 of the image is the top.
    virtual std::unique_ptr<Image> ReadPixels(int x, int y, int w, int h) = 0;
    // 24: the camera's placement; the view becomes its rigid inverse.
    virtual void SetCamera(const Matrix& placement) = 0;
    // 25: orthographic pixel projection over the whole window; depth test and culling off.
    virtual void Begin2D() = 0;
    // 26
    virtual void SetFocal(float focal) = 0;
    // 27
    virtual void SetNearFar(float nearDistance, float farDistance) = 0;
    // 28: projection times the current matrix-stack entry.
    virtual Matrix4 GetTransform() const = 0;
    // 29: in pixels.
    virtual BBox2 GetViewportRect() const = 0;
    // 30
    virtual BBox2 GetFrustumRect() const = 0;
    // 31: part of the viewport rectangle in -1..1.
    virtual void SetSubViewport(const BBox2& part) = 0;
    // 32: index 0..5; returns the plane stored before. Other indices are ignored.
    virtual Plane4 SetClipPlane(int index, const Plane4& plane) = 0;
    // 33
    virtual void ClearClipPlane(int index) = 0;
    // 34: 0 opaque, 1 alpha blending, 2 modulate.
    virtual void SetBlendMode(int mode) = 0;
    // 35: kind 1 point, 2 spot, 3 directional; the GL light index, or -1 once 8 are in use.
    virtual int AddLight(int kind) = 0;
    // 36
    virtual void SetAmbient(const Vertex3& colour) = 0;
    // 37
    virtual void SetLightPosition(int index, const Vertex3& position) = 0;
    // 38
    virtual void SetLightDirection(int index, const Vertex3& direction) = 0;
    // 39
    virtual void SetLightColor(int index, const Vertex3& colour) = 0;
    // 40
    virtual void SetLightRange(int index, const Attenuation& range) = 0;
    // 41
    virtual void SetLightSpotAngle(int index, float inner, float outer) = 0;
    // 42: a new texture id.
    virtual int CreateTexture(const Image& image, bool mipmap) = 0;
    // 43
    virtual void LoadTexture(const Image& image, int id, bool mipmap) = 0;
    // 44
    virtual int CreateRawTexture(const RawImage& image, bool mipmap) = 0;
    // 45
    virtual void LoadRawTexture(const RawImage& image, int id, bool mipmap) = 0;
    // 46: 8-bit image as alpha.
    virtual int CreateAlphaTexture(const Image& image) = 0;
    // 47
    virtual void LoadAlphaTexture(const Image& image, int id) = 0;
    // 48: 24-bit image (lightmaps).
    virtual int CreateRGBTexture(const Image& image) = 0;
    // 49
    virtual void LoadRGBTexture(const Image& image, int id) = 0;
    // 50: id <= 0 turns texturing off.
    virtual void BindTexture(int id) = 0;
    // 51
    virtual void DeleteTexture(int id) = 0;
    // 52: clears colour and depth inside the viewport rectangle.
    virtual void Clear() = 0;
    // 53
    virtual void ClearDepth() = 0;
    // 54
    virtual void SwapBuffers() = 0;
    // 55
    virtual void Flush() = 0;
    // 56: a display list id, 0 for none.
    virtual int BeginList() = 0;
    // 57
    virtual void EndList() = 0;
    // 58
    virtual void CallList(int id) = 0;
    // 59
    virtual void DeleteList(int id) = 0;
    // 60
    virtual void SpareHook1() {}
    // 61
    virtual void SpareHook2() {}
    // 62: the software stack holds 8 entries.
    virtual void PushMatrix() = 0;
    // 63
    virtual void PopMatrix() = 0;
    // 64: current entry times the rigid inverse of m.
    virtual void MultMatrix(const Matrix& m) = 0;
    // 65
    virtual void SetFog(bool on) = 0;
    // 66
    virtual bool IsFogOn() const = 0;

    // The game-clock time of the frame being drawn.
    int32_t GetFrameTime() const { return frameTime_; }
    void SetFrameTime(int32_t time) { frameTime_ = time; }

    Game* GetGame() const { return game_; }
    // True when geometry arrives already transformed (the SoftwareXForm preference).
    bool UsesSoftwareTransform() const;

private:
    Game* game_;
    int32_t frameTime_ = 0;
};
