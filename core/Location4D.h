#pragma once
// Placement of a moving thing in space and time: its room, its placement at the time of its last
// update, and its rates of motion, so that the placement at a later game time can be predicted.
// Times are game-clock milliseconds, rates per millisecond, angles radians (counter-clockwise
// seen from +z).
#include <cstdint>
#include <iosfwd>
#include <type_traits>

#include "core/Matrix.h"
#include "core/Vertex3.h"

class Location4D {
public:
    std::int32_t roomId = 0;
    // Back pointer to the owning world object; never read here and never stored in files.
    void* owner = nullptr;
    // Game time of the last update.
    std::int32_t time = 0;
    // Spin about the world z axis and about the object's own x axis, radians per ms.
    float spinZ = 0.0f;
    float spinX = 0.0f;
    // Columns 0..2 are the object's axes in world space (0 forward x, 2 up), column 3 its
    // position.
    Matrix matrix;
    // Second motion vector in world axes (the world objects' acceleration); turned together
    // with the velocity by Transform.
    Vertex3 acceleration;
    // World units per ms.
    Vertex3 velocity;
    // Carried for the world objects (their driven velocity in body terms).
    Vertex3 drivenVelocity;
    // Carried for the world objects (game time of their next update, 0 none).
    std::int32_t nextUpdateTime = 0;

    // Identity placement, zero vectors, time 0, no spin.
    Location4D() = default;

    void SetRoomID(std::int32_t room) { roomId = room; }
    std::int32_t GetRoomID() const { return roomId; }
    std::int32_t GetTime() const { return time; }

    // Position = point, time of the last update = t.
    void SetPosition(const Vertex3& point, std::int32_t t) {
        matrix.SetTranslation(point);
        time = t;
    }
    // Placement = the matrix, time of the last update = t.
    void SetMatrix(const Matrix& placement, std::int32_t t) {
        matrix = placement;
        time = t;
    }
    const Matrix& GetMatrix() const { return matrix; }
    Vertex3 GetPosition() const { return matrix.GetTranslation(); }
    Vertex3 GetVelocity() const { return velocity; }

    // Heading about the vertical axis, between -pi/4 and 2pi. A forward axis that gives no
    // number (longer than 1, for instance) is reported as an assertion failure (ZelError).
    float GetRotZ() const;
    // Turns the object about the vertical axis through its own position.
    void RotateZ(float angle);
    // Rotation = rotation about z by the angle, position kept; any tilt is dropped.
    void SetRotZ(float angle);
    // Turns the object about its own x axis through its own position.
    void RotateLocalX(float angle);

    // Position + velocity x (t - time of the last update).
    Vertex3 GetPositionAt(std::int32_t t) const {
        return GetPosition() + velocity * static_cast<float>(t - time);
    }
    // Placement extrapolated to t by the spins and the velocity; the record is unchanged.
    void GetMatrixAt(Matrix& out, std::int32_t t) const;
    Matrix GetMatrixAt(std::int32_t t) const {
        Matrix out;
        GetMatrixAt(out, t);
        return out;
    }
    // Placement = placement at t; time of the last update = t.
    void Update(std::int32_t t);
    // Update(t), then placement = transform * placement, and the velocity and the
    // acceleration are turned by the transform's rotation.
    void Transform(const Matrix& transform, std::int32_t t);

    // The 108-byte record of recordings, field by field in order, little-endian; the owner slot
    // is written as 0 and ignored on reading (the record keeps its own owner).
    static constexpr int kRecordSize = 108;
    void Write(std::ostream& out) const;
    void Read(std::istream& in);
};

static_assert(std::is_trivially_copyable_v<Location4D>);
