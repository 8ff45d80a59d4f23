/*
 * Extrapolates, turns and stores the placement of a moving thing. GetMatrixAt works out the
 * placement at a given time from the matrix, the spins and the velocity; Update keeps that result
 * with its time, and Transform calls Update first. The turning methods change the rotation columns
 * and put the position back afterwards. Write and Read share one fixed layout, so a change to
 * either must be matched in the other and in kRecordSize.
 */
#include "core/Location4D.h"

#include <cmath>
#include <istream>
#include <numbers>
#include <ostream>
#include <sstream>
#include <string>

#include "core/RawFloats.h"
#include "core/StreamBytes.h"
#include "core/ZelAssert.h"

float Location4D::GetRotZ() const {
    const Vertex3 forward = matrix.GetXAxis();
    constexpr double kPi = std::numbers::pi;
    double heading;
    // The inverse function is chosen so that its argument stays away from 1 and -1 for a level
    // unit axis, where rounding would be magnified. Forward (-1, 0, 0) takes this branch: asin
    // gives 0, mirrored to pi. Forward (0, -1, 0) takes the other: acos gives pi/2, then 2pi -
    // pi/2 = 3pi/2.
    if (std::fabs(static_cast<double>(forward.y)) < 0.707) {
        heading = std::asin(static_cast<double>(forward.y));
        if (forward.x < 0.0f) {
            heading = kPi - heading;
        }
    } else {
        heading = std::acos(static_cast<double>(forward.x));
        if (forward.y < 0.0f) {
            heading = 2.0 * kPi - heading;
        }
    }
    const float rNewRotZ = static_cast<float>(heading);
    if (std::isnan(rNewRotZ)) {
        ReportAssertion("!_isnan(rNewRotZ)", __LINE__, __FILE__);
    }
    return rNewRotZ;
}

void Location4D::RotateZ(float angle) {
    const Vertex3 position = GetPosition();
    // Matrix::RotateZ turns column 3 too; without the zeroed translation the object would swing
    // around the world origin.
    matrix.SetTranslation(0.0f, 0.0f, 0.0f);
    matrix.RotateZ(angle);
    matrix.SetTranslation(position);
}

void Location4D::SetRotZ(float angle) {
    const Vertex3 position = GetPosition();
    // RotationZ overwrites all twelve values, hence the position saved above.
    matrix.RotationZ(angle);
    matrix.SetTranslation(position);
}

void Location4D::RotateLocalX(float angle) {
    const Vertex3 position = GetPosition();
    matrix.SetTranslation(0.0f, 0.0f, 0.0f);
    matrix.RotateAxis(matrix.GetXAxis(), angle);
    matrix.SetTranslation(position);
}

void Location4D::GetMatrixAt(Matrix& out, std::int32_t t) const {
    const float dt = static_cast<float>(t - time);
    const Vertex3 position = GetPosition();
    out = matrix;
    // Brings the translation to zero so that the spins turn the object in place; the last step
    // adds the position back with the distance travelled.
    out.Translate(position.Negated());
    if (spinX != 0.0f) {
        // The x spin comes before the z spin because its axis is the one held at the last update.
        out.RotateAxis(matrix.GetXAxis(), dt * spinX);
    }
    if (spinZ != 0.0f) {
        out.RotateZ(dt * spinZ);
    }
    out.Translate(position + velocity * dt);
}

void Location4D::Update(std::int32_t t) {
    Matrix at;
    GetMatrixAt(at, t);
    matrix = at;
    time = t;
}

void Location4D::Transform(const Matrix& transform, std::int32_t t) {
    // Must come first: the elapsed time has to be covered with the old velocity, not the turned
    // one.
    Update(t);
    matrix = transform * matrix;
    // Rates are directions, so the transform's translation is left out. drivenVelocity is in body
    // terms and stays as it is.
    velocity = transform.RotateVector(velocity);
    acceleration = transform.RotateVector(acceleration);
}

namespace {

void WriteInt(std::ostream& out, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    const char bytes[4] = {static_cast<char>(bits & 0xff), static_cast<char>((bits >> 8) & 0xff),
                           static_cast<char>((bits >> 16) & 0xff),
                           static_cast<char>((bits >> 24) & 0xff)};
    out.write(bytes, 4);
}

std::int32_t IntAt(const unsigned char* bytes) {
    const std::uint32_t bits =
        static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
        static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return static_cast<std::int32_t>(bits);
}

}  // namespace

void Location4D::Write(std::ostream& out) const {
    WriteInt(out, roomId);
    WriteInt(out, 0);  // owner slot
    WriteInt(out, time);
    const float spins[2] = {spinZ, spinX};
    rawfloats::Write(out, spins, 2);
    matrix.Write(out);
    acceleration.Write(out);
    velocity.Write(out);
    drivenVelocity.Write(out);
    WriteInt(out, nextUpdateTime);
}

void Location4D::Read(std::istream& in) {
    // The whole record is read first so that a short one changes nothing.
    unsigned char bytes[kRecordSize];
    if (streambytes::Read(in, bytes, sizeof bytes) != sizeof bytes) {
        throw ZelError("Unexpected end of data reading a Location4D.");
    }
    // Skips the three leading integers (12 bytes) and the trailing one (4 bytes). The 92 bytes
    // left are 23 floats: 2 spins, 12 matrix values and 3 vectors of 3.
    const std::string text(reinterpret_cast<const char*>(bytes) + 12, kRecordSize - 16);
    std::istringstream floats(text);
    float spins[2];
    rawfloats::Read(floats, spins, "a Location4D");
    Matrix placement;
    placement.Read(floats);
    Vertex3 vectors[3];
    for (Vertex3& v : vectors) {
        v.Read(floats);
    }
    // Members change only from here on, after every read has succeeded. Bytes 4 to 7, the owner
    // slot, are passed over.
    roomId = IntAt(bytes);
    time = IntAt(bytes + 8);
    spinZ = spins[0];
    spinX = spins[1];
    matrix = placement;
    acceleration = vectors[0];
    velocity = vectors[1];
    drivenVelocity = vectors[2];
    nextUpdateTime = IntAt(bytes + kRecordSize - 4);
}
