// The named locations of a mission: room, point and area.
#pragma once
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/BBox.h"
#include "core/Vertex3.h"

struct MissionLocation {
    int32_t m_lRoom = 0;
    std::string m_strName;
    Vertex3 m_vxPosition;
    BBox m_bbArea;

    void Save(std::ostream& out) const;
    void Load(std::istream& in);
};

class MissionLocationList {
public:
    void Add(std::unique_ptr<MissionLocation> location);
    MissionLocation* Find(const std::string& name) const;
    // Room and point of a named location; a location without a point gives (room, 1e8, 1e8).
    // False, with the outs untouched, when no location has that name.
    bool GetLocation(const std::string& name, int32_t& room, Vertex3& point) const;
    void Clear() { m_locations.clear(); }
    size_t Size() const { return m_locations.size(); }

    auto begin() const { return m_locations.begin(); }
    auto end() const { return m_locations.end(); }

    void Save(std::ostream& out) const;
    void Load(std::istream& in);

private:
    std::vector<std::unique_ptr<MissionLocation>> m_locations;
};
