#pragma once
// A room's nav net: the nodes on its floors joined by walkable links, plus one portal node per
// portal link through which paths continue into the neighbouring room.
//
// The net is built at level load (or read from the room's "NDS" nav file), drawn as markers on
// request, edited by the nav-node editor and walked by the AI library through the game
// callbacks. Every change and walk outside level loading happens under the game's nav lock
// (Game::NavLock); the net has no lock of its own.
#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <string>
#include <vector>

#include "core/NavNode.h"
#include "core/NavPool.h"
#include "core/Vertex3.h"
#include "render/NavParameters.h"

class BlockReader;
class Preferences;
class NavLevel;
class PathSearch;
class NavPortal;
class NavRoom;
struct GameCallbackTable;
class ZelRoom;

class NavNet {
public:
    // Fixed rules of placement and linking.
    static constexpr float kLinkHeight = 3.0f;        // links are tested this far above the floor
    static constexpr float kMinSlopeDistance = 0.2f;  // shorter steps are not judged by slope
    static constexpr float kPortalOffset = 1.5f;  // portal nodes stand this far from the opening
    static constexpr float kMinSpacing = 7.0f;
    static constexpr float kCostWeight = 4.0f;  // weights of the nodes placed here
    static constexpr float kValueWeight = 7.0f;
    static constexpr float kLongLinkCost = 8.0f;
    static constexpr float kLongLinkValue = 7.0f;
    static constexpr float kNoPath = 1e8f;
    // Nearest-node look-ups reach no node this far (squared) or farther.
    static constexpr float kNearestReachSquared = 1e8f;
    // Two ends closer than this (squared) make no link.
    static constexpr float kMinLinkSquared = 0.5f;
    static constexpr int32_t kFileVersion = 1;

    // An empty net of the room.
    NavNet(NavRoom* room, ZelRoom* geometry);
    NavNet(const NavNet&) = delete;
    NavNet& operator=(const NavNet&) = delete;
    // Destroys every node of both lists (their links go with them).
    ~NavNet();

    ZelRoom* GetGeometry() const { return geometry_; }
    NavRoom* GetRoom() const { return room_; }
    float GetSpacing() const { return spacing_; }
    void SetSpacing(float spacing) { spacing_ = spacing; }
    // The floor angle, node spacing and grid shape the net is built with: those of the
    // preferences once Build runs, the defaults before.
    const NavParameters& GetParameters() const { return parameters_; }
    void SetParameters(const NavParameters& parameters) { parameters_ = parameters; }
    // The ordinary nodes; their positions are what the node-list callbacks hand out.
    NavNodeList& Nodes() { return nodes_; }
    const NavNodeList& Nodes() const { return nodes_; }
    // The PortalNavNodes.
    NavNodeList& PortalNodes() { return portalNodes_; }
    const NavNodeList& PortalNodes() const { return portalNodes_; }

    // Makes a link between the two nodes and threads it into both ends' chains, which own it
    // from then on (it goes with the first of its ends that is deleted). Length 0 stands for the
    // distance between the ends; a long link needs two portal nodes.
    static NavLink& AddLink(NavNode* from, NavNode* to, float cost, float value, bool isLong,
                            float length);

    // max(7, min(NodeSpacing, 0.125 x the larger horizontal extent of the geometry's bounds)).
    float SpacingFor(const ZelRoom& geometry) const;
    // The room file's name with its extension replaced by "NDS".
    static std::string NavFileName(const std::string& roomFileName);

    // --- Building (NavNet.cpp) ----------------------------------------------------------------
    // Reads the room's nav file, or builds the net from the floors when that fails; the portal
    // nodes are placed either way; the preferences choose the builder and give the net its
    // parameters.
    void Build(NavRoom& room, const Preferences& prefs);

    // --- Queries and placement (NavNet.cpp) ---------------------------------------------------
    // The ordinary node nearest to the point (first of equals); null when every node is 1e4 or
    // more away.
    NavNode* FindNearestNode(const Vertex3& point);
    NavNodeIter FindNearestNodeIter(const Vertex3& point);
    // The node within 0.125 of p, or a new node linked over [first, last) and put at the front
    // of the list whether or not it got links.
    NavNode* AddNode(const Vertex3& point, NavNodeIter first, NavNodeIter last, float linkSpacing,
                     float costWeight, float valueWeight);
    // The ordinary node nearest to p when it lies too close to p for a link (a node placed at p
    // could never be joined to it, so it serves in p's stead); null otherwise.
    NavNode* NodeTooCloseToLink(const Vertex3& point);
    // A new node on the floor at p linked to the net, or null (no floor at p's height without
    // force, or no link). `heights` is a floor-height buffer of 51 floats or null. `position`
    // names the new node in the list, or is the list end.
    NavNode* PlaceNode(NavNodeIter& position, const Vertex3& point, bool force, float costWeight,
                       float valueWeight, float* heights);
    NavNode* PlaceNodes(NavNodeIter& position, const Vertex3& point, bool force);
    // Links the node to every node of [first, last) that it can reach within 1.993 x spacing.
    void LinkNode(NavNode* node, NavNodeIter first, NavNodeIter last, float spacing);
    // Whether a character can walk straight from a to b.
    bool CanLink(const Vertex3& a, const Vertex3& b) const;
    // Deletes the node at the position and removes it from the list; the position becomes the
    // list end. Nothing at the end position.
    void EraseNode(NavNodeIter& position);
    // Deletes every ordinary node that has no link.
    void RemoveUnlinkedNodes();
    // Erases the node at a position handed out earlier when that position is still in the list
    // (the editor or an earlier request may have erased it); false when it is not.
    bool EraseIfListed(NavNodeIter position);

