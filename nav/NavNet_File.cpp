// The nav file ("NDS"): the ordinary nodes of a net with their links, little-endian.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <sstream>
#include <unordered_set>

#include "core/OutputFile.h"
#include "core/ZelError.h"
#include "nav/NavNet.h"
#include "nav/NodeGrid.h"
#include "platform/FileBytes.h"
#include "render/Preferences.h"
#include "stream/BlockObject.h"
#include "stream/BlockReader.h"
#include "world/ZelRoom.h"

namespace {

// A node in the file loads as the node already within this squared distance, if any.
constexpr float kSamePositionSquared = 0.00001f;
// The least squared reach that takes in every node within kSamePositionSquared.
const float kSameReachSquared =
    std::nextafter(kSamePositionSquared, std::numeric_limits<float>::infinity());
// Bytes of one link record, and the least bytes of one entry (a block header).
constexpr std::size_t kLinkRecordBytes = 20;
// Bytes of a node record before its links.
constexpr std::size_t kNodeRecordBytes = 32;
constexpr std::size_t kEntryBytes = 8;

const char* const kLoadProblem = "Problem loading NavNet.";
// The tag of the stamp record after the nodes ("NDSS" read as little-endian bytes).
constexpr int32_t kStampTag = 0x5353444E;
constexpr std::size_t kStampBytes = 12;
// Changes whenever the builders change what they place for the same room and preferences.
constexpr uint64_t kBuilderRevision = 2;

uint64_t MixStamp(uint64_t h, uint64_t value) {
    h ^= value + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
    return h;
}

uint64_t FloatBits(float value) {
    return std::bit_cast<uint32_t>(value);
}

float ReadFinite(BlockReader& reader) {
    const float value = reader.ReadFloat();
    if (!std::isfinite(value))
        reader.Fail("a nav net number is not finite");
    return value;
}

// The node nearest to a position a record names, as grid.Nearest within the nav net's reach
// answers. The position nearly always is a node's own: a node found within the merge distance
// is that answer already, and costs a look-up of the cells around the position alone.
NavNode* NodeAt(const NodeGrid& grid, const Vertex3& at) {
    if (NavNode* same = grid.Nearest(at, kSameReachSquared))
        return same;
    return grid.Nearest(at, NavNet::kNearestReachSquared);
}

Vertex3 ReadPosition(BlockReader& reader) {
    const float x = ReadFinite(reader);
    const float y = ReadFinite(reader);
    const float z = ReadFinite(reader);
    return Vertex3(x, y, z);
}

}  // namespace

void NavNet::Write(std::ostream& out) const {
    blockio::WriteInt32(out, static_cast<int32_t>(nodes_.size()));
    // A link is written when its second end is met; the first end only remembers it.
    std::unordered_set<const NavLink*> met;
    std::vector<const NavLink*> due;
    for (const NavNode* node : nodes_) {
        due.clear();
        for (const NavLink* link = node->GetFirstLink(); link; link = link->NextAt(node)) {
            const NavNode* other = link->OtherEnd(node);
            if (other == nullptr || other->IsPortal() || node->IsPortal() ||
                link->GetCost() <= 0.0f)
                continue;
            if (!met.insert(link).second)
                due.push_back(link);
        }
        blockio::WriteHeader(out, NavNode::kBlockType, kFileVersion);
        const Vertex3& at = node->GetPosition();
        blockio::WriteFloat(out, at.x);
        blockio::WriteFloat(out, at.y);
        blockio::WriteFloat(out, at.z);
        blockio::WriteFloat(out, node->GetCostWeight());
        blockio::WriteFloat(out, node->GetValueWeight());
        blockio::WriteInt32(out, static_cast<int32_t>(due.size()));
        for (const NavLink* link : due) {
            const Vertex3& there = link->OtherEnd(node)->GetPosition();
            blockio::WriteFloat(out, there.x);
            blockio::WriteFloat(out, there.y);
            blockio::WriteFloat(out, there.z);
            blockio::WriteFloat(out, link->GetCost());
            blockio::WriteFloat(out, link->GetValue());
        }
    }
}

uint64_t NavNet::BuildStamp(const ZelRoom& geometry, const Preferences& prefs) {
    const NavParameters& nav = prefs.Nav();
    uint64_t h = MixStamp(kBuilderRevision, geometry.GetFileDigest());
    h = MixStamp(h, prefs.Flag(kPrefEdgeNodes) ? 1 : 0);
    h = MixStamp(h, nav.hexGrid ? 1 : 0);
    h = MixStamp(h, FloatBits(nav.spacing));
    h = MixStamp(h, FloatBits(nav.floorCos));
    h = MixStamp(h, FloatBits(nav.floorSin));
    return h != kNoStamp ? h : 1;
}

