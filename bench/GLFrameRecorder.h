/*
 * Passes GL calls through to the system's GL while turning them into a list of steps that can be
 * run again without the renderer. State calls go through Keep, which files them by phase: into the
 * setup list before BeginFrame, into the frame list until EndFrame, and nowhere after that.
 * Vertices arrive either one by one between Begin and End or from client arrays in DrawArrays, and
 * both ways end in AddDraw, which joins neighbouring draws where it can. The caller runs
 * BeginFrame, the frame and EndFrame once in that order, and then ReplayBefore followed by
 * ReplayFrame with a GL context current.
 */
#pragma once
// A GLApi that forwards every call to the system's GL and keeps what a bare GL program needs to
// draw the same frame: the state calls made before the frame (texture uploads, lights, fog,
// matrices; their draws left out) and the frame's own calls, with the vertices of every draw
// copied into client arrays. Draws of one mode and layout that follow each other with no state
// call between become one glDrawArrays, as a hand-written program would draw them.
//
// The replay calls GL itself, not this interface. What the renderer's client arrays pointed at
// and the names it generated are not replayed: each draw brings its own arrays, and binding a
// texture or list name makes it. Flushes are counted, not replayed: a bare program needs none
// within a frame.
#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

#include "render/GLApi.h"

namespace bench {

// The kept closures hold their arguments by value, and data behind pointers is copied first, so a
// replay does not depend on the renderer's buffers still being there. An override added for a new
// state call needs both halves: Keep for the replay and the call on gl_ for the live picture.
class GLFrameRecorder : public GLApi {
public:
    // Vertices of one draw, each attribute in an array of its own; a size of 0 leaves the
    // attribute to the current value.
    struct Draw {
        GLenum mode = GL_TRIANGLES;
        GLint positionSize = 3;
        GLint colourSize = 0;
        GLint texSize = 0;
        bool normals = false;
        // Counted in vertices. Each attribute in use holds count times its size in floats, so 6
        // vertices with a positionSize of 3 and a colourSize of 4 have 18 position floats and 24
        // colour floats.
        GLsizei count = 0;
        std::vector<GLfloat> positions;
        std::vector<GLfloat> colours;
        std::vector<GLfloat> texCoords;
        std::vector<GLfloat> normalData;

        // Two draws can share one glDrawArrays only if one set of array pointers fits both.
        // Appending xy positions to xyz ones, for example, would shift the floats of the vertices
        // that follow.
        bool SameLayout(const Draw& other) const {
            return mode == other.mode && positionSize == other.positionSize &&
                   colourSize == other.colourSize && texSize == other.texSize &&
                   normals == other.normals;
        }
    };
    using Step = std::variant<std::function<void()>, Draw>;

    // Keeps the state calls made so far: the frame starts at the next call.
    void BeginFrame() {
        // Colours and coordinates sent inside glBegin/glEnd were left out; the frame starts
        // with the ones current now.
        const auto colour = colour_;
        const auto tex = tex_;
        const auto normal = normal_;
        // Added straight to the setup list as its last entry, so these values win over colours,
        // coordinates and normals kept earlier. The closure holds copies because the members go on
        // changing during the frame.
        before_.emplace_back([colour, tex, normal] {
            glColor4f(colour[0], colour[1], colour[2], colour[3]);
            glTexCoord3f(tex[0], tex[1], tex[2]);
            glNormal3f(normal[0], normal[1], normal[2]);
        });
        phase_ = Phase::kFrame;
    }
    // The frame ended; later calls are only forwarded.
    void EndFrame() { phase_ = Phase::kAfter; }
    bool FrameKept() const { return phase_ == Phase::kAfter; }

    // The state of the frame's start, in a fresh context of the same window.
    void ReplayBefore() const {
        for (const std::function<void()>& call : before_)
            call();
    }
    // The frame's calls and draws.
    void ReplayFrame() const {
        // Steps run strictly in recorded order, since a draw depends on the state calls before it.
        // A step that is not a function is a Draw, the only other type the variant has.
        for (const Step& step : frame_) {
            if (const auto* call = std::get_if<std::function<void()>>(&step)) {
                (*call)();
            } else {
                DrawArrays(std::get<Draw>(step));
            }
        }
    }

