/*
 * Lets world code draw without a window and leaves behind a log that tests can question. Draw,
 * state and upload calls append an entry in the order they arrive, and a draw entry takes its
 * texture from the last bind, so binds must come before the draws they are meant for. The matrices
 * are computed for real, because GetTransform has to give callers usable clip-space results.
 * Uploaded images are copied and kept under the id handed out, so a test can go from a log entry
 * to its pixels.
 */
#pragma once
// A renderer without GL for the world tests: it keeps the software matrix stack and the
// projection as the real one does, hands out texture ids, and records the calls drawing makes.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/BBox2.h"
#include "core/Matrix.h"
#include "core/Matrix4.h"
#include "core/Plane4.h"
#include "core/Vertex2.h"
#include "core/Vertex3.h"
#include "core/Vertex4.h"
#include "render/Image.h"
#include "render/Renderer.h"

// Overrides with empty bodies, such as DrawTriangleFlat or SwapBuffers, leave no trace, so a count
// of zero for them does not show that they were not called. To test for one of them, make it add
// an entry first.
class RecordingRenderer : public Renderer {
public:
    // One logged call. Which fields mean something depends on op; the others keep their defaults.
    struct Call {
        // The method's name, spelled exactly as in the code; Count compares whole strings, so a
        // misspelt name quietly gives 0.
        std::string op;
        int value = 0;  // texture id, clip-plane index, blend mode, light kind...
        BBox2 box;      // sub-viewport
        // Filled by Record alone, with the corners as passed in, before any matrix is applied.
        Vertex3 corners[3];
    };

    explicit RecordingRenderer(Game* game = nullptr) : Renderer(game) {
        // The sides of -1 to 1 agree with GetFrustumRect; change the two together, or callers will
        // clip against another window than they project into.
        projection_.Frustum(-1, 1, -1, 1, 1, 1000);
    }

    // Grows for the life of the renderer; nothing in the class empties it, so a test that looks at
    // one phase must clear it or compare counts.
    std::vector<Call> calls;
    // The copies outlive the caller's images. DeleteTexture and the Load methods do not touch
    // them, so an entry shows the image as it was first created.
    std::map<int, std::unique_ptr<Image>> uploads;  // texture id -> copy of the uploaded image
    // Starts at -1, so the first bind of a real texture id is logged.
    int boundTexture = -1;
    int lightCount = 0;

    int Count(const std::string& op) const {
        int n = 0;
        for (const Call& call : calls)
            n += call.op == op;
        return n;
    }
    // Counts what puts colour on the screen as triangles: depth-only draws and the polygon calls
    // are left out, so a depth pass does not distort the number.
    int TrianglesDrawn() const {
        return Count("DrawTriangle") + Count("DrawTriangleColored") +
               Count("DrawTriangleTexturedColored") + Count("DrawTriangleTextured") +
               Count("DrawTriangle4Colored") + Count("DrawTriangle4TexturedColored");
    }