void NavNet::WriteStamp(std::ostream& out, uint64_t stamp) {
    blockio::WriteInt32(out, kStampTag);
    blockio::WriteInt32(out, static_cast<int32_t>(static_cast<uint32_t>(stamp)));
    blockio::WriteInt32(out, static_cast<int32_t>(static_cast<uint32_t>(stamp >> 32)));
}

void NavNet::Save(const std::string& fileName, uint64_t stamp) {
    // Only inside the run folder, whatever room file name a level gives; the file replaces the
    // old one whole or not at all.
    OutputFile out(fileName, std::ios_base::binary, AtomicFile::Where::InsideWorkingDirectory);
    Write(out);
    WriteStamp(out, stamp);
    out.Commit();
}

bool NavNet::Load(const std::string& fileName, uint64_t stamp) {
    try {
        const platform::FileBytes file(fileName);
        BlockReader reader(file.Bytes(), fileName);
        ReadRecords(reader, fileName, stamp);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void NavNet::Read(std::istream& in, const std::string& sourceName, uint64_t stamp) {
    BlockReader reader(in, sourceName);
    ReadRecords(reader, sourceName, stamp);
}

void NavNet::ReadRecords(BlockReader& reader, const std::string& sourceName, uint64_t stamp) {
    // The nearest-node look-ups of the records go through a grid of the net's nodes, in list
    // order; it answers as FindNearestNode does.
    NodeGrid grid(spacing_ > 0.0f ? spacing_ : kMinSpacing);
    const int nodeCount = reader.CheckCount(reader.ReadInt32(), kEntryBytes, "nav nodes");
    grid.Reserve(nodes_.size() + static_cast<std::size_t>(nodeCount));
    for (NavNode* node : nodes_)
        grid.Add(node);
    // Room for the file's nodes and, in the bytes after their records, at most this many links.
    const auto remaining = static_cast<std::size_t>(reader.Remaining());
    const std::size_t nodeBytes = static_cast<std::size_t>(nodeCount) * kNodeRecordBytes;
    const std::size_t linkBound = (remaining - std::min(remaining, nodeBytes)) / kLinkRecordBytes;
    pool_.Reserve(static_cast<std::size_t>(nodeCount) * sizeof(NavNode) +
                  linkBound * sizeof(NavLink));
    for (int n = 0; n < nodeCount; ++n) {
        const int32_t type = reader.ReadInt32();
        if (type != NavNode::kBlockType) {
            // Another block: read whole through the registry and dropped, without link records.
            reader.Unread(4);
            delete reader.ReadObject();
            continue;
        }
        reader.ReadInt32();  // version
        const Vertex3 position = ReadPosition(reader);
        const float costWeight = ReadFinite(reader);
        const float valueWeight = ReadFinite(reader);
        // The node within the merge distance, if any: the nearest node is, when it lies that near.
        NavNode* node = grid.Nearest(position, kSameReachSquared);
        if (node == nullptr) {
            node = pool_.Make<NavNode>(position, costWeight, valueWeight);
            nodes_.push_back(node);
            grid.Add(node);
        }
        const int linkCount = reader.CheckCount(reader.ReadInt32(), kLinkRecordBytes, "nav links");
        for (int k = 0; k < linkCount; ++k) {
            const Vertex3 there = ReadPosition(reader);
            const float cost = ReadFinite(reader);
            const float value = ReadFinite(reader);
            NavNode* other = NodeAt(grid, there);
            if (other == node)
                continue;
            if (other == nullptr)
                throw ZelError(std::string(kLoadProblem) + " (" + sourceName + ")");
            AddPooledLink(node, other, cost, value, false, 0.0f);
        }
    }
    if (stamp == kNoStamp)
        return;
    // Every nav file ends in the stamp of what it was built from. Without one, nothing tells
    // whose nodes these are (another room's would load silently): it is rebuilt as a stale one.
    if (reader.Remaining() != static_cast<long long>(kStampBytes))
        reader.Fail("the nav file has no stamp of its room file");
    const int32_t tag = reader.ReadInt32();
    const uint64_t low = static_cast<uint32_t>(reader.ReadInt32());
    const uint64_t high = static_cast<uint32_t>(reader.ReadInt32());
    if (tag != kStampTag)
        reader.Fail("the nav file has no stamp of its room file");
    if ((low | high << 32) != stamp)
        reader.Fail("the nav file is stale: its room file or nav preferences changed");
}
