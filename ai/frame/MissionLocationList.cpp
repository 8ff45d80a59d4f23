/*
 * Stores named mission locations in the order they were added, finds them by a linear scan over
 * the exact name, and saves and loads them in binary form. GetLocation builds on Find and turns a
 * location into a room and a point. If names repeat, the first one added wins.
 */
#include "ai/frame/MissionLocationList.h"

#include "ai/frame/BinaryStream.h"
#include "ai/frame/NPCPlayer.h"

void MissionLocation::Save(std::ostream& out) const {
    binio::WriteI32(out, m_lRoom);
    binio::WriteString(out, m_strName);
    binio::WriteVertex(out, m_vxPosition);
    binio::WriteVertex(out, m_bbArea.min);
    binio::WriteVertex(out, m_bbArea.max);
}

void MissionLocation::Load(std::istream& in) {
    m_lRoom = binio::ReadI32(in, "location room");
    m_strName = binio::ReadString(in);
    m_vxPosition = binio::ReadVertex(in, "location position");
    // The two corners are read in separate statements, which fixes their order as minimum, then
    // maximum, as Save writes them.
    const Vertex3 lo = binio::ReadVertex(in, "location area");
    const Vertex3 hi = binio::ReadVertex(in, "location area");
    m_bbArea = BBox(lo, hi);
}

void MissionLocationList::Add(std::unique_ptr<MissionLocation> location) {
    if (location) {
        m_locations.push_back(std::move(location));
    }
}

MissionLocation* MissionLocationList::Find(const std::string& name) const {
    for (const auto& location : m_locations) {
        if (location->m_strName == name) {
            return location.get();
        }
    }
    return nullptr;
}

bool MissionLocationList::GetLocation(const std::string& name, int32_t& room,
                                      Vertex3& point) const {
    const MissionLocation* location = Find(name);
    if (!location) {
        return false;
    }
    room = location->m_lRoom;
    const Vertex3& p = location->m_vxPosition;
    // A point of exactly (0, 0, 0) counts as not set; one non-zero coordinate is enough to use it.
    // Without a point, room 7 gives (7, kNoCoord, kNoCoord).
    if (p.x != 0.0f || p.y != 0.0f || p.z != 0.0f) {
        point = p;
    } else {
        point = Vertex3(static_cast<float>(room), kNoCoord, kNoCoord);
    }
    return true;
}

void MissionLocationList::Save(std::ostream& out) const {
    binio::WriteI32(out, static_cast<int32_t>(m_locations.size()));
    for (const auto& location : m_locations) {
        location->Save(out);
    }
}

void MissionLocationList::Load(std::istream& in) {
    // Room, an empty name and nine floats.
    std::vector<std::unique_ptr<MissionLocation>> loaded;
    binio::ReadRecords<MissionLocation>(in, "mission locations", 41, [&](auto& location) {
        loaded.push_back(std::move(location));
    });
    // The swap comes after all reading, so an exception leaves the old list in place.
    m_locations.swap(loaded);
}
