/*
 * Builds, combines, inverts and stores affine transforms whose fourth row, (0, 0, 0, 1), is
 * implied. RotationZ, RotationAxis and TranslationV overwrite the whole matrix, whereas RotateZ
 * and RotateAxis turn the transform already there, translation included. Inverse works through
 * cofactors for a general transform; RigidInverse only transposes, so it holds just for a rotation
 * with a translation.
 */
#include "core/Matrix.h"

#include <cmath>
#include <iomanip>
#include <iostream>

#include "core/RawFloats.h"

Matrix::Matrix(const Vertex3& xAxis, const Vertex3& yAxis, const Vertex3& zAxis,
               const Vertex3& origin) {
    SetXAxis(xAxis);
    SetYAxis(yAxis);
    SetZAxis(zAxis);
    SetTranslation(origin);
}

Matrix& Matrix::SetIdentity() {
    *this = Matrix();
    return *this;
}

// With an angle of pi/2, c is about 0 and s is 1, so column 0 becomes (0, 1, 0): the x axis is
// carried onto the y axis.
Matrix& Matrix::RotationZ(float angle) {
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    for (float& value : m) {
        value = 0.0f;
    }
    m[0] = c;
    m[1] = -s;
    m[4] = s;
    m[5] = c;
    m[10] = 1.0f;
    return *this;
}

// Rodrigues' rotation formula: k times the outer product of u with itself, plus c on the diagonal,
// plus s times the cross-product matrix of u. It needs a unit axis, hence the normalising.
Matrix& Matrix::RotationAxis(const Vertex3& axis, float angle) {
    const Vertex3 u = axis.Normalize();
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    const float k = 1.0f - c;
    m[0] = k * u.x * u.x + c;
    m[1] = k * u.x * u.y - u.z * s;
    m[2] = k * u.x * u.z + u.y * s;
    m[4] = k * u.x * u.y + u.z * s;
    m[5] = k * u.y * u.y + c;
    m[6] = k * u.y * u.z - u.x * s;
    m[8] = k * u.x * u.z - u.y * s;
    m[9] = k * u.y * u.z + u.x * s;
    m[10] = k * u.z * u.z + c;
    m[3] = m[7] = m[11] = 0.0f;
    return *this;
}

Matrix& Matrix::TranslationV(const Vertex3& translation) {
    SetIdentity();
    SetTranslation(translation);
    return *this;
}

// Gives the product of a z rotation and this matrix without building either; row 2 is unaffected.
// The loop includes column 3, so the position turns around the origin as well.
Matrix& Matrix::RotateZ(float angle) {
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    for (int column = 0; column < 4; ++column) {
        // Both old values are kept because the first assignment below would otherwise feed the
        // second.
        const float row0 = m[column];
        const float row1 = m[4 + column];
        m[column] = c * row0 - s * row1;
        m[4 + column] = s * row0 + c * row1;
    }
    return *this;
}

Matrix& Matrix::RotateAxis(const Vertex3& axis, float angle) {
    *this = Matrix().RotationAxis(axis, angle) * *this;
    return *this;
}

Matrix Matrix::operator*(const Matrix& b) const {
    Matrix c;
    for (int r = 0; r < 3; ++r) {
        const float* a = &m[4 * r];
        for (int col = 0; col < 3; ++col) {
            c.m[4 * r + col] = a[0] * b.m[col] + a[1] * b.m[4 + col] + a[2] * b.m[8 + col];
        }
        // The implied fourth row of b is what adds a[3] unscaled. If this matrix turns by 90
        // degrees about z and moves by (5, 0, 0), and b moves by (2, 0, 0), the result moves by
        // (5, 2, 0).
        c.m[4 * r + 3] = a[3] + a[0] * b.m[3] + a[1] * b.m[7] + a[2] * b.m[11];
    }
    return c;
}

Matrix Matrix::operator/(float divisor) const {
    if (divisor == 0.0f) {
        return *this;
    }
    Matrix result;
    for (int i = 0; i < 12; ++i) {
        result.m[i] = m[i] / divisor;
    }
    return result;
}

// Expansion along row 0. Axes scaled by 2, 3 and 4 give 24; a mirrored set of axes gives a
// negative value.
float Matrix::Determinant3() const {
    return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
           m[2] * (m[4] * m[9] - m[5] * m[8]);
}

namespace {

// The matrix in its 4x4 form with the implicit row (0, 0, 0, 1).
struct Full4 {
    float a[4][4];

