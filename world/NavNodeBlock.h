#pragma once
// A nav node as a block (type 48): the stored part of a node of a nav file, its position and
// the cost and value that links made to it take. A nav net turns it into a live node; the link
// records that follow it in a nav file belong to the net, not to the block.
#include "core/NavNode.h"
#include "core/Vertex3.h"
#include "stream/BlockObject.h"

class BlockReader;

class NavNodeBlock : public BlockObject {
public:
    static constexpr int kType = NavNode::kBlockType;

    NavNodeBlock(const Vertex3& position, float costWeight, float valueWeight)
        : position_(position), costWeight_(costWeight), valueWeight_(valueWeight) {}
    // Stream constructor: the position and the two weights; any of them not finite is refused.
    explicit NavNodeBlock(BlockReader& reader);

    void Print(std::ostream& out) const override;
    // [48][1], the position, the cost weight and the value weight.
    void Write(std::ostream& out) const override;
    int GetType() const override { return kType; }

    const Vertex3& GetPosition() const { return position_; }
    float GetCostWeight() const { return costWeight_; }
    float GetValueWeight() const { return valueWeight_; }

private:
    Vertex3 position_;
    float costWeight_ = 0.0f;
    float valueWeight_ = 0.0f;
};
