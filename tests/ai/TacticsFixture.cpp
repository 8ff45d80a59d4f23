/*
 * Sets up a small AI world for the movement tests and reads back what a behaviour did in it. The
 * building helpers keep two views in step: the NPC record in the AI's map and the object the fake
 * host holds under the same id. A test builds nodes, NPCs and a task, calls one behaviour, then
 * reads the commands recorded by the host and the messages in the AI's queue. ExpectInvariants
 * comes last, while the game time is still that of the recorded commands.
 */
#include "tests/ai/TacticsFixture.h"

#include <gtest/gtest.h>

#include "ai/frame/Astar.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/MessageQueue.h"
#include "ai/frame/NPCKinds.h"
#include "core/CAIGameMessages.h"

// m_net is built from m_bound.host, so m_bound must stay declared before m_net in the class.
TacticsFixture::TacticsFixture()
    : m_bound(TestFiles{{"AI.rsp", kMinimalResponses}}, kNow), m_net(m_bound.host) {
    AI().SetRandomState(0);
}

TacticsFixture::~TacticsFixture() {
    // Members are destroyed in reverse order, so without this reset the net would go before the AI
    // that works on its nodes.
    m_bound.ai.reset();
    m_bound.host.ClearCommands();
}

// The cast is unchecked: it relies on the bound AI having a CommandAI as its command side, as
// Tactics() relies on a TacticsAI.
CommandAI& TacticsFixture::Command() {
    return static_cast<CommandAI&>(*AI().GetCommandSide());
}

TacticsAI& TacticsFixture::Tactics() {
    return static_cast<TacticsAI&>(Command().Tactics());
}

std::vector<NavNode*> TacticsFixture::Line(int32_t room, const Vertex3& start, int count,
                                           float spacing) {
    std::vector<NavNode*> nodes;
    for (int i = 0; i < count; ++i) {
        // With start x 10, spacing 10 and count 4 the nodes stand at x = 10, 20, 30 and 40; a
        // count of 0 gives an empty vector.
        nodes.push_back(
            m_net.AddNode(room, start + Vertex3(static_cast<float>(i) * spacing, 0.0f, 0.0f)));
        if (i > 0) {
            m_net.Link(nodes[static_cast<size_t>(i - 1)], nodes.back());
        }
    }
    return nodes;
}

NPCPlayer& TacticsFixture::AddNPC(int32_t id, uint8_t team, int32_t room, const Vertex3& loc,
                                  uint8_t squad) {
    NPCPlayer* npc =
        &NpcBuilder(id).Team(team).Squad(squad).Room(room).At(loc).Seed(0).AddTo(AI().GetNPCMap());
    // The object gets copies of stance and speed, so a test that later sets them on the NPC does
    // not change the object by that.
    FakeGameHost::Object object;
    object.room = room;
    object.position = loc;
    object.stance = npc->m_iStance;
    object.speed = npc->m_spSpeed;
    Host().SetObject(id, object);
    return *npc;
}

void TacticsFixture::GiveWeapon(NPCPlayer& npc, int32_t range) {
    auto weapon = std::make_unique<NPCWeapon>();
    weapon->m_iID = 1;
    weapon->m_iRange = range;
    weapon->m_iAmmo = 100;
    npc.m_weaponList.Add(std::move(weapon));
    // Must equal the m_iID given above, since the current weapon is named by id.
    npc.m_iWeapon = 1;
}

NPCPlayer& TacticsFixture::AddEnemy(int32_t id, int32_t room, const Vertex3& loc, uint8_t team) {
    // Squad 9 keeps the enemy out of squad 1, the default of AddNPC.
    NPCPlayer& enemy = AddNPC(id, team, room, loc, 9);
    enemy.m_dwState |= NPC_SEEN_STATE;
    return enemy;
}

void TacticsFixture::Place(NPCPlayer& npc, int32_t room, const Vertex3& loc) {
    npc.m_lRoom = room;
    // Both rooms are set, so the record shows no room change after the move.
    npc.m_lLastRoom = room;
    npc.m_vxLoc = loc;
    FakeGameHost::Object& object = Host().GetObject(npc.m_iID);
    object.room = room;
    object.position = loc;
}

TacticsFixture::GoalTask TacticsFixture::GiveTask(NPCPlayer& npc, int goalType, int taskKind,
                                                  int32_t used) {
    auto goal = std::make_unique<NPCGoal>();
    goal->m_iID = m_nextGoal++;
    goal->m_ucType = static_cast<uint8_t>(goalType);
    NPCGoal* raw = goal.get();
    AI().GetGoals().Add(std::move(goal));
    // Must be set before AddTask, which reads m_iGoal to tie the task to its goal.
    npc.m_iGoal = raw->m_iID;
    npc.m_iTask = taskKind;
    return {raw, &AddTask(npc, taskKind, used)};
}

