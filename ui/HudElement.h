#pragma once
// Base of the ten kinds of HUD element that a HUD screen file describes. Positions are in
// fractions of the window (0..1, y up); every operation does nothing unless a kind replaces it.
class Renderer;
class Vertex2;

class HudElement {
public:
    HudElement() = default;
    HudElement(const HudElement&) = delete;
    HudElement& operator=(const HudElement&) = delete;
    virtual ~HudElement() = default;

    // Draws the element moved by offset.
    virtual void Draw(Renderer& /*renderer*/, const Vertex2& /*offset*/) {}
    // The whole screen has been read.
    virtual void OnLoaded() {}
    // The window changed size: pixel-sized resources are made again on the next draw.
    virtual void OnResize() {}
    // A click at position, relative to the element's own origin.
    virtual void Click(const Vertex2& /*position*/) {}
    // Scroll requests for the text elements whose id is n (0: every text element).
    virtual void ScrollUp(int /*n*/) {}
    virtual void ScrollDown(int /*n*/) {}
};
