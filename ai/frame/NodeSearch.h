// What both path searchers share: their searcher slot and owner, the OPEN heap and the CLOSED
// list, and the upkeep of the nodes' scratch records of that slot. Storage is reserved once and
// reused, so a search allocates nothing per step.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ai/frame/OpenHeap.h"
#include "core/NavNode.h"

class ZelAI;

class NodeSearch {
public:
    NodeSearch(const NodeSearch&) = delete;
    NodeSearch& operator=(const NodeSearch&) = delete;

    void Bind(int slot, ZelAI& ai);

protected:
    explicit NodeSearch(size_t closedReserve);
    ~NodeSearch();

    NavNodeScratch& Rec(NavNode* node) const { return node->GetScratch(m_iPathObjID); }

    // The first node of a search: cost 0, the given estimate, no parent, on OPEN.
    void OpenStart(NavNode* start, float estimate);
    // Appends the node to CLOSED (again, when it is there already) and marks it closed.
    void Close(NavNode* node);
    // A closed node that improved leaves CLOSED: its first entry there goes, its state is none.
    void LeaveClosed(NavNode* node);
    // Puts the node on OPEN, or re-orders it there after its key changed.
    void Enqueue(NavNode* node) {
        OPEN.Update(node);
        Rec(node).m_state = NavNodeScratch::kOpen;
    }
    // Puts one node's record at rest.
    void ClearNode(NavNode* node);
    // Puts the records of every node on OPEN and in CLOSED at rest and empties both.
    void Reset();
    // Length of the parent chain behind the node; 0 when it is longer than the node's m_rBoth
    // or than the nodes this search holds (a cycle).
    int32_t CountSteps(NavNode* last) const;

    ZelAI* m_ai = nullptr;
    int m_iPathObjID = 0;
    OpenHeap OPEN;
    std::vector<NavNode*> m_lClosed;
};
