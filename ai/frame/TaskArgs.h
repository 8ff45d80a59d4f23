// Named views of a task's argument slots. A task keeps its arguments as numbered 32-bit slots
// (saved and restored as such); what a slot means depends on the task kind. Code that reads or
// writes a task's arguments goes through the view of its kind, so that a slot's meaning is written
// down once, here.
#pragma once
#include <array>
#include <cstdint>

#include "ai/frame/TaskList.h"
#include "core/Vertex3.h"

namespace task_args {

// One argument slot of a task kind, read and written under its name.
template <int kIndex>
struct Slot {
    static constexpr int kSlot = kIndex;
    static int32_t Get(const NPCTask& task) { return task.GetArg(kIndex); }
    static void Set(NPCTask& task, int32_t value) { task.SetArg(kIndex, value); }
};

// ---- OBJECTIVES: the goal's place ----
// Arguments 0-5 the area's corners (whole units), 8-15 the room list, 16 the linked objective,
// 17 the priority, 18 the current room and 19 the goal id.
namespace objectives {

inline constexpr int kCorners = 2;
// The corners' coordinates, corner 0's x, y, z then corner 1's.
inline constexpr int kCornerSlots = 6;
inline constexpr int kFirstRoom = 8;
inline constexpr int kRoomCount = 8;
inline constexpr int kLinked = 16;
inline constexpr int kPriority = 17;
inline constexpr int kCurrentRoom = 18;
inline constexpr int kGoal = 19;

// A place slot that holds no point.
inline constexpr int32_t kNoPoint = 32767;

// Corner 0 is the objective's point; corner 1 the far corner of its area.
// One whole-unit coordinate of the corners, 0 to kCornerSlots - 1.
inline int32_t CornerSlot(const NPCTask& task, int slot) {
    return task.GetArg(slot);
}
inline Vertex3 Corner(const NPCTask& task, int corner) {
    const int first = corner * 3;
    return Vertex3(static_cast<float>(task.GetArg(first)),
                   static_cast<float>(task.GetArg(first + 1)),
                   static_cast<float>(task.GetArg(first + 2)));
}
inline void SetCorner(NPCTask& task, int corner, const Vertex3& at) {
    const int first = corner * 3;
    task.SetArg(first, static_cast<int32_t>(at.x));
    task.SetArg(first + 1, static_cast<int32_t>(at.y));
    task.SetArg(first + 2, static_cast<int32_t>(at.z));
}
// A corner whose three slots are all zero names no place.
inline bool HasCorner(const NPCTask& task, int corner) {
    const int first = corner * 3;
    return task.GetArg(first) != 0 || task.GetArg(first + 1) != 0 || task.GetArg(first + 2) != 0;
}

// Marks corner 0 as holding no point.
inline void ClearPoint(NPCTask& task) {
    for (int i = 0; i < 3; ++i) {
        task.SetArg(i, kNoPoint);
    }
}

// The room list ends at its first 0. Index kRoomCount reads the slot after the list (the
// linked objective), which some walks over the list take in.
inline int32_t Room(const NPCTask& task, int index) {
    return task.GetArg(kFirstRoom + index);
}
inline void SetRoom(NPCTask& task, int index, int32_t room) {
    task.SetArg(kFirstRoom + index, room);
}
inline int32_t CurrentRoom(const NPCTask& task) {
    return task.GetArg(kCurrentRoom);
}
inline void SetCurrentRoom(NPCTask& task, int32_t room) {
    task.SetArg(kCurrentRoom, room);
}

}  // namespace objectives

// ---- Training: a training task keeps its mission record as it stands (argument k is word k) ----
// Arguments 1-6 the area's corners, 1-9 the targets to shoot, 10 the NPC given the order, 11 the
// response said with it, 12 the trigger, 13 the message kind that completes the task, 14 the
// completions needed, 15 the partner to notify, 16 the linked training objective, 17 the
// completions counted, 18 the room.
namespace training {

inline constexpr int kShootTargets = 9;

inline constexpr int kFirstTarget = 1;
using Ordered = Slot<10>;
using Response = Slot<11>;
using Trigger = Slot<12>;
using Completion = Slot<13>;
using Count = Slot<14>;
using Notify = Slot<15>;
using Linked = Slot<16>;
using Completed = Slot<17>;
using Room = Slot<18>;

// Corner 0 (arguments 1-3) or 1 (arguments 4-6) of the task's area, as whole units.
inline int32_t AreaSlot(const NPCTask& task, int corner, int axis) {
    return task.GetArg(1 + corner * 3 + axis);
}
inline Vertex3 AreaCorner(const NPCTask& task, int corner) {
    return Vertex3(static_cast<float>(AreaSlot(task, corner, 0)),
                   static_cast<float>(AreaSlot(task, corner, 1)),
                   static_cast<float>(AreaSlot(task, corner, 2)));
}
inline int32_t ShootTarget(const NPCTask& task, int index) {
    return task.GetArg(kFirstTarget + index);
}

}  // namespace training

// ---- FORMATION: argument 0 the formation, 1-3 the NPCs holding its slots ----
namespace formation {

inline constexpr int kSlots = 3;

using Kind = Slot<0>;
// The holder of slot 1 to kSlots (0: free).
inline int32_t Holder(const NPCTask& task, int slot) {
    return task.GetArg(slot);
}

}  // namespace formation

// ---- PATROL: the waypoints, three whole-unit coordinates each, from argument 0 ----
namespace patrol {

inline void SetWaypointSlot(NPCTask& task, int slot, int32_t value) {
    task.SetArg(slot, value);
}

}  // namespace patrol

// ---- RALLY, REPAIR, RECHARGE, RELOAD, SUPPORT: argument 0 the NPC helped, 3-5 the meeting ----
namespace support {

inline constexpr int kFirstMeeting = 3;

using Patient = Slot<0>;
// The meeting point's whole-unit coordinate on axis 0 (x), 1 (y) or 2 (z).
inline int32_t MeetingCoord(const NPCTask& task, int axis) {
    return task.GetArg(kFirstMeeting + axis);
}
inline void ClearMeeting(NPCTask& task) {
    for (int axis = 0; axis < 3; ++axis) {
        task.SetArg(kFirstMeeting + axis, 0);
    }
}

}  // namespace support

// ---- Kinds with one argument, at 0 ----
namespace escort {
using Escorted = Slot<0>;  // the NPC escorted (0: none yet)
}
namespace circle_strafe {
using Circled = Slot<0>;
}
namespace hit_run {
using Hits = Slot<0>;  // the shots left before the run
}
// The room a squad on a capture or overwatch move goes to next (0: none), in argument 0 of the
// move's task.
namespace team_room {
using NextRoom = Slot<0>;
}

// ---- STANDSHOOT of a training goal: argument 0 the target, 1 the shots (record words 1, 14) ----
namespace stand_shoot {
inline void Set(NPCTask& task, int32_t target, int32_t shots) {
    task.SetArg(0, target);
    task.SetArg(1, shots);
}
}  // namespace stand_shoot

// ---- CHANGETEAM: arguments 0 and 1 from the betrayal record's words 1 and 2 ----
namespace change_team {
inline void Set(NPCTask& task, int32_t first, int32_t second) {
    task.SetArg(0, first);
    task.SetArg(1, second);
}
}  // namespace change_team

// ---- TARGETS: up to fifteen object ids, from argument 0 ----
namespace targets {

inline constexpr int kCount = 15;

inline int32_t Target(const NPCTask& task, int index) {
    return task.GetArg(index);
}

}  // namespace targets

// ---- added for the movement behaviours ----
namespace objectives {

// A corner's three slots as they stand, for traces and copies.
inline std::array<int32_t, 3> CornerSlots(const NPCTask& task, int corner) {
    const int first = corner * 3;
    return {task.GetArg(first), task.GetArg(first + 1), task.GetArg(first + 2)};
}
// Copies the first count slots of another objectives task.
inline void CopySlots(NPCTask& task, const NPCTask& from, int count) {
    for (int slot = 0; slot < count; ++slot) {
        task.SetArg(slot, from.GetArg(slot));
    }
}

}  // namespace objectives

namespace targets {

// The behaviours walk the first sixteen slots (a list made with room for more may fill them).
inline constexpr int kWalkedSlots = 16;

}  // namespace targets

// ---- FLOCKING: the guard the NPC keeps beside (0 while no one guards it) ----
namespace flocking {

using Guard = Slot<0>;

}  // namespace flocking

}  // namespace task_args
