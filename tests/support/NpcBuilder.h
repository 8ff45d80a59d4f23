#pragma once
// The one way tests make an NPC record of the AI library: a live, fit, AI-controlled fighter
// (health 99, width 1, height 2, class 3, control 1) of team 50, squad 0, in room 1 at the origin;
// each setter changes what the test needs, by name, and AddTo hands the record to a map. Blank
// starts from a record with nothing but its id, for the tests of the records and maps themselves.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "ai/frame/NPCMap.h"
#include "ai/frame/NPCPlayer.h"
#include "core/Vertex3.h"

namespace testsupport {

class NpcBuilder {
public:
    explicit NpcBuilder(int32_t id) {
        record_.m_iID = id;
        record_.m_ucTeamID = 50;
        record_.m_lRoom = record_.m_lLastRoom = 1;
        record_.m_vxLoc = Vertex3(0.0f, 0.0f, 0.0f);
        record_.m_ucHealth = 99;
        record_.m_rWidth = 1.0f;
        record_.m_rHeight = 2.0f;
        record_.m_ucClassID = 3;
        record_.m_ucControl = 1;
    }

    static NpcBuilder Blank(int32_t id) {
        NpcBuilder builder;
        builder.record_.m_iID = id;
        return builder;
    }

    NpcBuilder& Team(uint8_t team) { return Set(record_.m_ucTeamID, team); }
    NpcBuilder& Squad(uint8_t squad) { return Set(record_.m_ucSquadID, squad); }
    // The room it stands in, which is also the room it was last in.
    NpcBuilder& Room(int32_t room) {
        record_.m_lLastRoom = room;
        return Set(record_.m_lRoom, room);
    }
    NpcBuilder& At(const Vertex3& loc) { return Set(record_.m_vxLoc, loc); }
    NpcBuilder& Goal(int32_t goal) { return Set(record_.m_iGoal, goal); }
    NpcBuilder& Task(int32_t task) { return Set(record_.m_iTask, task); }
    NpcBuilder& Health(uint8_t health) { return Set(record_.m_ucHealth, health); }
    NpcBuilder& Size(float width, float height) {
        record_.m_rWidth = width;
        return Set(record_.m_rHeight, height);
    }
    NpcBuilder& Class(uint8_t classId) { return Set(record_.m_ucClassID, classId); }
    // 0 is the player's own character, 1 an AI-controlled one.
    NpcBuilder& Control(uint8_t control) { return Set(record_.m_ucControl, control); }
    NpcBuilder& Seed(uint16_t seed) { return Set(record_.m_usSeed, seed); }
    NpcBuilder& Name(const std::string& name) { return Set(record_.m_strName, name); }

    std::unique_ptr<NPCPlayer> Build() { return std::make_unique<NPCPlayer>(std::move(record_)); }

    // The record, now in the map; an id the map already holds is an error that names it.
    NPCPlayer& AddTo(NPCMap& map) {
        auto record = Build();
        NPCPlayer& added = *record;
        if (!map.Add(record))
            throw std::logic_error("NPC " + std::to_string(added.m_iID) + " is already in the map");
        return added;
    }

private:
    NpcBuilder() = default;

    template <class Field, class Value>
    NpcBuilder& Set(Field& field, Value value) {
        field = std::move(value);
        return *this;
    }

    NPCPlayer record_;
};

}  // namespace testsupport