    // --- Nav file (NavNet_File.cpp) -----------------------------------------------------------
    // Every nav file the game or the content builder writes ends in a stamp of what it was built
    // from; one without a stamp, or whose stamp differs from the room's, is stale. kNoStamp
    // checks no stamp.
    static constexpr uint64_t kNoStamp = 0;
    // The stamp of a net built for the room: the room file's digest and the preferences that
    // choose and shape the builders.
    static uint64_t BuildStamp(const ZelRoom& geometry, const Preferences& prefs);

    // Writes the net stamped with `stamp` to a file of the run folder, whole or not at all;
    // throws ZelError naming the file and the cause.
    void Save(const std::string& fileName, uint64_t stamp);
    // False on any failure, a stale stamp too; nodes read before it stay in the net.
    bool Load(const std::string& fileName, uint64_t stamp = kNoStamp);
    // The nav file's bytes: the ordinary nodes in list order, each link between two of them
    // once, under its end that comes later in the list. Cut links (cost 0) are not written.
    void Write(std::ostream& out) const;
    // The stamp after the nodes, for a shipped nav file.
    static void WriteStamp(std::ostream& out, uint64_t stamp);
    // Appends the nodes and links of a nav file; throws ZelError naming `sourceName` on bad
    // data, and on a stamp that differs from `stamp` (unless kNoStamp). Nodes read before the
    // failure stay in the net.
    void Read(std::istream& in, const std::string& sourceName, uint64_t stamp = kNoStamp);

    // --- Long links and markers (NavNet_Links.cpp) -------------------------------------------
    // Long links between every pair of this room's portal nodes, with PathSearch lengths.
    void LinkPortalNodes(PathSearch& search);
    void BuildMarkers();
    void RebuildMarkers();

    // --- Portal nodes (NavNet_PortalNodes.cpp) ------------------------------------------------
    // The portal node of the link, joined to a room node just inside the opening and paired
    // with the far link's portal node when that exists; null without a room node.
    PortalNavNode* PlacePortalNodes(NavPortal& link, float costWeight, float valueWeight,
                                    bool adjust);
    // Makes `other` the node's twin; with adjust, moves the node to the room node beyond the
    // twin, carried into the node's room.
    static void SetTwin(PortalNavNode& node, PortalNavNode& other, bool adjust);

    // --- Automatic builders (NavNet_Builders.cpp) ---------------------------------------------
    void BuildGridNodes();
    void BuildEdgeNodes();
    // Whether a character of the width can stand at p: on a floor polygon with free headroom.
    bool IsStandable(const Vertex3& point, float width) const;
    // Whether no link of the node ends in octant k of it.
    static bool OctantFree(const NavNode& node, int octant);
    void LinkOctant(NavNode* node, int octant);
    void LinkOctants();

    using NodeChain = std::vector<NavNode*>;
    void SimplifyChains(float tolerance);
    void SimplifyChain(NavNode* start, NavLink* link, float tolerance);
    static bool ChainStraight(const NodeChain& chain, const NavNode& next, float tolerance);
    // One link between the chain's ends; the nodes between them are deleted.
    void MergeChain(const NodeChain& chain);

private:
    // A link as AddLink makes it, in the net's pool: for the records made while the level loads.
    NavLink& AddPooledLink(NavNode* from, NavNode* to, float cost, float value, bool isLong,
                           float length);
    // Read's records, from a reader over the file's bytes.
    void ReadRecords(BlockReader& reader, const std::string& sourceName, uint64_t stamp);

    ZelRoom* geometry_;
    NavRoom* room_;
    float spacing_ = 0.0f;
    NavParameters parameters_;
    // The nodes and links read from the nav file and those of the portals; declared before the
    // lists, it goes after the destructor has destroyed every node.
    NavPool pool_;
    NavNodeList nodes_;
    NavNodeList portalNodes_;
};

// Whether b lies in octant k (0..7, clockwise from +y) of a, in plan.
bool InOctant(const Vertex3& a, const Vertex3& b, int octant);

// Fills the nav entries of the AI library's callback table (node lists, placement, deletion
// queue, nav lock).
void AddNavCallbacks(GameCallbackTable& table);

// The level loader's nav pass: with CreateNodes, floors and a built net for every room (and the
// long links with CreateTopLinks, the floor outlines with ShowFloors); then with ShowNodes the
// markers of every room's net. Runs under the nav lock (the AI thread may already walk the nets).
void BuildLevelNavNets(NavLevel& level, const Preferences& prefs, std::recursive_mutex& navLock);
