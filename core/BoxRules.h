#pragma once
// The rules BBox and BBox2 share. Their empty and full flags override the corners in every
// operation: an empty box holds nothing, a full box everything. Axes lists the components of the
// box's point type.
#include <algorithm>

template <class Box, class Point, float Point::*... Axes>
struct BoxRules {
    // Grows the box to hold the point; a full box stays full, an empty box becomes the point.
    static void Grow(Box& box, const Point& p) {
        if (box.full) {
            return;
        }
        if (box.empty) {
            box.min = box.max = p;
            box.empty = 0;
            return;
        }
        (GrowAxis(box.min.*Axes, box.max.*Axes, p.*Axes), ...);
    }

    // Intersection; disjoint boxes give an empty box.
    static void Intersect(Box& box, const Box& other) {
        if (box.empty || other.full) {
            return;
        }
        if (other.empty) {
            box.empty = 1;
            box.full = 0;
            return;
        }
        if (box.full) {
            box = other;
            return;
        }
        ((box.min.*Axes = std::max(box.min.*Axes, other.min.*Axes)), ...);
        ((box.max.*Axes = std::min(box.max.*Axes, other.max.*Axes)), ...);
        if ((... || (box.min.*Axes > box.max.*Axes))) {
            box.empty = 1;
        }
    }

    // Inclusive on every axis.
    static bool Contains(const Box& box, const Point& p) {
        if (box.empty) {
            return false;
        }
        if (box.full) {
            return true;
        }
        return (... && (box.min.*Axes <= p.*Axes && p.*Axes <= box.max.*Axes));
    }

private:
    static void GrowAxis(float& low, float& high, float value) {
        if (value < low) {
            low = value;
        } else if (value > high) {
            high = value;
        }
    }
};
