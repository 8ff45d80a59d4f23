// The nav file ("NDS"): the ordinary nodes of a net with their links, little-endian.
#include <cmath>
#include <sstream>
#include <unordered_set>

#include "core/InputFile.h"
#include "core/OutputFile.h"
#include "core/ZelError.h"
#include "nav/NavNet.h"
#include "stream/BlockObject.h"
#include "stream/BlockReader.h"

namespace {

// A node in the file loads as the node already within this squared distance, if any.
constexpr float kSamePositionSquared = 0.00001f;
// Bytes of one link record, and the least bytes of one entry (a block header).
constexpr std::size_t kLinkRecordBytes = 20;
constexpr std::size_t kEntryBytes = 8;

const char* const kLoadProblem = "Problem loading NavNet.";

float ReadFinite(BlockReader& reader) {
    const float value = reader.ReadFloat();
    if (!std::isfinite(value))
        reader.Fail("a nav net number is not finite");
    return value;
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

void NavNet::Save(const std::string& fileName) {
    // The bytes are made first, so a failing file never leaves the net half-walked.
    std::ostringstream bytes;
    Write(bytes);
    OutputFile out(fileName, std::ios_base::binary | std::ios_base::trunc);
    const std::string data = bytes.str();
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.flush();
}

bool NavNet::Load(const std::string& fileName) {
    try {
        InputFile in(fileName);
        Read(in, fileName);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void NavNet::Read(std::istream& in, const std::string& sourceName) {
    BlockReader reader(in, sourceName);
    const int nodeCount = reader.CheckCount(reader.ReadInt32(), kEntryBytes, "nav nodes");
    for (int n = 0; n < nodeCount; ++n) {
        const int32_t type = reader.ReadInt32();
        if (type != NavNode::kBlockType) {
            // Another block: read whole through the registry and dropped, without link records.
            in.seekg(-4, std::ios_base::cur);
            if (!in)
                reader.Fail("a nav net block cannot be skipped");
            delete reader.ReadObject();
            continue;
        }
        reader.ReadInt32();  // version
        const Vertex3 position = ReadPosition(reader);
        const float costWeight = ReadFinite(reader);
        const float valueWeight = ReadFinite(reader);
        NavNode* node = FindNearestNode(position);
        if (node == nullptr ||
            (node->GetPosition() - position).LengthSquared() > kSamePositionSquared) {
            node = new NavNode(position, costWeight, valueWeight);
            nodes_.push_back(node);
        }
        const int linkCount = reader.CheckCount(reader.ReadInt32(), kLinkRecordBytes, "nav links");
        for (int k = 0; k < linkCount; ++k) {
            const Vertex3 there = ReadPosition(reader);
            const float cost = ReadFinite(reader);
            const float value = ReadFinite(reader);
            NavNode* other = FindNearestNode(there);
            if (other == node)
                continue;
            if (other == nullptr)
                throw ZelError(std::string(kLoadProblem) + " (" + sourceName + ")");
            new NavLink(node, other, cost, value, false, 0.0f);
        }
    }
}
