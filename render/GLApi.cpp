/*
 * Carries out the GL interface on the real library: each override hands its arguments unchanged to
 * the gl or glu function it is named after, with no state, checks or caching of its own. GL acts
 * on the context current on the calling thread, so that context must exist before the first call.
 * Callers get the object through GLApi::System.
 */
#include "render/GLApi.h"

#include <GL/glu.h>

namespace {

// Holds no data, so one shared instance can serve any caller. A pure method added to GLApi needs
// an override here, or the class turns abstract and System no longer compiles.
class SystemGL : public GLApi {
public:
    void Viewport(GLint x, GLint y, GLsizei w, GLsizei h) override { glViewport(x, y, w, h); }
    void Scissor(GLint x, GLint y, GLsizei w, GLsizei h) override { glScissor(x, y, w, h); }
    void MatrixMode(GLenum mode) override { glMatrixMode(mode); }
    void LoadIdentity() override { glLoadIdentity(); }
    void MultMatrixf(const GLfloat* m) override { glMultMatrixf(m); }
    void Translatef(GLfloat x, GLfloat y, GLfloat z) override { glTranslatef(x, y, z); }
    // Multiplies onto the selected matrix, so callers load the identity first. Both depth
    // distances must be positive.
    void Frustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) override {
        glFrustum(l, r, b, t, n, f);
    }
    // GLU sets the depth range to -1 to 1, which keeps vertices given without z, and so at 0,
    // inside it.
    void Ortho2D(GLdouble l, GLdouble r, GLdouble b, GLdouble t) override {
        gluOrtho2D(l, r, b, t);
    }
    void PushMatrix() override { glPushMatrix(); }
    void PopMatrix() override { glPopMatrix(); }
    void Enable(GLenum cap) override { glEnable(cap); }
    void Disable(GLenum cap) override { glDisable(cap); }
    void BlendFunc(GLenum source, GLenum destination) override { glBlendFunc(source, destination); }
    void Color3f(GLfloat r, GLfloat g, GLfloat b) override { glColor3f(r, g, b); }
    void Color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) override { glColor4f(r, g, b, a); }
    void Begin(GLenum mode) override { glBegin(mode); }
    void End() override { glEnd(); }
    void Vertex2f(GLfloat x, GLfloat y) override { glVertex2f(x, y); }
    void Vertex3f(GLfloat x, GLfloat y, GLfloat z) override { glVertex3f(x, y, z); }
    void Vertex4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w) override { glVertex4f(x, y, z, w); }
    void Normal3f(GLfloat x, GLfloat y, GLfloat z) override { glNormal3f(x, y, z); }
    void TexCoord2f(GLfloat s, GLfloat t) override { glTexCoord2f(s, t); }
    void TexCoord3f(GLfloat s, GLfloat t, GLfloat q) override { glTexCoord3f(s, t, q); }
    void ColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) override {
        glColorMask(r, g, b, a);
    }
    void RasterPos2f(GLfloat x, GLfloat y) override { glRasterPos2f(x, y); }
    // xo and yo place the bitmap's origin; xm and ym move the raster position after drawing.
    void Bitmap(GLsizei w, GLsizei h, GLfloat xo, GLfloat yo, GLfloat xm, GLfloat ym,
                const GLubyte* bits) override {
        glBitmap(w, h, xo, yo, xm, ym, bits);
    }
    // data must hold the whole rectangle with rows padded to the pack alignment: three RGB byte
    // pixels take 9 bytes at alignment 1, but 12 at 4.
    void ReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type,
                    void* data) override {
        glReadPixels(x, y, w, h, format, type, data);
    }
    void ClipPlane(GLenum plane, const GLdouble* equation) override {
        glClipPlane(plane, equation);
    }
    void LightModelfv(GLenum name, const GLfloat* values) override { glLightModelfv(name, values); }
    void Lightfv(GLenum light, GLenum name, const GLfloat* values) override {
        glLightfv(light, name, values);
    }
    void Lightf(GLenum light, GLenum name, GLfloat value) override { glLightf(light, name, value); }
    // Writes n names, so ids must have room for that many.
    void GenTextures(GLsizei n, GLuint* ids) override { glGenTextures(n, ids); }
    void DeleteTextures(GLsizei n, const GLuint* ids) override { glDeleteTextures(n, ids); }
    void BindTexture(GLenum target, GLuint id) override { glBindTexture(target, id); }
    void TexParameteri(GLenum target, GLenum name, GLint value) override {
        glTexParameteri(target, name, value);
    }
    // GL copies the pixels before returning, so the caller may free them afterwards.
    // internalFormat is how they are stored, format and type how data is laid out.
    void TexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h,
                    GLint border, GLenum format, GLenum type, const void* data) override {
        glTexImage2D(target, level, internalFormat, w, h, border, format, type, data);
    }
    // Makes the whole chain of smaller levels, where TexImage2D fills a single one.
    void Build2DMipmaps(GLenum target, GLint components, GLsizei w, GLsizei h, GLenum format,
                        GLenum type, const void* data) override {
        gluBuild2DMipmaps(target, components, w, h, format, type, data);
    }
    // Fetches one recorded error and resets it, so a second call doesn't report the same one.
    GLenum GetError() override { return glGetError(); }
    void Clear(GLbitfield mask) override { glClear(mask); }
    void ClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) override {
        glClearColor(r, g, b, a);
    }
    void Hint(GLenum target, GLenum mode) override { glHint(target, mode); }
    void PixelStorei(GLenum name, GLint value) override { glPixelStorei(name, value); }
    void DepthFunc(GLenum func) override { glDepthFunc(func); }
    void CullFace(GLenum mode) override { glCullFace(mode); }
    void Flush() override { glFlush(); }
    // Returns the first of range consecutive names, or 0 when none could be made.
    GLuint GenLists(GLsizei range) override { return glGenLists(range); }
    void NewList(GLuint list, GLenum mode) override { glNewList(list, mode); }
    void EndList() override { glEndList(); }
    void CallList(GLuint list) override { glCallList(list); }
    void DeleteLists(GLuint list, GLsizei range) override { glDeleteLists(list, range); }
    void Fogi(GLenum name, GLint value) override { glFogi(name, value); }
    void Fogf(GLenum name, GLfloat value) override { glFogf(name, value); }
    void Fogfv(GLenum name, const GLfloat* values) override { glFogfv(name, values); }
    void EnableClientState(GLenum array) override { glEnableClientState(array); }
    void DisableClientState(GLenum array) override { glDisableClientState(array); }
    // Only the address is kept: the memory must stay in place until DrawArrays has read it.
    void VertexPointer(GLint size, GLenum type, GLsizei stride, const void* data) override {
        glVertexPointer(size, type, stride, data);
    }
    void ColorPointer(GLint size, GLenum type, GLsizei stride, const void* data) override {
        glColorPointer(size, type, stride, data);
    }
    void TexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* data) override {
        glTexCoordPointer(size, type, stride, data);
    }
    // count is in vertices, so two separate triangles need 6.
    void DrawArrays(GLenum mode, GLint first, GLsizei count) override {
        glDrawArrays(mode, first, count);
    }
};

}  // namespace

// The local static is built on the first call, which makes it independent of the order in which
// other files' globals are initialised.
GLApi& GLApi::System() {
    static SystemGL gl;
    return gl;
}
