/*
 * Turns each GL call into one string and appends it to a list in call order, so that a test can
 * compare whole drawing sequences as text. The overrides all pass through the private Record
 * template. Those that must answer their caller, for texture names, list names and errors, give
 * simple predictable values. Tests read the list directly or through Calls and Has, and can queue
 * error codes in advance.
 */
#pragma once
// A GLApi that records every call as "Name(arg,arg,...)" instead of drawing.
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "render/GLApi.h"

class RecordingGL : public GLApi {
public:
    void Viewport(GLint x, GLint y, GLsizei w, GLsizei h) override {
        Record("Viewport", x, y, w, h);
    }
    void Scissor(GLint x, GLint y, GLsizei w, GLsizei h) override { Record("Scissor", x, y, w, h); }
    void MatrixMode(GLenum mode) override { Record("MatrixMode", mode); }
    void LoadIdentity() override { Record("LoadIdentity"); }
    // The matrix is reduced to the word ptr, since an address would differ between runs and could
    // not be compared. Its contents are not read, so two different matrices give the same text.
    void MultMatrixf(const GLfloat* m) override {
        (void)m;
        Record("MultMatrixf", "ptr");
    }
    void Translatef(GLfloat x, GLfloat y, GLfloat z) override { Record("Translatef", x, y, z); }
    void Frustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) override {
        Record("Frustum", l, r, b, t, n, f);
    }
    void Ortho2D(GLdouble l, GLdouble r, GLdouble b, GLdouble t) override {
        Record("Ortho2D", l, r, b, t);
    }
    void PushMatrix() override { Record("PushMatrix"); }
    void PopMatrix() override { Record("PopMatrix"); }
    void Enable(GLenum cap) override { Record("Enable", cap); }
    void Disable(GLenum cap) override { Record("Disable", cap); }
    void BlendFunc(GLenum source, GLenum destination) override {
        Record("BlendFunc", source, destination);
    }
    void Color3f(GLfloat r, GLfloat g, GLfloat b) override { Record("Color3f", r, g, b); }
    void Color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) override {
        Record("Color4f", r, g, b, a);
    }
    void Begin(GLenum mode) override { Record("Begin", mode); }
    void End() override { Record("End"); }
    void Vertex2f(GLfloat x, GLfloat y) override { Record("Vertex2f", x, y); }
    void Vertex3f(GLfloat x, GLfloat y, GLfloat z) override { Record("Vertex3f", x, y, z); }
    void Vertex4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w) override {
        Record("Vertex4f", x, y, z, w);
    }
    void Normal3f(GLfloat x, GLfloat y, GLfloat z) override { Record("Normal3f", x, y, z); }
    void TexCoord2f(GLfloat s, GLfloat t) override { Record("TexCoord2f", s, t); }
    void TexCoord3f(GLfloat s, GLfloat t, GLfloat q) override { Record("TexCoord3f", s, t, q); }
    void ColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) override {
        Record("ColorMask", r, g, b, a);
    }
    void RasterPos2f(GLfloat x, GLfloat y) override { Record("RasterPos2f", x, y); }
    void Bitmap(GLsizei w, GLsizei h, GLfloat xo, GLfloat yo, GLfloat xm, GLfloat ym,
                const GLubyte* bits) override {
        (void)bits;
        Record("Bitmap", w, h, xo, yo, xm, ym, "ptr");
    }
    // The buffer is left untouched: after the call the caller finds in it whatever was there
    // before.
    void ReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type,
                    void* data) override {
        (void)data;
        Record("ReadPixels", x, y, w, h, format, type, "ptr");
    }
    // Reads four values, so the pointer must lead to at least four doubles. An equation of 0, 0,
    // 1, -5 ends the text with 0,0,1,-5.
    void ClipPlane(GLenum plane, const GLdouble* equation) override {
        (void)equation;
        Record("ClipPlane", plane, equation[0], equation[1], equation[2], equation[3]);
    }
    // Reads four values whatever the name is, so even a parameter that needs a single value must
    // be passed in an array of four.
    void LightModelfv(GLenum name, const GLfloat* values) override {
        (void)values;
        Record("LightModelfv", name, values[0], values[1], values[2], values[3]);
    }
    // Records the first three values only; a fourth one, such as alpha or the w of a light
    // position, does not show in the text.
    void Lightfv(GLenum light, GLenum name, const GLfloat* values) override {
        (void)values;
        Record("Lightfv", light, name, values[0], values[1], values[2]);
    }
    void Lightf(GLenum light, GLenum name, GLfloat value) override {
        Record("Lightf", light, name, value);
    }
    // Names count up from 1 and go on over later calls: asking for two and then one gives 1, 2 and
    // then 3. Deleting does not bring a name back. Starting at 1 keeps clear of 0, which GL
    // reserves for the default texture.
    void GenTextures(GLsizei n, GLuint* ids) override {
        Record("GenTextures", n, "ptr");
        for (GLsizei i = 0; i < n; ++i)
            ids[i] = nextTexture++;
    }
    // Records the count and the first name, so deleting 5, 6 and 7 reads DeleteTextures(3,5). With
    // a count of 0 the array is not read and 0 is recorded as the name.
    void DeleteTextures(GLsizei n, const GLuint* ids) override {
        Record("DeleteTextures", n, n > 0 ? ids[0] : 0u);
    }
    void BindTexture(GLenum target, GLuint id) override { Record("BindTexture", target, id); }
    void TexParameteri(GLenum target, GLenum name, GLint value) override {
        Record("TexParameteri", target, name, value);
    }
    // Size and formats can be checked from the text, but the pixels are neither read nor kept.
    void TexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h,
                    GLint border, GLenum format, GLenum type, const void* data) override {
        (void)data;
        Record("TexImage2D", target, level, internalFormat, w, h, border, format, type, "ptr");
    }
    void Build2DMipmaps(GLenum target, GLint components, GLsizei w, GLsizei h, GLenum format,
                        GLenum type, const void* data) override {
        (void)data;
        Record("Build2DMipmaps", target, components, w, h, format, type, "ptr");
    }
    // Gives the queued codes oldest first, one per call, then GL_NO_ERROR, so a caller that loops
    // until there is no error comes to an end. With two codes queued, the third call returns
    // GL_NO_ERROR. The query is recorded too and counts when a test compares the full list.
    GLenum GetError() override {
        Record("GetError");
        if (errors.empty())
            return GL_NO_ERROR;
        const GLenum code = errors.front();
        errors.pop_front();
        return code;
    }
    void Clear(GLbitfield mask) override { Record("Clear", mask); }
    void ClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) override {
        Record("ClearColor", r, g, b, a);
    }
    void Hint(GLenum target, GLenum mode) override { Record("Hint", target, mode); }
    void PixelStorei(GLenum name, GLint value) override { Record("PixelStorei", name, value); }
    void DepthFunc(GLenum func) override { Record("DepthFunc", func); }
    void CullFace(GLenum mode) override { Record("CullFace", mode); }
    void Flush() override { Record("Flush"); }
    // Returns 1 on each call whatever the range, so expected texts can name the list as 1.
    GLuint GenLists(GLsizei range) override {
        Record("GenLists", range);
        return 1;
    }
    void NewList(GLuint list, GLenum mode) override { Record("NewList", list, mode); }
    void EndList() override { Record("EndList"); }
    void CallList(GLuint list) override { Record("CallList", list); }
    void DeleteLists(GLuint list, GLsizei range) override { Record("DeleteLists", list, range); }
    void Fogi(GLenum name, GLint value) override { Record("Fogi", name, value); }
    void Fogf(GLenum name, GLfloat value) override { Record("Fogf", name, value); }
    // The values are not read, so a change of fog colour cannot be seen in the text.
    void Fogfv(GLenum name, const GLfloat* values) override {
        (void)values;
        Record("Fogfv", name, "ptr");
    }
    void EnableClientState(GLenum array) override { Record("EnableClientState", array); }
    void DisableClientState(GLenum array) override { Record("DisableClientState", array); }
    void VertexPointer(GLint size, GLenum type, GLsizei stride, const void* data) override {
        (void)data;
        Record("VertexPointer", size, type, stride, "ptr");
    }
    void ColorPointer(GLint size, GLenum type, GLsizei stride, const void* data) override {
        (void)data;
        Record("ColorPointer", size, type, stride, "ptr");
    }
    void TexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* data) override {
        (void)data;
        Record("TexCoordPointer", size, type, stride, "ptr");
    }
    // The client arrays are not followed: the text tells how many vertices were asked for, not
    // which ones.
    void DrawArrays(GLenum mode, GLint first, GLsizei count) override {
        Record("DrawArrays", mode, first, count);
    }

    // Calls whose text begins with the prefix.
    std::vector<std::string> Calls(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& call : calls) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test. Overlapping names need the bracket: "Fogf" also finds Fogfv, while
            // "Fogf(" does not.
            if (call.rfind(prefix, 0) == 0)
                found.push_back(call);
        }
        return found;
    }
    // Compares the complete text with its arguments, so after End() the string "End()" is found
    // and "End" is not.
    bool Has(const std::string& call) const {
        for (const std::string& c : calls) {
            if (c == call)
                return true;
        }
        return false;
    }

    // Public so that a test can check the order by index or empty the list between steps; no
    // method here clears it.
    std::vector<std::string> calls;
    // Filled by the test and drained from the front by GetError.
    std::deque<GLenum> errors;
    GLuint nextTexture = 1;

private:
    template <class... Args>
    void Record(const char* name, Args... args) {
        std::ostringstream text;
        text << name << "(";
        // Empty before the first argument and a comma from then on, so four arguments give
        // Viewport(0,0,640,480). Without arguments the fold expands to nothing and the variable
        // stays unused, hence the attribute; the text is then LoadIdentity().
        [[maybe_unused]] const char* separator = "";
        ((text << separator << args, separator = ","), ...);
        text << ")";
        calls.push_back(text.str());
    }
};
