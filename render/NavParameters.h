#pragma once
// The parameters of the nav nets and of what counts as a floor, taken from the preferences
// after a complete read (Preferences::Nav): the walkable threshold, the node spacing and the
// grid's shape.
struct NavParameters {
    float floorCos = 0.8660254f;  // cosine of FloorAngle (30 degrees until a file is read)
    float floorSin = 0.5f;        // sine of FloorAngle
    float spacing = 50.0f;        // NodeSpacing
    bool hexGrid = false;         // HexNodeGrid
};
