#pragma once
// A ZelAI without a game for the path-search benches: the searchers need only its stop flag and
// NPC map. It holds the nav nodes a bench makes; the nodes own their links.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "ai/frame/Astar.h"
#include "ai/frame/RoomPath.h"
#include "ai/frame/ZelAI.h"
#include "core/GameCallbackTable.h"
#include "core/NavNode.h"

class SearchRig {
public:
    // The AI reads its responses (no speakers) from a folder of its own while it is made; the
    // searches of the AI slot are bound to it.
    SearchRig() {
        char pattern[] = "/tmp/tacmind-bench-XXXXXX";
        const std::filesystem::path dir = mkdtemp(pattern);
        std::ofstream(dir / "AI.rsp") << "[Speakers]\nSPEAKERLIST=\n";
        const auto old = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        m_ai = std::make_unique<ZelAI>(10);
        std::filesystem::current_path(old);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        m_ai->Bind(0, GameCallbackTable{}, 12);
        m_ai->GetAstar(ZelAI::kAISlot).Bind(ZelAI::kAISlot, *m_ai);
        m_ai->GetRoomPath(ZelAI::kAISlot).Bind(ZelAI::kAISlot, *m_ai);
    }
    ~SearchRig() { m_ai.reset(); }
    SearchRig(const SearchRig&) = delete;
    SearchRig& operator=(const SearchRig&) = delete;

    ZelAI& AI() { return *m_ai; }
    Astar& Search() { return m_ai->GetAstar(ZelAI::kAISlot); }

    NavNode* Node(const Vertex3& p) {
        m_nodes.push_back(std::make_unique<NavNode>(p, 4.0f, 7.0f));
        return m_nodes.back().get();
    }
    PortalNavNode* Portal(const Vertex3& p, int32_t room) {
        auto portal = std::make_unique<PortalNavNode>(p, 4.0f, 7.0f, nullptr, room);
        PortalNavNode* raw = portal.get();
        m_nodes.push_back(std::move(portal));
        return raw;
    }
    static void Link(NavNode* a, NavNode* b, bool isLong = false) {
        new NavLink(a, b, 1.0f, 1.0f, isLong, 0.0f);
    }

    // A side x side grid of nodes `spacing` apart on the floor, each linked to its eight
    // neighbours; a cell where hole(x, y) holds no node. The cells row by row, null for a hole.
    template <typename Hole>
    std::vector<NavNode*> Grid(int side, float spacing, Hole hole) {
        std::vector<NavNode*> cells(static_cast<size_t>(side * side), nullptr);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                if (!hole(x, y)) {
                    cells[static_cast<size_t>(y * side + x)] = Node(Vertex3(
                        spacing * static_cast<float>(x), spacing * static_cast<float>(y), 0.0f));
                }
            }
        }
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                NavNode* here = cells[static_cast<size_t>(y * side + x)];
                if (here == nullptr) {
                    continue;
                }
                for (auto [dx, dy] :
                     {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}, std::pair{-1, 1}}) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= side || ny >= side) {
                        continue;
                    }
                    if (NavNode* there = cells[static_cast<size_t>(ny * side + nx)]) {
                        Link(here, there);
                    }
                }
            }
        }
        return cells;
    }

private:
    std::unique_ptr<ZelAI> m_ai;
    std::vector<std::unique_ptr<NavNode>> m_nodes;
};
