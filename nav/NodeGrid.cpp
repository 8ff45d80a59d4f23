#include "nav/NodeGrid.h"

#include <algorithm>
#include <cmath>

#include "core/NavNode.h"

namespace {

// Out to this far from the origin the rounding of cell numbers and distances stays far below
// the slack of the ring bound.
constexpr float kNearLimit = 1e5f;
// The ring bound is shrunk by this share and this length, so that no rounding hides a node.
constexpr float kBoundShrink = 0.999f;
constexpr float kBoundSlack = 1.0f;
// The fewest slots of the cell table.
constexpr std::size_t kLeastSlots = 16;

// floor(v) as an integer, for v whose floor fits: the truncation, one less where it rounded up.
int64_t FloorOf(float v) {
    const auto truncated = static_cast<int64_t>(v);
    return static_cast<float>(truncated) > v ? truncated - 1 : truncated;
}

// The slot a key's search starts at, in a table of mask + 1 slots.
std::size_t StartSlot(uint64_t key, std::size_t mask) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
}

}  // namespace

bool NodeGrid::Near(const Vertex3& p) {
    return std::fabs(p.x) < kNearLimit && std::fabs(p.y) < kNearLimit;
}

NodeGrid::Cell NodeGrid::CellOf(const Vertex3& p) const {
    return {FloorOf(p.x / cellSize_), FloorOf(p.y / cellSize_)};
}

uint64_t NodeGrid::Key(int64_t x, int64_t y) {
    return static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ULL ^ static_cast<uint64_t>(y);
}

void NodeGrid::Reserve(std::size_t count) {
    all_.reserve(count);
    std::size_t size = kLeastSlots;
    while (size < 2 * count)
        size *= 2;
    if (size > cells_.size())
        Rehash(size);
}

void NodeGrid::Rehash(std::size_t size) {
    std::vector<Slot> old = std::move(cells_);
    cells_.assign(size, Slot{0, kEndOfCell});
    const std::size_t mask = size - 1;
    for (const Slot& slot : old) {
        if (slot.head == kEndOfCell)
            continue;
        std::size_t at = StartSlot(slot.key, mask);
        while (cells_[at].head != kEndOfCell)
            at = (at + 1) & mask;
        cells_[at] = slot;
    }
}

uint32_t NodeGrid::HeadOf(uint64_t key) const {
    if (cells_.empty())
        return kEndOfCell;
    const std::size_t mask = cells_.size() - 1;
    for (std::size_t at = StartSlot(key, mask);; at = (at + 1) & mask) {
        const Slot& slot = cells_[at];
        if (slot.head == kEndOfCell || slot.key == key)
            return slot.head;
    }
}

NodeGrid::Slot& NodeGrid::SlotOf(uint64_t key) {
    if (2 * (usedCells_ + 1) > cells_.size())
        Rehash(std::max(kLeastSlots, 2 * cells_.size()));
    const std::size_t mask = cells_.size() - 1;
    std::size_t at = StartSlot(key, mask);
    while (cells_[at].head != kEndOfCell && cells_[at].key != key)
        at = (at + 1) & mask;
    if (cells_[at].head == kEndOfCell) {
        cells_[at].key = key;
        ++usedCells_;
    }
    return cells_[at];
}

void NodeGrid::Add(NavNode* node) {
    const Vertex3& at = node->GetPosition();
    const uint32_t order = static_cast<uint32_t>(all_.size());
    all_.push_back(Entry{at, node, order, kEndOfCell});
    if (!Near(at)) {
        allNear_ = false;
        return;
    }
    const Cell cell = CellOf(at);
    Slot& slot = SlotOf(Key(cell.x, cell.y));
    all_.back().next = slot.head;  // kEndOfCell for a cell met first
    slot.head = order;
    if (minX_ > maxX_) {
        minX_ = maxX_ = cell.x;
        minY_ = maxY_ = cell.y;
    } else {
        minX_ = std::min(minX_, cell.x);
        maxX_ = std::max(maxX_, cell.x);
        minY_ = std::min(minY_, cell.y);
        maxY_ = std::max(maxY_, cell.y);
    }
}

NavNode* NodeGrid::Nearest(const Vertex3& p, float limitSquared) const {
    NavNode* best = nullptr;
    float bestSquared = limitSquared;
    uint32_t bestOrder = 0;
    const auto consider = [&](const Entry& entry) {
        const float d2 = (entry.at - p).LengthSquared();
        if (d2 < bestSquared || (best != nullptr && d2 == bestSquared && entry.order < bestOrder)) {
            best = entry.node;
            bestSquared = d2;
            bestOrder = entry.order;
        }
    };
    if (!allNear_ || !Near(p) || !(cellSize_ > 0.0f)) {
        for (const Entry& entry : all_)
            consider(entry);
        return best;
    }
    if (minX_ > maxX_)
        return nullptr;
    // A reach shorter than a cell: the nodes within it lie in the cells of the square around p
    // that the reach spans, widened by the slack of the ring bound (at most four cells).
    const float reach = std::sqrt(limitSquared) + kBoundSlack;
    if (reach < cellSize_) {
        const Cell low = CellOf(Vertex3(p.x - reach, p.y - reach, p.z));
        const Cell high = CellOf(Vertex3(p.x + reach, p.y + reach, p.z));
        for (int64_t x = std::max(low.x, minX_); x <= std::min(high.x, maxX_); ++x) {
            for (int64_t y = std::max(low.y, minY_); y <= std::min(high.y, maxY_); ++y) {
                for (uint32_t i = HeadOf(Key(x, y)); i != kEndOfCell; i = all_[i].next)
                    consider(all_[i]);
            }
        }
        return best;
    }
    const Cell centre = CellOf(p);
    // Rings nearer than the occupied cells hold nothing.
    const int64_t first = std::max(
        {int64_t{0}, minX_ - centre.x, centre.x - maxX_, minY_ - centre.y, centre.y - maxY_});
    const auto visit = [&](int64_t x, int64_t y) {
        if (x < minX_ || x > maxX_ || y < minY_ || y > maxY_)
            return;
        for (uint32_t i = HeadOf(Key(x, y)); i != kEndOfCell; i = all_[i].next)
            consider(all_[i]);
    };
    for (int64_t ring = first;; ++ring) {
        // A node of this ring or beyond lies more than ring - 1 cells away in plan.
        const float bound = static_cast<float>(ring - 1) * cellSize_ * kBoundShrink - kBoundSlack;
        if (bound > 0.0f && bound * bound > bestSquared)
            break;
        if (centre.x - ring < minX_ && centre.x + ring > maxX_ && centre.y - ring < minY_ &&
            centre.y + ring > maxY_)
            break;  // the rings hold every occupied cell
        if (ring == 0) {
            visit(centre.x, centre.y);
            continue;
        }
        // Only the part of the ring over the occupied cells.
        const int64_t x0 = std::max(centre.x - ring, minX_);
        const int64_t x1 = std::min(centre.x + ring, maxX_);
        const int64_t y0 = std::max(centre.y - ring + 1, minY_);
        const int64_t y1 = std::min(centre.y + ring - 1, maxY_);
        for (int64_t x = x0; x <= x1; ++x) {
            visit(x, centre.y - ring);
            visit(x, centre.y + ring);
        }
        for (int64_t y = y0; y <= y1; ++y) {
            visit(centre.x - ring, y);
            visit(centre.x + ring, y);
        }
    }
    return best;
}
