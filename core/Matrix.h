#pragma once
// The 3x4 affine transform that places every object, camera, anchor and bone.
// Stored row by row: element (row r, column c) is m[4r + c]. Columns 0..2 are the images of the
// x, y and z axes (the rotation R), column 3 the translation t; points are column vectors.
#include <iosfwd>
#include <type_traits>

#include "core/Vertex3.h"

class Matrix {
public:
    float m[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

    // The identity.
    constexpr Matrix() = default;
    // Columns 0, 1, 2 from the axes, column 3 from the origin.
    Matrix(const Vertex3& xAxis, const Vertex3& yAxis, const Vertex3& zAxis, const Vertex3& origin);

    static Matrix Identity() { return Matrix(); }

    // R = identity, t = 0.
    Matrix& SetIdentity();
    // R = rotation about z by the angle (radians, counter-clockwise seen from +z), t = 0.
    Matrix& RotationZ(float angle);
    // R = right-handed rotation about the axis (normalised first unless zero), t = 0.
    Matrix& RotationAxis(const Vertex3& axis, float angle);
    // R = identity, t = the vector.
    Matrix& TranslationV(const Vertex3& translation);

    // In place: rotation about the z axis applied after this transform.
    Matrix& RotateZ(float angle);
    // In place: M = RotationAxis(axis, angle) * M.
    Matrix& RotateAxis(const Vertex3& axis, float angle);

    void SetXAxis(float x, float y, float z) { SetColumn(0, x, y, z); }
    void SetYAxis(float x, float y, float z) { SetColumn(1, x, y, z); }
    void SetZAxis(float x, float y, float z) { SetColumn(2, x, y, z); }
    void SetTranslation(float x, float y, float z) { SetColumn(3, x, y, z); }
    void SetXAxis(const Vertex3& v) { SetColumn(0, v.x, v.y, v.z); }
    void SetYAxis(const Vertex3& v) { SetColumn(1, v.x, v.y, v.z); }
    void SetZAxis(const Vertex3& v) { SetColumn(2, v.x, v.y, v.z); }
    void SetTranslation(const Vertex3& v) { SetColumn(3, v.x, v.y, v.z); }

    Vertex3 GetXAxis() const { return Column(0); }
    Vertex3 GetYAxis() const { return Column(1); }
    Vertex3 GetZAxis() const { return Column(2); }
    Vertex3 GetTranslation() const { return Column(3); }

    // In place: adds the vector to the translation.
    Matrix& Translate(const Vertex3& v) {
        m[3] += v.x;
        m[7] += v.y;
        m[11] += v.z;
        return *this;
    }

    // this * other: applies other first, then this.
    Matrix operator*(const Matrix& other) const;
    // All twelve values divided; a divisor of 0 gives the matrix unchanged.
    Matrix operator/(float divisor) const;

    // R p + t.
    Vertex3 TransformPoint(const Vertex3& p) const {
        return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3],
                m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
    }
    // R d.
    Vertex3 RotateVector(const Vertex3& d) const {
        return {m[0] * d.x + m[1] * d.y + m[2] * d.z, m[4] * d.x + m[5] * d.y + m[6] * d.z,
                m[8] * d.x + m[9] * d.y + m[10] * d.z};
    }

    // Determinant of R.
    float Determinant3() const;
    // General inverse of the affine transform. A determinant below the tolerance prints
    // "Non-singular matrix, no inverse!" on standard output; when the inverse cannot be
    // represented (zero or non-finite determinant) the identity is returned.
    Matrix Inverse() const;
    // Inverse of a rotation with translation: transpose(R), -transpose(R) t.
    Matrix RigidInverse() const;

    bool operator==(const Matrix& other) const;

    // 48 raw bytes: m[0..11] as little-endian IEEE singles.
    void Write(std::ostream& out) const;
    void Read(std::istream& in);

private:
    void SetColumn(int column, float x, float y, float z) {
        m[column] = x;
        m[4 + column] = y;
        m[8 + column] = z;
    }
    Vertex3 Column(int column) const { return {m[column], m[4 + column], m[8 + column]}; }
};

static_assert(sizeof(Matrix) == 48 && std::is_trivially_copyable_v<Matrix>);

// Three lines, one per row: four numbers of width 9 and precision 6, separated by ",".
std::ostream& operator<<(std::ostream& out, const Matrix& matrix);