    // What the frame holds.
    int Triangles() const { return triangles_; }
    // Counts glDrawArrays calls after joining, while DrawCalls() counts the draws as they came in.
    // Three triangle draws of one layout in a row give 3 draw calls but 1 draw.
    int Draws() const { return draws_; }
    int DrawCalls() const { return drawCalls_; }
    // State calls of the frame alone; those made before BeginFrame are not counted. The calls that
    // RestoreCurrent adds after a glBegin block are included.
    int StateCalls() const { return stateCalls_; }
    int Flushes() const { return flushes_; }

    void Viewport(GLint x, GLint y, GLsizei w, GLsizei h) override {
        Keep([=] { glViewport(x, y, w, h); });
        gl_.Viewport(x, y, w, h);
    }
    void Scissor(GLint x, GLint y, GLsizei w, GLsizei h) override {
        Keep([=] { glScissor(x, y, w, h); });
        gl_.Scissor(x, y, w, h);
    }
    void MatrixMode(GLenum mode) override {
        Keep([=] { glMatrixMode(mode); });
        gl_.MatrixMode(mode);
    }
    void LoadIdentity() override {
        Keep([] { glLoadIdentity(); });
        gl_.LoadIdentity();
    }
    // The caller's 16 floats are copied first, because a kept pointer could show other values, or
    // none, by the time of the replay.
    void MultMatrixf(const GLfloat* m) override {
        std::array<GLfloat, 16> matrix;
        std::copy(m, m + 16, matrix.begin());
        Keep([matrix] { glMultMatrixf(matrix.data()); });
        gl_.MultMatrixf(m);
    }
    void Translatef(GLfloat x, GLfloat y, GLfloat z) override {
        Keep([=] { glTranslatef(x, y, z); });
        gl_.Translatef(x, y, z);
    }
    void Frustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) override {
        Keep([=] { glFrustum(l, r, b, t, n, f); });
        gl_.Frustum(l, r, b, t, n, f);
    }
    void Ortho2D(GLdouble l, GLdouble r, GLdouble b, GLdouble t) override {
        Keep([=] { gluOrtho2D(l, r, b, t); });
        gl_.Ortho2D(l, r, b, t);
    }
    void PushMatrix() override {
        Keep([] { glPushMatrix(); });
        gl_.PushMatrix();
    }
    void PopMatrix() override {
        Keep([] { glPopMatrix(); });
        gl_.PopMatrix();
    }
    void Enable(GLenum cap) override {
        Keep([=] { glEnable(cap); });
        gl_.Enable(cap);
    }
    void Disable(GLenum cap) override {
        Keep([=] { glDisable(cap); });
        gl_.Disable(cap);
    }
    void BlendFunc(GLenum source, GLenum destination) override {
        Keep([=] { glBlendFunc(source, destination); });
        gl_.BlendFunc(source, destination);
    }
    // Alpha becomes 1, as glColor3f itself sets it, so that the colours of a block all have four
    // values whichever call sent them.
    void Color3f(GLfloat r, GLfloat g, GLfloat b) override {
        SetColour(r, g, b, 1.0f);
        gl_.Color3f(r, g, b);
    }
    void Color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) override {
        SetColour(r, g, b, a);
        gl_.Color4f(r, g, b, a);
    }
    // Starts an empty block. The position size begins at 2, the smallest there is, and AddVertex
    // raises it when a vertex with more values arrives. The three flags tell End which attributes
    // were sent inside this block.
    void Begin(GLenum mode) override {
        block_ = Draw{};
        block_.mode = mode;
        block_.positionSize = 2;
        inBlock_ = true;
        blockColours_ = blockTex_ = blockNormals_ = false;
        gl_.Begin(mode);
    }
    void End() override {
        inBlock_ = false;
        gl_.End();
        // A block outside the frame or without vertices leaves no draw behind. Its last colour,
        // coordinate and normal are still in the members, where BeginFrame finds them.
        if (phase_ != Phase::kFrame || block_.count == 0)
            return;
        Draw draw;
        draw.mode = block_.mode;
        draw.positionSize = block_.positionSize;
        draw.count = block_.count;
        // The block stores four values for each vertex and the draw keeps just the first
        // positionSize of them. With a size of 3, vertex 2 starts at float 8 and floats 8 to 10
        // are copied.
        for (GLsizei i = 0; i < block_.count; ++i) {
            const GLfloat* p = &block_.positions[static_cast<size_t>(i) * 4];
            draw.positions.insert(draw.positions.end(), p, p + draw.positionSize);
        }
        // If no colour was sent inside the block, colourSize stays 0 and the replayed draw takes
        // the current colour, as the block did. Coordinates and normals work the same way.
        if (blockColours_) {
            draw.colourSize = 4;
            draw.colours = std::move(block_.colours);
        }
        if (blockTex_) {
            // The size is that of the latest coordinate call, 2 or 3, and holds for the whole
            // block. The stored coordinates have three values each, so a size of 2 leaves the
            // third out.
            draw.texSize = texSize_;
            for (GLsizei i = 0; i < block_.count; ++i) {
                const GLfloat* t = &block_.texCoords[static_cast<size_t>(i) * 3];
                draw.texCoords.insert(draw.texCoords.end(), t, t + texSize_);
            }
        }
        if (blockNormals_) {
            draw.normals = true;
            draw.normalData = std::move(block_.normalData);
        }
        AddDraw(std::move(draw));
        // Must follow AddDraw, so that the values are set again after the draw in the replay. The
        // added steps also separate this draw from the next one, so a block that sends colours,
        // coordinates or normals is not joined with the draw behind it.
        RestoreCurrent(blockColours_, blockTex_, blockNormals_);
    }
    void Vertex2f(GLfloat x, GLfloat y) override {
        AddVertex({x, y, 0.0f, 1.0f}, 2);
        gl_.Vertex2f(x, y);
    }
    void Vertex3f(GLfloat x, GLfloat y, GLfloat z) override {
        AddVertex({x, y, z, 1.0f}, 3);
        gl_.Vertex3f(x, y, z);
    }
    void Vertex4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w) override {
        AddVertex({x, y, z, w}, 4);
        gl_.Vertex4f(x, y, z, w);
    }
    void Normal3f(GLfloat x, GLfloat y, GLfloat z) override {
        // Updated in each phase, inside a block or out, since both AddVertex and BeginFrame read
        // it. Inside a block the call is not kept as a step, because its value travels with the
        // vertices.
        normal_ = {x, y, z};
        if (inBlock_) {
            blockNormals_ = true;
        } else {
            Keep([=] { glNormal3f(x, y, z); });
        }
        gl_.Normal3f(x, y, z);
    }
    void TexCoord2f(GLfloat s, GLfloat t) override {
        SetTexCoord(s, t, 1.0f, 2);
        gl_.TexCoord2f(s, t);
    }
    void TexCoord3f(GLfloat s, GLfloat t, GLfloat q) override {
        SetTexCoord(s, t, q, 3);
        gl_.TexCoord3f(s, t, q);
    }
    void ColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) override {
        Keep([=] { glColorMask(r, g, b, a); });
        gl_.ColorMask(r, g, b, a);
    }
    void RasterPos2f(GLfloat x, GLfloat y) override {
        Keep([=] { glRasterPos2f(x, y); });
        gl_.RasterPos2f(x, y);
    }
    void Bitmap(GLsizei w, GLsizei h, GLfloat xo, GLfloat yo, GLfloat xm, GLfloat ym,
                const GLubyte* bits) override {
        // A bitmap is drawing, so one sent before the frame is left out like the other draws. The
        // bits are copied with their row padding: 10 pixels by 12 rows at an alignment of 4 take 4
        // bytes a row, 48 in all.
        if (phase_ == Phase::kFrame && bits != nullptr) {
            std::vector<GLubyte> copy(bits, bits + BitmapRowBytes(w) * static_cast<size_t>(h));
            Keep([=, copy = std::move(copy)] { glBitmap(w, h, xo, yo, xm, ym, copy.data()); });
        }
        gl_.Bitmap(w, h, xo, yo, xm, ym, bits);
    }
    void ReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type,
                    void* data) override {
        gl_.ReadPixels(x, y, w, h, format, type, data);
    }
    void ClipPlane(GLenum plane, const GLdouble* equation) override {
        // GL transforms the equation by the modelview matrix current at the call, so this step has
        // to keep its place among the matrix steps.
        const std::array<GLdouble, 4> e{equation[0], equation[1], equation[2], equation[3]};
        Keep([=] { glClipPlane(plane, e.data()); });
        gl_.ClipPlane(plane, equation);
    }
    void LightModelfv(GLenum name, const GLfloat* values) override {
        // Four floats are read whatever the name is, so callers must pass an array of at least
        // four.
        const std::array<GLfloat, 4> v{values[0], values[1], values[2], values[3]};
        Keep([=] { glLightModelfv(name, v.data()); });
        gl_.LightModelfv(name, values);
    }
    void Lightfv(GLenum light, GLenum name, const GLfloat* values) override {
        // Directions have three values, the rest four.
        std::array<GLfloat, 4> v{values[0], values[1], values[2], 0.0f};
        // The fourth value is not read for a spot direction, as that would run past a caller's
        // array of three. The kept copy has 0 there, which GL does not look at.
        if (name != GL_SPOT_DIRECTION)
            v[3] = values[3];
        Keep([=] { glLightfv(light, name, v.data()); });
        gl_.Lightfv(light, name, values);
    }
    void Lightf(GLenum light, GLenum name, GLfloat value) override {
        Keep([=] { glLightf(light, name, value); });
        gl_.Lightf(light, name, value);
    }
    void GenTextures(GLsizei n, GLuint* ids) override { gl_.GenTextures(n, ids); }
    void DeleteTextures(GLsizei n, const GLuint* ids) override {
        std::vector<GLuint> names(ids, ids + n);
        Keep([=] { glDeleteTextures(n, names.data()); });
        gl_.DeleteTextures(n, ids);
    }
    void BindTexture(GLenum target, GLuint id) override {
        Keep([=] { glBindTexture(target, id); });
        gl_.BindTexture(target, id);
    }
    void TexParameteri(GLenum target, GLenum name, GLint value) override {
        Keep([=] { glTexParameteri(target, name, value); });
        gl_.TexParameteri(target, name, value);
    }
    void TexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h,
                    GLint border, GLenum format, GLenum type, const void* data) override {
        // Copied before the closure is made, because the caller may free or reuse its buffer after
        // the upload. The copy assumes unsigned bytes whatever the type argument says.
        std::vector<GLubyte> pixels = CopyPixels(w, h, format, data);
        Keep([=, pixels = std::move(pixels)] {
            // An empty copy is replayed as a null pointer, with which GL sets up the texture's
            // size and format but loads no pixels. That is what an upload with null data asked
            // for.
            glTexImage2D(target, level, internalFormat, w, h, border, format, type,
                         pixels.empty() ? nullptr : pixels.data());
        });
        gl_.TexImage2D(target, level, internalFormat, w, h, border, format, type, data);
    }
    void Build2DMipmaps(GLenum target, GLint components, GLsizei w, GLsizei h, GLenum format,
                        GLenum type, const void* data) override {
        std::vector<GLubyte> pixels = CopyPixels(w, h, format, data);
        Keep([=, pixels = std::move(pixels)] {
            gluBuild2DMipmaps(target, components, w, h, format, type, pixels.data());
        });
        gl_.Build2DMipmaps(target, components, w, h, format, type, data);
    }
    GLenum GetError() override { return gl_.GetError(); }
    void Clear(GLbitfield mask) override {
        Keep([=] { glClear(mask); });
        gl_.Clear(mask);
    }
    void ClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) override {
        Keep([=] { glClearColor(r, g, b, a); });
        gl_.ClearColor(r, g, b, a);
    }
    void Hint(GLenum target, GLenum mode) override {
        Keep([=] { glHint(target, mode); });
        gl_.Hint(target, mode);
    }
    void PixelStorei(GLenum name, GLint value) override {
        // Noted in each phase because CopyPixels and BitmapRowBytes work out row lengths from it.
        // The call is kept too, so that the replayed uploads read the copied rows with the same
        // padding.
        if (name == GL_UNPACK_ALIGNMENT)
            unpackAlignment_ = value;
        Keep([=] { glPixelStorei(name, value); });
        gl_.PixelStorei(name, value);
    }
    void DepthFunc(GLenum func) override {
        Keep([=] { glDepthFunc(func); });
        gl_.DepthFunc(func);
    }
    void CullFace(GLenum mode) override {
        Keep([=] { glCullFace(mode); });
        gl_.CullFace(mode);
    }
    void Flush() override {
        if (phase_ == Phase::kFrame)
            ++flushes_;
        gl_.Flush();
    }
    GLuint GenLists(GLsizei range) override { return gl_.GenLists(range); }
    void NewList(GLuint list, GLenum mode) override {
        // The steps kept between this one and glEndList run in the same order in the replay, so GL
        // takes them into the list again.
        Keep([=] { glNewList(list, mode); });
        gl_.NewList(list, mode);
    }
    void EndList() override {
        Keep([] { glEndList(); });
        gl_.EndList();
    }
    void CallList(GLuint list) override {
        // Kept as a plain state call, so what the list draws adds nothing to Triangles() or
        // Draws() here.
        Keep([=] { glCallList(list); });
        gl_.CallList(list);
    }
    void DeleteLists(GLuint list, GLsizei range) override {
        Keep([=] { glDeleteLists(list, range); });
        gl_.DeleteLists(list, range);
    }
    void Fogi(GLenum name, GLint value) override {
        Keep([=] { glFogi(name, value); });
        gl_.Fogi(name, value);
    }
    void Fogf(GLenum name, GLfloat value) override {
        Keep([=] { glFogf(name, value); });
        gl_.Fogf(name, value);
    }
    void Fogfv(GLenum name, const GLfloat* values) override {
        const std::array<GLfloat, 4> v{values[0], values[1], values[2], values[3]};
        Keep([=] { glFogfv(name, v.data()); });
        gl_.Fogfv(name, values);
    }
    void EnableClientState(GLenum array) override {
        // Noted for DrawArrays but not kept as a step: a replayed draw switches on the arrays it
        // needs by itself.
        ClientArray(array) = true;
        gl_.EnableClientState(array);
    }
    void DisableClientState(GLenum array) override {
        ClientArray(array) = false;
        gl_.DisableClientState(array);
    }
    void VertexPointer(GLint size, GLenum type, GLsizei stride, const void* data) override {
        // Only the size and the address are noted, and the floats are read when DrawArrays is
        // called, as GL does with client arrays. The renderer may therefore fill the buffer after
        // this call.
        vertexPointer_ = {size, static_cast<const GLfloat*>(data)};
        gl_.VertexPointer(size, type, stride, data);
    }
    void ColorPointer(GLint size, GLenum type, GLsizei stride, const void* data) override {
        colourPointer_ = {size, static_cast<const GLfloat*>(data)};
        gl_.ColorPointer(size, type, stride, data);
    }
    void TexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* data) override {
        texPointer_ = {size, static_cast<const GLfloat*>(data)};
        gl_.TexCoordPointer(size, type, stride, data);
    }
    void DrawArrays(GLenum mode, GLint first, GLsizei count) override {
        gl_.DrawArrays(mode, first, count);
        if (phase_ != Phase::kFrame)
            return;
        // The renderer's arrays are packed floats.
        Draw draw;
        draw.mode = mode;
        draw.count = count;
        // Copies the vertices from first on, so the kept draw can start at 0. With first 6, count
        // 3 and size 3 it skips 18 floats and takes 9. The matching pointer call must have been
        // made before, since the address is not tested.
        const auto take = [first, count](const Pointer& p, std::vector<GLfloat>& out) {
            const GLfloat* begin = p.data + static_cast<ptrdiff_t>(first) * p.size;
            out.assign(begin, begin + static_cast<ptrdiff_t>(count) * p.size);
        };
        draw.positionSize = vertexPointer_.size;
        take(vertexPointer_, draw.positions);
        // With the array switched off colourSize stays 0 and the draw uses the current colour,
        // even if an old pointer is still noted.
        if (colourArray_) {
            draw.colourSize = colourPointer_.size;
            take(colourPointer_, draw.colours);
        }
        if (texArray_) {
            draw.texSize = texPointer_.size;
            take(texPointer_, draw.texCoords);
        }
        AddDraw(std::move(draw));
    }

