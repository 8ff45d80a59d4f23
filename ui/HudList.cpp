/*
 * Builds child elements from sections or other screen files and forwards each operation to them,
 * skipping empty places. Offsets and children are two vectors of equal length paired by index.
 * Draw adds a child's offset and Click subtracts it, so nested lists add up their offsets on the
 * way down.
 */
#include "ui/HudList.h"

#include "ui/HudScreenCache.h"
#include "ui/HudScreenParser.h"

HudList::HudList(HudScreenParser& parser, const std::string& section) {
    const auto count = static_cast<std::size_t>(parser.ReadCount(section, "Num"));
    offsets_.reserve(count);
    for (std::size_t n = 1; n <= count; ++n)
        offsets_.push_back(parser.ReadPoint(section, static_cast<int>(n)));
    // Full size at once, with null in each place, so a child skipped below keeps its slot and the
    // later ones keep their index.
    children_.resize(count);
    for (std::size_t n = 1; n <= count; ++n) {
        const std::string value = parser.ReadString(section, std::to_string(n));
        if (value.empty())
            continue;
        // A dot with text after it marks a file: "panel.txt" is a file, while "panel" and "panel."
        // are sections of this one.
        const std::size_t dot = value.rfind('.');
        if (dot == std::string::npos || dot + 1 == value.size()) {
            children_[n - 1] = parser.ReadElement(value);
            continue;
        }
        // Another HUD file: it is cached as a screen of its own, and the list reads its root
        // into a tree of its own. A file that cannot be opened fails this screen too.
        HudScreenCache& cache = parser.GetCache();
        cache.GetScreen(value);
        // The chain goes along, so a file that leads back to a section still being read gives null
        // here instead of recursing without end.
        children_[n - 1] = cache.ReadTree(value, parser.GetChain());
    }
}

void HudList::Draw(Renderer& renderer, const Vertex2& offset) {
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (children_[i])
            children_[i]->Draw(renderer, offset + offsets_[i]);
    }
}

void HudList::OnResize() {
    for (auto& child : children_) {
        if (child)
            child->OnResize();
    }
}

// Each child gets the click and decides for itself, so overlapping children can both react. With
// an offset of 0.3, a click at 0.5 reaches the child as 0.2.
void HudList::Click(const Vertex2& position) {
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (children_[i])
            children_[i]->Click(position - offsets_[i]);
    }
}

void HudList::ScrollUp(int n) {
    for (auto& child : children_) {
        if (child)
            child->ScrollUp(n);
    }
}

void HudList::ScrollDown(int n) {
    for (auto& child : children_) {
        if (child)
            child->ScrollDown(n);
    }
}