    void SetViewport(const BBox2&) override {}
    void Resize(int, int) override {}
    Vertex2 GetWindowSize() const override { return {640, 480}; }
    void SetColor(const Vertex3&) override {}
    void DrawTriangleFlat(const Vertex3*, const Vertex3*, const Vertex3*, const Vertex3&) override {
    }
    // Logs 0 and not the bound texture, since a depth pass does not use one.
    void DrawTriangleDepthOnly(const Vertex3* a, const Vertex3* b, const Vertex3* c) override {
        Record("DrawTriangleDepthOnly", 0, a, b, c);
    }
    void DrawTriangle(const Vertex3* a, const Vertex3* b, const Vertex3* c) override {
        Record("DrawTriangle", boundTexture, a, b, c);
    }
    void DrawTriangleColored(const Vertex3* a, const Vertex3* b, const Vertex3* c,
                             const Vertex3* ca, const Vertex3*, const Vertex3*) override {
        Record("DrawTriangleColored", boundTexture, a, b, c);
        // Just the first corner's colour is kept, and the next coloured draw replaces it.
        lastColour = *ca;
    }
    void DrawTriangleTexturedFlat(const Vertex3*, const Vertex3*, const Vertex3*, const Vertex2*,
                                  const Vertex2*, const Vertex2*, const Vertex3&) override {}
    void DrawTriangleTexturedColored(const Vertex3* a, const Vertex3* b, const Vertex3* c,
                                     const Vertex2*, const Vertex2*, const Vertex2*,
                                     const Vertex3* ca, const Vertex3*, const Vertex3*) override {
        Record("DrawTriangleTexturedColored", boundTexture, a, b, c);
        lastColour = *ca;
    }
    void DrawTriangleTextured(const Vertex3* a, const Vertex3* b, const Vertex3* c, const Vertex2*,
                              const Vertex2*, const Vertex2*) override {
        Record("DrawTriangleTextured", boundTexture, a, b, c);
    }
    // The log's corners have three components, so the homogeneous ones are not kept, just the
    // texture.
    void DrawTriangle4Colored(const Vertex4*, const Vertex4*, const Vertex4*, const Vertex3*,
                              const Vertex3*, const Vertex3*) override {
        calls.push_back({"DrawTriangle4Colored", boundTexture, {}, {}});
    }
    void DrawTriangle4TexturedColored(const Vertex4*, const Vertex4*, const Vertex4*,
                                      const Vertex3*, const Vertex3*, const Vertex3*,
                                      const Vertex3*, const Vertex3*, const Vertex3*) override {
        calls.push_back({"DrawTriangle4TexturedColored", boundTexture, {}, {}});
    }
    void DrawPolygon4DepthOnly(int n, const Vertex4*) override {
        // Here the value is the number of corners, not a texture.
        calls.push_back({"DrawPolygon4DepthOnly", n, {}, {}});
    }
    void DrawPolygon4Colored(int, const Vertex4*, const Vertex3*) override {}
    void DrawPolygon4TexturedColored(int, const Vertex4*, const Vertex3*, const Vertex3*) override {
    }
    void DrawBitmap(float, float, int, int, const Vertex4&, const uint8_t*) override {}
    void DrawLines2D(int, const Vertex2*, const Vertex4&, const Vertex2&) override {}
    void DrawLineStrip2D(int, const Vertex2*, const Vertex4&, const Vertex2&) override {}
    void DrawPolygon2D(int, const Vertex2*, const Vertex4&, const Vertex2&) override {}
    void DrawPoints2D(int, const Vertex2*, const Vertex4&, const Vertex2&) override {}
    void DrawTexturedPolygon2D(int, const Vertex2*, const Vertex2*, const Vertex4&,
                               const Vertex2&) override {}
    // Gives null without looking at the arguments, so callers must check the result.
    std::unique_ptr<Image> ReadPixels(int, int, int, int) override { return nullptr; }
    void SetCamera(const Matrix& placement) override {
        // The camera's placement is inverted to lead from world to camera, and it replaces the top
        // matrix instead of multiplying it. Levels below the top stay as they were.
        stack_[top_].FromMatrix(placement.RigidInverse());
    }
    void Begin2D() override {}
    void SetFocal(float) override {}
    void SetNearFar(float, float) override {}
    Matrix4 GetTransform() const override { return projection_ * stack_[top_]; }
    // The same 640 by 480 as GetWindowSize; keep them equal.
    BBox2 GetViewportRect() const override { return BBox2(Vertex2(0, 0), Vertex2(640, 480)); }
    BBox2 GetFrustumRect() const override { return BBox2(Vertex2(-1, -1), Vertex2(1, 1)); }
    void SetSubViewport(const BBox2& part) override {
        calls.push_back({"SetSubViewport", 0, part, {}});
    }
    Plane4 SetClipPlane(int index, const Plane4&) override {
        calls.push_back({"SetClipPlane", index, {}, {}});
        // A default plane comes back whatever was passed in, and the log keeps just the index.
        return Plane4();
    }
    void ClearClipPlane(int index) override { calls.push_back({"ClearClipPlane", index, {}, {}}); }
    void SetBlendMode(int mode) override { calls.push_back({"SetBlendMode", mode, {}, {}}); }
    int AddLight(int kind) override {
        calls.push_back({"AddLight", kind, {}, {}});
        // Hands out 0 to 7, then -1 for each further light. The entry is made before this check,
        // so nine calls log nine entries while lightCount stays at 8.
        return lightCount < 8 ? lightCount++ : -1;
    }
    void SetAmbient(const Vertex3&) override {}
    void SetLightPosition(int, const Vertex3&) override {}
    void SetLightDirection(int, const Vertex3&) override {}
    void SetLightColor(int, const Vertex3&) override {}
    void SetLightRange(int, const Attenuation&) override {}
    void SetLightSpotAngle(int, float, float) override {}
    int CreateTexture(const Image& image, bool) override { return Upload("CreateTexture", image); }
    void LoadTexture(const Image&, int, bool) override {}
    // Raw textures are neither logged nor stored. The 0 returned cannot clash with an id from
    // Upload, which starts at 1.
    int CreateRawTexture(const RawImage&, bool) override { return 0; }
    void LoadRawTexture(const RawImage&, int, bool) override {}
    int CreateAlphaTexture(const Image& image) override {
        return Upload("CreateAlphaTexture", image);
    }
    void LoadAlphaTexture(const Image&, int) override {}
    int CreateRGBTexture(const Image& image) override { return Upload("CreateRGBTexture", image); }
    void LoadRGBTexture(const Image&, int) override {}
    void BindTexture(int id) override {
        // A repeated bind is not logged: binding 3, 3 and 5 gives two entries. The comparison has
        // to come before the assignment below.
        if (id != boundTexture)
            calls.push_back({"BindTexture", id, {}, {}});
        boundTexture = id;
    }
    void DeleteTexture(int) override {}
    void Clear() override {}
    void ClearDepth() override { calls.push_back({"ClearDepth", 0, {}, {}}); }
    void SwapBuffers() override {}
    void Flush() override {}
    int BeginList() override { return 0; }
    void EndList() override {}
    void CallList(int) override {}
    void DeleteList(int) override {}
    // The new level starts as a copy of the current one, so later MultMatrix calls build on it.
    // The log entry is made even when the stack is full.
    void PushMatrix() override {
        calls.push_back({"PushMatrix", 0, {}, {}});
        // The last slot is 7; the check keeps the write to top_ + 1 inside the array.
        if (top_ < 7) {
            stack_[top_ + 1] = stack_[top_];
            ++top_;
        }
    }
    void PopMatrix() override {
        calls.push_back({"PopMatrix", 0, {}, {}});
        // A pop on the lowest level is logged but leaves top_ at 0, so the index never goes
        // negative.
        if (top_ > 0)
            --top_;
    }
    // Takes a placement, as SetCamera does, and inverts it the same way, but multiplies it onto
    // the top matrix from the right. The inverse is the rigid one, so m should hold just rotation
    // and translation.
    void MultMatrix(const Matrix& m) override {
        Matrix4 inverse;
        inverse.FromMatrix(m.RigidInverse());
        stack_[top_] = stack_[top_] * inverse;
    }
    void SetFog(bool on) override {
        fog_ = on;
        // Unlike binds, this is logged even when the state does not change.
        calls.push_back({"SetFog", on ? 1 : 0, {}, {}});
    }
    bool IsFogOn() const override { return fog_; }

    Vertex3 lastColour;

private:
    // Reads through all three pointers, so none may be null. The corners are copied, since the
    // caller's vertices may change after the draw.
    void Record(const char* op, int value, const Vertex3* a, const Vertex3* b, const Vertex3* c) {
        Call call{op, value, {}, {*a, *b, *c}};
        calls.push_back(call);
    }
    // The three kinds of texture share one run of ids, and no id is used twice. The entry's value
    // is the id, which is also the key into uploads.
    int Upload(const char* op, const Image& image) {
        const int id = nextId_++;
        calls.push_back({op, id, {}, {}});
        uploads[id] = std::make_unique<Image>(image);
        return id;
    }

    Matrix4 projection_;
    // Eight levels, with top_ running from 0 to 7; the limit in PushMatrix must change along with
    // this size.
    Matrix4 stack_[8];
    int top_ = 0;
    int nextId_ = 1;
    bool fog_ = false;
};
