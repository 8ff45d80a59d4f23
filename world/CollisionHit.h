#pragma once
// The result of every swept-box test: where a moving box first touches a triangle.
#include "core/BBox.h"
#include "core/Vertex3.h"

class Drawable;

struct CollisionHit {
    // A distance of this value (or more) means no contact.
    static constexpr float kNoContact = 1e8f;

    // 1, 2 or 3: the number of zero components of the contact normal plus one; 2 for an
    // edge-against-edge contact.
    int classCode = 1;
    // The leaf drawable that was hit, and the index of the triangle in its mesh.
    const Drawable* drawable = nullptr;
    int triangle = -1;
    // The box's reference point at contact: the centre of its bottom face, moved by the travel.
    Vertex3 position;
    // The touching point on the triangle.
    Vertex3 contact;
    // Normal of the contact, pointing against the move.
    Vertex3 normal;
    // Length of the travel from the start to the contact.
    float distance = kNoContact;

    bool IsContact() const { return distance < kNoContact; }
};

// The class code of a direction (3 with one non-zero component, 2 with two, else 1) goes to
// rec.classCode and the direction to rec.normal (unless it is zero); the box corner with the
// smallest projection on the direction goes to rec.position, the one with the largest to far.
void ClassifySweep(const Vertex3& direction, const BBox& box, CollisionHit& rec, Vertex3& far);

// The centre of the bottom face of a box: the reference point of a moving box.
inline Vertex3 BottomCentre(const BBox& box) {
    return {box.min.x + (box.max.x - box.min.x) * 0.5f, box.min.y + (box.max.y - box.min.y) * 0.5f,
            box.min.z};
}
