#pragma once
// 4x4 matrix of the camera projection, stored row by row (element (r, c) at m[4r + c]);
// vectors are columns.
#include "core/Matrix.h"
#include "core/Vertex4.h"

class Matrix4 {
public:
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // The identity.
    constexpr Matrix4() = default;

    Matrix4& SetIdentity();
    // Rows 0..2 from the 3x4 matrix, row 3 = (0, 0, 0, 1).
    Matrix4& FromMatrix(const Matrix& matrix);
    // Perspective projection of the view volume (left, right, bottom, top, near, far).
    Matrix4& Frustum(float left, float right, float bottom, float top, float nearDistance,
                     float farDistance);

    Vertex4 operator*(const Vertex4& v) const {
        return {m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3] * v.w,
                m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7] * v.w,
                m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11] * v.w,
                m[12] * v.x + m[13] * v.y + m[14] * v.z + m[15] * v.w};
    }
    Matrix4 operator*(const Matrix4& other) const;
};
