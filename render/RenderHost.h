#pragma once
// What drawing and asset loading need of the program that runs them: its preferences, its clocks
// (the game-clock time of the frame being drawn), whether the caller runs on the thread that owns
// the renderer, a queue for work that must run there, an owner for loaded textures, and which
// object the view is taken from. The Game implements it; a renderer without a host (tools and
// tests) keeps its own preferences, textures and counts.
#include <cstdint>

#include "stream/FrameClock.h"

class BlockObject;
class EventQueue;
struct LoadCounts;
class Preferences;
class Texture;

class RenderHost {
public:
    virtual ~RenderHost() = default;
    RenderHost(const RenderHost&) = delete;
    RenderHost& operator=(const RenderHost&) = delete;

    virtual const Preferences& Prefs() const = 0;
    // The game-clock time read at the start of the current frame, and the window's clock.
    virtual FrameClock& Clock() = 0;
    // True on the thread that owns the renderer.
    virtual bool OnGameThread() const = 0;
    // Work posted here runs on the renderer's thread.
    virtual EventQueue& RealTimeQueue() = 0;
    // Keeps the texture until the host goes (after everything that draws with it); the count
    // of textures kept.
    virtual int RegisterTexture(Texture* texture) = 0;
    // Where loading counts what it made (textures, meshes, bones).
    virtual LoadCounts& Counts() = 0;
    // True for the object the view is taken from, which the world does not draw.
    virtual bool IsViewpoint(const BlockObject& object) const = 0;

protected:
    RenderHost() = default;
};