    explicit Full4(const Matrix& matrix) {
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 4; ++c) {
                a[r][c] = matrix.m[4 * r + c];
            }
        }
        a[3][0] = a[3][1] = a[3][2] = 0.0f;
        a[3][3] = 1.0f;
    }

    // Determinant of the 3x3 minor without the given row and column.
    float Minor(int row, int column) const {
        float s[3][3];
        // sr and sc count only the rows and columns kept: without row 1, rows 0, 2 and 3 land in
        // 0, 1 and 2.
        for (int r = 0, sr = 0; r < 4; ++r) {
            if (r == row)
                continue;
            for (int c = 0, sc = 0; c < 4; ++c) {
                if (c == column)
                    continue;
                s[sr][sc++] = a[r][c];
            }
            ++sr;
        }
        return s[0][0] * (s[1][1] * s[2][2] - s[1][2] * s[2][1]) -
               s[0][1] * (s[1][0] * s[2][2] - s[1][2] * s[2][0]) +
               s[0][2] * (s[1][0] * s[2][1] - s[1][1] * s[2][0]);
    }

    float Cofactor(int row, int column) const {
        const float minor = Minor(row, column);
        return (row + column) % 2 == 0 ? minor : -minor;
    }
};

}  // namespace

Matrix Matrix::Inverse() const {
    const Full4 full(*this);
    float determinant = 0.0f;
    for (int c = 0; c < 4; ++c) {
        // Expansion along row 0. The term for column 3 is zero because its minor contains the row
        // (0, 0, 0), so the sum is the determinant of the rotation part.
        determinant += full.a[0][c] * full.Cofactor(0, c);
    }
    // Written as a negated comparison so that a NaN determinant is reported too. The calculation
    // goes on after the message: a tiny determinant can still give a finite inverse, which is
    // returned.
    if (!(std::fabs(determinant) >= kGeomEps)) {
        std::cout << "Non-singular matrix, no inverse!\n";
        std::cout.flush();
    }
    Matrix inverse;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            // The adjoint is the transpose of the cofactor matrix.
            inverse.m[4 * r + c] = full.Cofactor(c, r) / determinant;
        }
    }
    // Dividing by a zero determinant leaves infinities or NaNs; a single one discards the whole
    // result.
    for (const float value : inverse.m) {
        if (!std::isfinite(value)) {
            return Matrix();  // no inverse can be represented
        }
    }
    return inverse;
}

Matrix Matrix::RigidInverse() const {
    Matrix inverse;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // The transpose undoes a rotation only because its columns are perpendicular unit
            // vectors; scaled axes need Inverse.
            inverse.m[4 * r + c] = m[4 * c + r];
        }
    }
    const Vertex3 t = GetTranslation();
    // From q = R p + t follows p = transpose(R) q - transpose(R) t, so the transposed part must be
    // filled in before this line. For 90 degrees about z and t = (5, 0, 0), the new translation is
    // (0, 5, 0).
    inverse.SetTranslation(inverse.RotateVector(t).Negated());
    return inverse;
}

// Exact comparison without tolerance: 0 equals -0, and a matrix holding a NaN is unequal even to
// itself.
bool Matrix::operator==(const Matrix& other) const {
    for (int i = 0; i < 12; ++i) {
        if (m[i] != other.m[i]) {
            return false;
        }
    }
    return true;
}

void Matrix::Write(std::ostream& out) const {
    rawfloats::Write(out, m, 12);
}

void Matrix::Read(std::istream& in) {
    // Read into a local array first, so that a read that throws leaves the matrix unchanged.
    float values[12];
    rawfloats::Read(in, values, "a Matrix");
    for (int i = 0; i < 12; ++i) {
        m[i] = values[i];
    }
}

std::ostream& operator<<(std::ostream& out, const Matrix& matrix) {
    const std::ios_base::fmtflags flags = out.flags();
    const std::streamsize precision = out.precision();
    // With no float field set, the precision counts significant digits. The caller's flags and
    // precision are put back at the end.
    out.unsetf(std::ios_base::floatfield);
    out.precision(6);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (c > 0) {
                out << ',';
            }
            // The width applies to one output only, so it is set again for each number.
            out << std::setw(9) << matrix.m[4 * r + c];
        }
        out << '\n';
    }
    out.flags(flags);
    out.precision(precision);
    return out;
}
