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
inline constexpr int kFirstRoom = 8;
inline constexpr int kRoomCount = 8;
inline constexpr int kLinked = 16;
inline constexpr int kPriority = 17;
inline constexpr int kCurrentRoom = 18;
inline constexpr int kGoal = 19;

// A place slot that holds no point.
inline constexpr int32_t kNoPoint = 32767;

// Corner 0 is the objective's point; corner 1 the far corner of its area.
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

inline int32_t Room(const NPCTask& task, int index) {
    return task.GetArg(kFirstRoom + index);
}
inline int32_t CurrentRoom(const NPCTask& task) {
    return task.GetArg(kCurrentRoom);
}
inline void SetCurrentRoom(NPCTask& task, int32_t room) {
    task.SetArg(kCurrentRoom, room);
}

}  // namespace objectives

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
