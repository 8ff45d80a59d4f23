#pragma once
// A squad on a small nav net for the squad tactics' tests: NPC records the game knows as stopped
// characters, the tactics of a bound AI, and the pings and calls the tactics queue for Command AI.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "ai/command/CommandAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/MessageQueue.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "ai/tactics/TacticsAI.h"
#include "core/CAICommands.h"
#include "core/CAIGameMessages.h"
#include "tests/ai/AITestSupport.h"
#include "tests/ai/NavFixtures.h"

class SquadTacticsTest : public ::testing::Test {
protected:
    static constexpr uint32_t kNow = 100000;

    SquadTacticsTest() { bound.host.SetTime(kNow); }

    ZelAI& AI() { return *bound.ai; }
    NPCMap& Map() { return bound.ai->GetNPCMap(); }
    CommandAI& Command() { return static_cast<CommandAI&>(*bound.ai->GetCommandSide()); }
    TacticsAI& Tactics() { return static_cast<TacticsAI&>(Command().Tactics()); }

    // A live, fit AI member of team 50 squad 1 on goal 300, known to the game at its place.
    NPCPlayer* NPC(int32_t id, const Vertex3& loc = {0, 0, 0}, int32_t room = 1) {
        NPCPlayer* npc = &NpcBuilder(id)
                              .Squad(1)
                              .Room(room)
                              .At(loc)
                              .Goal(300)
                              .Task(NPC_TASK_FORMATION)
                              .AddTo(Map());
        Known(*npc);
        return npc;
    }
    // Tells the game the record's room and position (a stopped character).
    void Known(const NPCPlayer& npc) {
        FakeGameHost::Object object;
        object.room = npc.m_lRoom;
        object.position = npc.m_vxLoc;
        object.width = npc.m_rWidth;
        object.height = npc.m_rHeight;
        bound.host.SetObject(npc.m_iID, object);
    }
    // Gives the NPC a task of its goal with arguments from index 0 on.
    static NPCTask* GiveTask(NPCPlayer& npc, int kind, std::initializer_list<int32_t> args,
                             int32_t used = -1, int32_t capacity = 20) {
        auto task =
            std::make_unique<NPCTask>(static_cast<uint32_t>(kind), npc.m_iGoal, 0, capacity);
        int i = 0;
        for (int32_t a : args) {
            task->SetArg(i++, a);
        }
        task->m_iUsed = used >= 0 ? used : static_cast<int32_t>(args.size());
        NPCTask* raw = task.get();
        npc.m_taskList.Add(task);
        return raw;
    }
    NPCGoal* Goal(int32_t id, int type, int32_t linked = 0) {
        auto goal = std::make_unique<NPCGoal>();
        goal->m_iID = id;
        goal->m_ucType = static_cast<uint8_t>(type);
        goal->m_iLinkedGoal = linked;
        goal->m_iDefaultTask = GoalList::DefaultTaskOf(type);
        NPCGoal* raw = goal.get();
        AI().GetGoals().Add(std::move(goal));
        return raw;
    }

    // Takes every queued message: the ids of the NPCs pinged (arrivals), in queue order, and the
    // calls.
    struct Queued {
        std::vector<int32_t> pings;
        std::vector<std::unique_ptr<CAIMessage>> calls;
    };
    Queued TakeQueue() {
        Queued queued;
        while (std::unique_ptr<CAIMessage> message = AI().GetMsgQueue().Pop()) {
            if (message->GetType() == NPC_ARRIVED) {
                queued.pings.push_back(static_cast<const CAIArrivedMsg&>(*message).GetNPCID());
            } else {
                queued.calls.push_back(std::move(message));
            }
        }
        return queued;
    }

    BoundAI bound;
    ScopedTrace trace;
    NavNet net{bound.host};
};
