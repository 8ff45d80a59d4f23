/*
 * Gives drawing code one abstract method per GL or GLU function, so that the implementation behind
 * it can be exchanged. As in GL itself, a call depends on state left by earlier ones, such as the
 * selected matrix, the bound texture and the enabled arrays. The order of calls therefore matters,
 * and pairs such as Begin and End have to stay balanced.
 */
#pragma once
// The OpenGL 1.1 and GLU calls the renderer makes, behind one interface so that tests can
// record them. GLApi::System() forwards to the real library.
#include <GL/gl.h>

class GLApi {
public:
    // Virtual, so that an implementation can be destroyed through this base.
    virtual ~GLApi() = default;

    // The real OpenGL library.
    static GLApi& System();

    virtual void Viewport(GLint x, GLint y, GLsizei w, GLsizei h) = 0;
    // Limits drawing and clearing only while GL_SCISSOR_TEST is enabled.
    virtual void Scissor(GLint x, GLint y, GLsizei w, GLsizei h) = 0;
    // Chooses the matrix that the loading, multiplying, pushing and popping calls work on until
    // the next choice.
    virtual void MatrixMode(GLenum mode) = 0;
    virtual void LoadIdentity() = 0;
    // m holds 16 floats column by column. It is multiplied on from the right, so the latest matrix
    // reaches the vertices first.
    virtual void MultMatrixf(const GLfloat* m) = 0;
    virtual void Translatef(GLfloat x, GLfloat y, GLfloat z) = 0;
    virtual void Frustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n,
                         GLdouble f) = 0;
    virtual void Ortho2D(GLdouble l, GLdouble r, GLdouble b, GLdouble t) = 0;
    virtual void PushMatrix() = 0;
    virtual void PopMatrix() = 0;
    virtual void Enable(GLenum cap) = 0;
    virtual void Disable(GLenum cap) = 0;
    virtual void BlendFunc(GLenum source, GLenum destination) = 0;
    virtual void Color3f(GLfloat r, GLfloat g, GLfloat b) = 0;
    virtual void Color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) = 0;
    // Up to End only vertex data may follow; a state change such as Enable is an error there.
    virtual void Begin(GLenum mode) = 0;
    virtual void End() = 0;
    virtual void Vertex2f(GLfloat x, GLfloat y) = 0;
    virtual void Vertex3f(GLfloat x, GLfloat y, GLfloat z) = 0;
    virtual void Vertex4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w) = 0;
    virtual void Normal3f(GLfloat x, GLfloat y, GLfloat z) = 0;
    // Sets a current value that the following vertices pick up, so it goes before the vertex.
    virtual void TexCoord2f(GLfloat s, GLfloat t) = 0;
    virtual void TexCoord3f(GLfloat s, GLfloat t, GLfloat q) = 0;
    virtual void ColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) = 0;
    virtual void RasterPos2f(GLfloat x, GLfloat y) = 0;
    virtual void Bitmap(GLsizei w, GLsizei h, GLfloat xo, GLfloat yo, GLfloat xm, GLfloat ym,
                        const GLubyte* bits) = 0;
    virtual void ReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type,
                            void* data) = 0;
    virtual void ClipPlane(GLenum plane, const GLdouble* equation) = 0;
    virtual void LightModelfv(GLenum name, const GLfloat* values) = 0;
    virtual void Lightfv(GLenum light, GLenum name, const GLfloat* values) = 0;
    virtual void Lightf(GLenum light, GLenum name, GLfloat value) = 0;
    virtual void GenTextures(GLsizei n, GLuint* ids) = 0;
    virtual void DeleteTextures(GLsizei n, const GLuint* ids) = 0;
    virtual void BindTexture(GLenum target, GLuint id) = 0;
    // Acts on the texture bound to target, so BindTexture has to come first.
    virtual void TexParameteri(GLenum target, GLenum name, GLint value) = 0;
    virtual void TexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h,
                            GLint border, GLenum format, GLenum type, const void* data) = 0;
    virtual void Build2DMipmaps(GLenum target, GLint components, GLsizei w, GLsizei h,
                                GLenum format, GLenum type, const void* data) = 0;
    virtual GLenum GetError() = 0;
    virtual void Clear(GLbitfield mask) = 0;
    virtual void ClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) = 0;
    virtual void Hint(GLenum target, GLenum mode) = 0;
    // The unpack settings govern uploads, the pack settings ReadPixels.
    virtual void PixelStorei(GLenum name, GLint value) = 0;
    virtual void DepthFunc(GLenum func) = 0;
    virtual void CullFace(GLenum mode) = 0;
    virtual void Flush() = 0;
    virtual GLuint GenLists(GLsizei range) = 0;
    // Lists can't be nested: EndList must come before the next NewList.
    virtual void NewList(GLuint list, GLenum mode) = 0;
    virtual void EndList() = 0;
    virtual void CallList(GLuint list) = 0;
    virtual void DeleteLists(GLuint list, GLsizei range) = 0;
    virtual void Fogi(GLenum name, GLint value) = 0;
    virtual void Fogf(GLenum name, GLfloat value) = 0;
    virtual void Fogfv(GLenum name, const GLfloat* values) = 0;
    // Client vertex arrays (OpenGL 1.1): the renderer's batches of triangles.
    virtual void EnableClientState(GLenum array) = 0;
    // An array left enabled is read by the next DrawArrays even when its data is out of date.
    virtual void DisableClientState(GLenum array) = 0;
    virtual void VertexPointer(GLint size, GLenum type, GLsizei stride, const void* data) = 0;
    virtual void ColorPointer(GLint size, GLenum type, GLsizei stride, const void* data) = 0;
    virtual void TexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* data) = 0;
    virtual void DrawArrays(GLenum mode, GLint first, GLsizei count) = 0;
};