NPCTask& TacticsFixture::AddTask(NPCPlayer& npc, int taskKind, int32_t used) {
    auto task = std::make_unique<NPCTask>(static_cast<uint32_t>(taskKind), npc.m_iGoal, used, 32);
    // Read before Add receives the unique_ptr itself, so the returned reference does not depend on
    // what Add leaves in it.
    NPCTask* raw = task.get();
    npc.m_taskList.Add(task);
    return *raw;
}

// Only the point decides: looker, room and flags are ignored. A test where blocking characters
// matter has to install its own visibility function. Whatever the script captures by reference
// must outlive its use by the host.
void TacticsFixture::SeeWhere(std::function<bool(const Vertex3&)> seen) {
    Host().SetVisibility(
        [seen](int32_t, int32_t, const Vertex3& point, int32_t, uint32_t) { return seen(point); });
}

std::vector<TacticsFixture::Move> TacticsFixture::Moves() const {
    std::vector<Move> moves;
    for (const CAIMoveCmd* m : m_bound.host.CommandsOf<CAIMoveCmd>(NPC_MOVE_CMD)) {
        moves.push_back({m->GetNPCID(), m->GetDestination(), m->GetMoveCode(), m->GetTime()});
    }
    return moves;
}

std::vector<const CAIStanceCmd*> TacticsFixture::Stances() const {
    return m_bound.host.CommandsOf<CAIStanceCmd>(NPC_STANCE_CMD);
}

std::vector<const CAIShootCmd*> TacticsFixture::Shots() const {
    return m_bound.host.CommandsOf<CAIShootCmd>(NPC_SHOOT_CMD);
}

std::vector<std::pair<int32_t, uint32_t>> TacticsFixture::PingCallbacks() const {
    std::vector<std::pair<int32_t, uint32_t>> found;
    for (const CAICallbackRequest* r :
         m_bound.host.CommandsOf<CAICallbackRequest>(NPC_REQUEST_CALLBACK)) {
        // The callback is compared first because the argument is cast to GameCallbackContext only
        // for ping requests. A request made at 100000 and due at 100600 is reported as 600.
        if (r->GetCallback() == NPCPingCallBackProc) {
            const auto* context = static_cast<const GameCallbackContext*>(r->GetArgument());
            found.emplace_back(context->m_iNPC, r->GetFireTime() - r->GetTime());
        }
    }
    return found;
}

std::vector<int32_t> TacticsFixture::TakePings() {
    std::vector<int32_t> pinged;
    MessageQueue& queue = AI().GetMsgQueue();
    std::vector<std::unique_ptr<CAIMessage>> others;
    while (auto message = queue.Pop()) {
        if (message->GetType() == NPC_ARRIVED) {
            pinged.push_back(static_cast<const CAIArrivedMsg&>(*message).GetNPCID());
        } else {
            // Set aside until the queue is empty; pushing back inside the loop would keep it from
            // ending. They return in the order they were popped.
            others.push_back(std::move(message));
        }
    }
    for (auto& message : others) {
        queue.Push(std::move(message));
    }
    return pinged;
}

// NPC records keep their state, so a second call of a behaviour can be judged alone while still
// seeing flags the first one set.
void TacticsFixture::ClearRecord() {
    m_bound.host.ClearCommands();
    AI().GetMsgQueue().Clear();
}

void TacticsFixture::ExpectInvariants(const std::string& where) {
    SCOPED_TRACE(where);
    EXPECT_EQ(m_net.Outstanding(), 0) << "temporary nodes not handed back";
    const Astar& astar = AI().GetAstar(ZelAI::kAISlot);
    EXPECT_EQ(astar.m_iVisibility, 0);
    EXPECT_EQ(astar.m_bOccupied, 0);
    EXPECT_EQ(Host().SnapshotsMade(), Host().SnapshotsDeleted());
    // Commands are compared with the present time, so a test that advances the clock must call
    // ClearRecord before recording more.
    const uint32_t now = Host().Now();
    for (const Move& m : Moves()) {
        EXPECT_NE(m.point.x, kNoCoord) << "move to no point";
        EXPECT_NE(m.point.y, kNoCoord) << "move to no point";
        // Fails only when all three coordinates are zero; a point such as (0, 50, 0) passes.
        EXPECT_FALSE(m.point.x == 0.0f && m.point.y == 0.0f && m.point.z == 0.0f)
            << "move to the origin";
        EXPECT_EQ(m.time, now + ControlAI::kMoveDelay);
    }
    for (const CAIStanceCmd* s : Stances()) {
        EXPECT_EQ(s->GetTime(), now + ControlAI::kStanceDelay);
    }
    for (const CAIShootCmd* s : Shots()) {
        EXPECT_EQ(s->GetTime(), now + ControlAI::kStanceDelay);
    }
    for (const CAICallbackRequest* r :
         m_bound.host.CommandsOf<CAICallbackRequest>(NPC_REQUEST_CALLBACK)) {
        EXPECT_EQ(r->GetTime(), now);
    }
}
