#pragma once
// Range of an omni or spot light (12 raw bytes: near, far, factor), as lights are read from
// room files and handed to the renderer.

struct Attenuation {
    float nearDistance = 0.0f;  // not weakened within this distance
    float farDistance = 0.0f;   // above 0: reach, fading linearly from near; else unlimited
    float factor = 0.0f;        // kept and written back; no computation uses it
};
