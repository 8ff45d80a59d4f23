/*
 * Builds the 4x4 perspective projection and multiplies 4x4 matrices, with a conversion that lets a
 * 3x4 placement enter such a product.
 */
#include "core/Matrix4.h"

Matrix4& Matrix4::SetIdentity() {
    *this = Matrix4();
    return *this;
}

Matrix4& Matrix4::FromMatrix(const Matrix& matrix) {
    for (int i = 0; i < 12; ++i) {
        m[i] = matrix.m[i];
    }
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
    return *this;
}

Matrix4& Matrix4::Frustum(float left, float right, float bottom, float top, float nearDistance,
                          float farDistance) {
    // The three extents are divisors, so none may be zero.
    const float width = right - left;
    const float height = top - bottom;
    const float depth = farDistance - nearDistance;
    for (float& value : m) {
        value = 0.0f;
    }
    m[0] = 2.0f * nearDistance / width;
    m[2] = (right + left) / width;
    m[5] = 2.0f * nearDistance / height;
    m[6] = (top + bottom) / height;
    // Depth runs from -1 to 1 after division by w, which row 3 makes -z. With near 1 and far 3 the
    // two values are -2 and -3: z = -1 gives -1/1 = -1, z = -3 gives 3/3 = 1.
    m[10] = -(farDistance + nearDistance) / depth;
    m[11] = -2.0f * farDistance * nearDistance / depth;
    m[14] = -1.0f;
    return *this;
}

Matrix4 Matrix4::operator*(const Matrix4& other) const {
    Matrix4 result;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int n = 0; n < 4; ++n) {
                sum += m[4 * r + n] * other.m[4 * n + c];
            }
            result.m[4 * r + c] = sum;
        }
    }
    return result;
}
