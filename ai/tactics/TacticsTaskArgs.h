// Named views of the argument slots of the task kinds that only the movement behaviours read
// (the OBJECTIVES and TARGETS views are in ai/frame/TaskArgs.h). A slot's meaning per kind is
// written down here once.
#pragma once
#include <array>
#include <cstdint>

#include "ai/frame/NPCPlayer.h"
#include "ai/frame/TaskArgs.h"
#include "ai/frame/TaskList.h"
#include "core/Vertex3.h"

namespace task_args {

namespace detail {

// A point kept in three whole-unit slots from first.
inline Vertex3 PointAt(const NPCTask& task, int first) {
    return Vertex3(static_cast<float>(task.GetArg(first)),
                   static_cast<float>(task.GetArg(first + 1)),
                   static_cast<float>(task.GetArg(first + 2)));
}
inline void SetPointAt(NPCTask& task, int first, const Vertex3& at) {
    task.SetArg(first, Trunc(at.x));
    task.SetArg(first + 1, Trunc(at.y));
    task.SetArg(first + 2, Trunc(at.z));
}
// The three slots as they stand, for traces.
inline std::array<int32_t, 3> SlotsAt(const NPCTask& task, int first) {
    return {task.GetArg(first), task.GetArg(first + 1), task.GetArg(first + 2)};
}

}  // namespace detail

// ---- PATROL: a route of points, or an area between two corners, in one room ----
// Arguments 0-14 the points (three slots each; the area form: its two corners, with m_iUsed 1 to
// 5), 18 the room.
namespace patrol {

using Room = Slot<18>;

inline Vertex3 Point(const NPCTask& task, int index) {
    return detail::PointAt(task, index * 3);
}
inline void SetPoint(NPCTask& task, int index, const Vertex3& at) {
    detail::SetPointAt(task, index * 3, at);
}
inline std::array<int32_t, 3> PointSlots(const NPCTask& task, int index) {
    return detail::SlotsAt(task, index * 3);
}
inline bool HasPoint(const NPCTask& task, int index) {
    const std::array<int32_t, 3> slots = PointSlots(task, index);
    return slots[0] != 0 || slots[1] != 0 || slots[2] != 0;
}
// Takes the objective's area, its two corners slot for slot, as the patrol's.
inline void SetArea(NPCTask& task, const NPCTask& objective) {
    for (int corner = 0; corner < objectives::kCorners; ++corner) {
        const std::array<int32_t, 3> slots = objectives::CornerSlots(objective, corner);
        for (int axis = 0; axis < 3; ++axis) {
            task.SetArg(corner * 3 + axis, slots[static_cast<size_t>(axis)]);
        }
    }
    task.m_iUsed = 5;
}
}  // namespace patrol

// ---- The plain moves: a place kept as OBJECTIVES keeps it, the point in 0-2, the room in 18 ----
namespace move {

using Room = Slot<objectives::kCurrentRoom>;

inline Vertex3 Point(const NPCTask& task) {
    return objectives::Corner(task, 0);
}

}  // namespace move

// ---- STANDSHOOT in training: the target and the shots left ----
namespace stand_shoot {

using Target = Slot<0>;
using ShotsLeft = Slot<1>;

}  // namespace stand_shoot

// ---- CHANGETEAM: the team and squad the NPC joins ----
namespace change_team {

using Team = Slot<0>;
using Squad = Slot<1>;

}  // namespace change_team

// ---- The moves to help (REPAIR, RALLY, SUPPORT, RECHARGE, RELOAD): the NPC helped (0: none
// chosen) and the meeting point ----
namespace help {

using Helped = Slot<0>;

inline void SetMeeting(NPCTask& task, const Vertex3& at) {
    detail::SetPointAt(task, 3, at);
}

}  // namespace help

// ---- CAPTURE: the captive decided on (a target id, 0: none yet); in training, the completion
// code (13) and the partner to notify (15) ----
namespace capture {

using Captive = Slot<1>;
using TrainingCompletion = Slot<13>;
using TrainingPartner = Slot<15>;

}  // namespace capture

// ---- ESCORT: the escortee (0: none) ----
namespace escort {

using Escortee = Slot<0>;

}  // namespace escort

// ---- FORMATION: the formation (0: none) and the members holding its stations 1-3 ----
namespace formation {

inline constexpr int kStations = 3;

using Formation = Slot<0>;

inline void SetHolder(NPCTask& task, int station, int32_t id) {
    task.SetArg(station, id);
}
// The first station that the NPC holds or that is free; 0 when none is.
inline int StationFor(const NPCTask& task, int32_t id) {
    for (int station = 1; station <= kStations; ++station) {
        const int32_t holder = task.GetArg(station);
        if (holder == id || holder == 0) {
            return station;
        }
    }
    return 0;
}

}  // namespace formation

// ---- CIRCLESTRAFE: the target (0: none chosen) ----
namespace circle_strafe {

using Target = Slot<0>;

}  // namespace circle_strafe

// ---- HITRUN, AMBUSH: the hits left in the hit phase (0: the run phase) ----
namespace hit_run {

using HitsLeft = Slot<0>;

}  // namespace hit_run

}  // namespace task_args
