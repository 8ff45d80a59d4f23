#pragma once
// A list of display markers that threads may add to, clear and draw at the same time: the nav
// net's node and link markers of a room, and the floor-edge markers of a room file.
#include <memory>
#include <mutex>

class Drawable;
class DrawableList;
class Renderer;

class MarkerSlot {
public:
    MarkerSlot();
    MarkerSlot(const MarkerSlot&) = delete;
    MarkerSlot& operator=(const MarkerSlot&) = delete;
    ~MarkerSlot();

    // Appends a marker (taking ownership); the list is made with the first marker.
    void Add(std::unique_ptr<Drawable> marker);
    // Draws the markers; a marker list being cleared is either drawn whole or not at all.
    void Draw(Renderer& renderer);
    // Removes and deletes every marker.
    void Clear();
    bool Empty() const;
    int Count() const;

private:
    mutable std::mutex lock_;
    std::unique_ptr<DrawableList> list_;
};
