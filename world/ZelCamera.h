/*
 * Holds a kind number and a matrix, given directly or read from a block, with no setters for
 * either.
 */
#pragma once
// The default view placement of a room (block type 4).
#include "core/Matrix.h"
#include "stream/BlockObject.h"

class BlockReader;

class ZelCamera : public BlockObject {
public:
    enum Kind : int { kSimpleCam = 0, kLookatCam = 1, kOtherCam = 2 };

    ZelCamera(int kind, const Matrix& placement) : kind_(kind), placement_(placement) {}
    explicit ZelCamera(BlockReader& reader);

    void Print(std::ostream& out) const override;
    void Write(std::ostream& out) const override;
    int GetType() const override { return kBlockZelCamera; }

    const Matrix& GetMatrix() const { return placement_; }
    int GetKind() const { return kind_; }

private:
    // Declared before placement_ because initialisers run in declaration order, and the stream
    // holds the number first.
    int kind_ = kSimpleCam;
    Matrix placement_;
};
