#pragma once
// Checks of the neighbour array a nav node keeps beside its chain of ordinary links.
#include <string>
#include <vector>

#include "core/NavNode.h"

namespace navcheck {

// Empty when the node's neighbour array lists the far end and length of every link of its
// ordinary chain, in chain order and nothing else; else what differs.
inline std::string NeighboursAgainstChain(const NavNode& node) {
    const std::vector<NavNeighbour>& array = node.GetNeighbours();
    size_t i = 0;
    for (const NavLink* link = node.GetFirstLink(); link; link = link->NextAt(&node), ++i) {
        if (i == array.size())
            return "the array ends before link " + std::to_string(i);
        if (array[i].node != link->OtherEnd(&node) || array[i].length != link->GetLength())
            return "entry " + std::to_string(i) + " is not the chain's link";
    }
    if (i != array.size())
        return std::to_string(array.size() - i) + " entries past the chain's end";
    return {};
}

}  // namespace navcheck
