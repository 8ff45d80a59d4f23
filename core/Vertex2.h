#pragma once
// A point of the floor plane.
#include <iosfwd>
#include <type_traits>

class Vertex2 {
public:
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vertex2() = default;
    constexpr Vertex2(float xValue, float yValue) : x(xValue), y(yValue) {}

    Vertex2 Set(float xValue, float yValue) {
        x = xValue;
        y = yValue;
        return *this;
    }
    bool operator==(const Vertex2& o) const { return x == o.x && y == o.y; }
    Vertex2 operator-(const Vertex2& o) const { return {x - o.x, y - o.y}; }
    Vertex2 operator+(const Vertex2& o) const { return {x + o.x, y + o.y}; }

    // 8 raw bytes, x then y as little-endian IEEE singles.
    void Write(std::ostream& out) const;
    void Read(std::istream& in);
};

static_assert(sizeof(Vertex2) == 8 && std::is_trivially_copyable_v<Vertex2>);

// True when segment a1-a2 meets segment b1-b2 seen in the plane, within the tolerance
// 0.00001; the meeting point goes to out. Parallel segments never meet.
bool IntersectSegments2D(const Vertex2& a1, const Vertex2& a2, const Vertex2& b1, const Vertex2& b2,
                         Vertex2& out);