private:
    // Decides what becomes of a call: kept as setup, kept as part of the frame, or only forwarded.
    enum class Phase { kBefore, kFrame, kAfter };
    // Borrows the caller's array without owning it, so the data must stay valid until the last
    // DrawArrays that uses it.
    struct Pointer {
        GLint size = 0;
        const GLfloat* data = nullptr;
    };

    // The replay's side of a draw. It needs the vectors of the Draw to stay in place until
    // glDrawArrays has read them, which holds because the replay methods do not change the frame
    // list.
    static void DrawArrays(const Draw& draw) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(draw.positionSize, GL_FLOAT, 0, draw.positions.data());
        if (draw.colourSize != 0) {
            glEnableClientState(GL_COLOR_ARRAY);
            glColorPointer(draw.colourSize, GL_FLOAT, 0, draw.colours.data());
        }
        if (draw.texSize != 0) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(draw.texSize, GL_FLOAT, 0, draw.texCoords.data());
        }
        if (draw.normals) {
            glEnableClientState(GL_NORMAL_ARRAY);
            glNormalPointer(GL_FLOAT, 0, draw.normalData.data());
        }
        glDrawArrays(draw.mode, 0, draw.count);
        // The optional arrays are switched off again so that a later draw without that attribute
        // takes the current value. Left on, GL would go on reading this draw's array, which may be
        // shorter than the next draw. The position array can stay on, as each draw sets its own.
        if (draw.colourSize != 0)
            glDisableClientState(GL_COLOR_ARRAY);
        if (draw.texSize != 0)
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        if (draw.normals)
            glDisableClientState(GL_NORMAL_ARRAY);
    }

    // Files a state call by phase. Only frame calls are counted, and after EndFrame the closure is
    // dropped, so a long run afterwards does not make the lists grow.
    template <typename Call>
    void Keep(Call&& call) {
        if (phase_ == Phase::kAfter)
            return;
        if (phase_ == Phase::kFrame) {
            ++stateCalls_;
            frame_.emplace_back(std::function<void()>(std::forward<Call>(call)));
        } else {
            before_.emplace_back(std::forward<Call>(call));
        }
    }

    // Both callers check the phase first, so only draws of the frame get here. The draw is taken
    // by value so that its arrays can be moved into the list.
    void AddDraw(Draw draw) {
        ++drawCalls_;
        // Only separate triangles are counted; strips, fans and other modes leave the total alone.
        // A draw of 12 vertices adds 4.
        if (draw.mode == GL_TRIANGLES)
            triangles_ += draw.count / 3;
        if (!frame_.empty()) {
            // Joins the draw to the previous step if that is a triangle draw of the same layout. A
            // state call in between makes get_if return null and so keeps draws under different
            // state apart. Strips and fans are not joined, as appending their vertices would
            // connect separate shapes. A draw of 6 vertices after one of 12 leaves a single draw
            // of 18.
            if (auto* last = std::get_if<Draw>(&frame_.back());
                last != nullptr && last->mode == GL_TRIANGLES && last->SameLayout(draw)) {
                last->count += draw.count;
                last->positions.insert(last->positions.end(), draw.positions.begin(),
                                       draw.positions.end());
                last->colours.insert(last->colours.end(), draw.colours.begin(), draw.colours.end());
                last->texCoords.insert(last->texCoords.end(), draw.texCoords.begin(),
                                       draw.texCoords.end());
                last->normalData.insert(last->normalData.end(), draw.normalData.begin(),
                                        draw.normalData.end());
                return;
            }
        }
        ++draws_;
        frame_.emplace_back(std::move(draw));
    }

    // After a draw of arrays the current colour, coordinate and normal are undefined; the
    // immediate calls it stands for leave the last ones sent.
    void RestoreCurrent(bool colour, bool tex, bool normal) {
        // Copied here because the closures run long after the members have moved on to later
        // values.
        const auto c = colour_;
        const auto t = tex_;
        const auto n = normal_;
        if (colour)
            Keep([c] { glColor4f(c[0], c[1], c[2], c[3]); });
        if (tex)
            Keep([t] { glTexCoord3f(t[0], t[1], t[2]); });
        if (normal)
            Keep([n] { glNormal3f(n[0], n[1], n[2]); });
    }

    void SetColour(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
        // Stored even when nothing is kept: AddVertex gives this colour to each vertex of the
        // frame that follows, and BeginFrame starts the frame with it.
        colour_ = {r, g, b, a};
        if (inBlock_) {
            blockColours_ = true;
        } else {
            Keep([=] { glColor4f(r, g, b, a); });
        }
    }

    void SetTexCoord(GLfloat s, GLfloat t, GLfloat q, GLint size) {
        tex_ = {s, t, q};
        texSize_ = size;
        if (inBlock_) {
            blockTex_ = true;
        } else {
            Keep([=] { glTexCoord3f(s, t, q); });
        }
    }

    void AddVertex(const std::array<GLfloat, 4>& p, GLint size) {
        // Vertices outside the frame are dropped here and merely forwarded by the caller, which
        // leaves the block's count at 0.
        if (!inBlock_ || phase_ != Phase::kFrame)
            return;
        // The block takes the size of its widest vertex. If Vertex2f and Vertex4f are mixed it
        // becomes 4, and the padding of z 0 and w 1 completes the shorter ones.
        block_.positionSize = std::max(block_.positionSize, size);
        block_.positions.insert(block_.positions.end(), p.begin(), p.end());
        // Colour, coordinate and normal are stored for each vertex even if none was sent in this
        // block yet. If the first colour call comes before the third vertex, the first two already
        // hold the colour that applied to them, and the arrays stay equally long.
        block_.colours.insert(block_.colours.end(), colour_.begin(), colour_.end());
        block_.texCoords.insert(block_.texCoords.end(), tex_.begin(), tex_.end());
        block_.normalData.insert(block_.normalData.end(), normal_.begin(), normal_.end());
        ++block_.count;
    }

    // Returns a reference so that enabling and disabling can assign through it. Any array other
    // than colour and texture coordinates ends up at the vertex flag.
    bool& ClientArray(GLenum array) {
        if (array == GL_COLOR_ARRAY)
            return colourArray_;
        if (array == GL_TEXTURE_COORD_ARRAY)
            return texArray_;
        return vertexArray_;
    }

    // The bytes of one row of a bitmap of one bit per pixel.
    size_t BitmapRowBytes(GLsizei w) const {
        // Rounds up twice, to whole bytes and then to the unpack alignment. A width of 10 gives 2
        // bytes, and 4 at an alignment of 4. The alignment must not be 0, as it is divided by.
        const auto bytes = static_cast<size_t>((w + 7) / 8);
        const auto align = static_cast<size_t>(unpackAlignment_);
        return (bytes + align - 1) / align * align;
    }

    // The pixels of an upload of unsigned bytes.
    std::vector<GLubyte> CopyPixels(GLsizei w, GLsizei h, GLenum format, const void* data) const {
        // Null data has nothing to copy, and after the frame the closure would be dropped anyway,
        // so the work of copying is saved.
        if (data == nullptr || phase_ == Phase::kAfter)
            return {};
        // Four bytes a pixel is also the fallback for any format not named below, so a new format
        // with another size needs its own branch.
        size_t perPixel = 4;
        if (format == GL_RGB)
            perPixel = 3;
        else if (format == GL_LUMINANCE_ALPHA)
            perPixel = 2;
        else if (format == GL_ALPHA || format == GL_LUMINANCE)
            perPixel = 1;
        const size_t row = static_cast<size_t>(w) * perPixel;
        const auto align = static_cast<size_t>(unpackAlignment_);
        // Each row is padded to the alignment, the last one included, so the caller's buffer must
        // hold that padding too. 5 RGB pixels take 15 bytes, padded to 16 at an alignment of 4,
        // and 3 rows make 48.
        const size_t bytes = (row + align - 1) / align * align * static_cast<size_t>(h);
        const auto* begin = static_cast<const GLubyte*>(data);
        return std::vector<GLubyte>(begin, begin + bytes);
    }

    GLApi& gl_ = GLApi::System();
    Phase phase_ = Phase::kBefore;
    std::vector<std::function<void()>> before_;
    // State calls and draws share one list because their order relative to each other is what
    // makes the replay draw the same picture.
    std::vector<Step> frame_;

    // The current immediate-mode values, and the glBegin block being sent.
    std::array<GLfloat, 4> colour_{1.0f, 1.0f, 1.0f, 1.0f};
    std::array<GLfloat, 3> tex_{0.0f, 0.0f, 1.0f};
    // Size of the latest coordinate call. The values are stored as three either way, and End uses
    // this to decide how many go into the draw.
    GLint texSize_ = 2;
    // GL's own initial normal, so a block without a normal call before it records what GL would
    // use.
    std::array<GLfloat, 3> normal_{0.0f, 0.0f, 1.0f};
    bool inBlock_ = false;
    bool blockColours_ = false;
    bool blockTex_ = false;
    bool blockNormals_ = false;
    Draw block_;  // positions padded to four values, colours four, coordinates three

    bool vertexArray_ = false;
    bool colourArray_ = false;
    bool texArray_ = false;
    Pointer vertexPointer_;
    Pointer colourPointer_;
    Pointer texPointer_;
    // GL's initial unpack alignment, which holds until PixelStorei reports another.
    GLint unpackAlignment_ = 4;

    // These five totals cover the frame only. triangles_ and drawCalls_ grow with each draw
    // received, draws_ only when a new entry is added to the frame list.
    int triangles_ = 0;
    int draws_ = 0;
    int drawCalls_ = 0;
    int stateCalls_ = 0;
    int flushes_ = 0;
};

}  // namespace bench
