// The game's command intake and the other callbacks the AI library calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "actors/Character.h"
#include "actors/CharacterActions.h"
#include "actors/ObjectEvents.h"
#include "core/CAICommands.h"
#include "core/CAIGameMessages.h"
#include "core/GameObjInfo.h"
#include "core/WaitEvent.h"
#include "link/AIHost.h"
#include "link/LinkEvents.h"
#include "tests/actors/LevelStartWorld.h"

using lsfix::LevelStartWorld;

namespace {

// Hands the command to the game's ReceiveMessage callback, as the library does.
void Receive(LevelStartWorld& world, CAIMessage* command) {
    AIHost& host = *world.game().GetAIHost();
    // The callback takes over the command: the tests create each one with new and never delete it.
    EXPECT_EQ(host.Callbacks().ReceiveMessage(host.HostValue(), command), 0);
}

// The single queued event, of the expected class, and its due time.
template <class T>
T* Only(std::vector<std::unique_ptr<Event>>& events, int32_t* due = nullptr) {
    // EXPECT records a failure but carries on, so the size is tested again before events[0] is
    // read. Callers have to check the result for null.
    EXPECT_EQ(events.size(), 1u);
    if (events.size() != 1)
        return nullptr;
    if (due != nullptr)
        *due = events[0]->GetDueTime();
    auto* event = dynamic_cast<T*>(events[0].get());
    EXPECT_NE(event, nullptr);
    return event;
}

int g_calls = 0;
uint32_t g_calledAt = 0;
void CountCall(void* argument, uint32_t time) {
    // Adds the caller's number instead of 1, so the total also proves that the argument arrived:
    // one call with a step of 2 gives 2.
    g_calls += *static_cast<int*>(argument);
    g_calledAt = time;
}

}  // namespace

// The commands go in one at a time and the queue is emptied after each, because Only insists on a
// single event. The times 500, 450 and 300 fall while the commands arrive, so a due time taken
// from the order of arrival would show up.
TEST(CommandIntake, CharacterCommandsBecomeTheirEventsAtTheirTime) {
    LevelStartWorld world("commands");
    ASSERT_TRUE(world.Loaded());
    Character& soldier = world.AddSoldier(1, {0, 0, 0}, 1);
    // Discards whatever the set-up has queued, which Only would otherwise count.
    world.TakeQueued();
    const int32_t id = soldier.GetId();
    int32_t due = 0;

    Receive(world, new CAIMoveCmd(500, id, Vertex3(10, 20, 0), 3));
    auto events = world.TakeQueued();
    auto* move = Only<MoveCommandEvent>(events, &due);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(due, 500);
    EXPECT_EQ(move->GetCharacterId(), soldier.GetId());
    EXPECT_EQ(move->GetGoal(), Vertex3(10, 20, 0));
    EXPECT_EQ(move->GetMoveCode(), 3);

    Receive(world, new CAIStanceCmd(450, id, NPC_STANCE_PRONE));
    events = world.TakeQueued();
    auto* stance = Only<StanceCommandEvent>(events, &due);
    ASSERT_NE(stance, nullptr);
    EXPECT_EQ(due, 450);
    EXPECT_EQ(stance->GetPosture(), NPC_STANCE_PRONE);

    // Rallies are posted whatever their ids name.
    Receive(world, new CAIRallyCmd(300, 777, 888));
    events = world.TakeQueued();
    auto* rally = Only<RallyEvent>(events, &due);
    ASSERT_NE(rally, nullptr);
    EXPECT_EQ(due, 300);
    EXPECT_EQ(rally->GetRallyingId(), 777);
    EXPECT_EQ(rally->GetRalliedId(), 888);
}

TEST(CommandIntake, CommandsForMissingOrForeignObjectsAndUnhandledKindsAreOnlyDeleted) {
    LevelStartWorld world("dropped");
    Character& soldier = world.AddSoldier(1, {0, 0, 0}, 1);
    world.TakeQueued();
    // The test gives no object the id 4242, so these three commands fail on the object they are
    // addressed to.
    Receive(world, new CAIMoveCmd(500, 4242, Vertex3(), 3));
    Receive(world, new CAIStanceCmd(500, 4242, NPC_STANCE_KNEEL));
    Receive(world, new CAIShootCmd(500, 4242, soldier.GetId()));
    Receive(world, new CAIShootCmd(500, soldier.GetId(), 4242)) /* no weapon */;
    // These three name an existing soldier, so it is their kind and not their id that keeps them
    // from becoming events.
    Receive(world, new CAIFollowCmd(500, soldier.GetId(), Vertex3(1, 0, 0), 2));
    Receive(world, new CAIRepairCmd(500, soldier.GetId(), 1));
    Receive(world, new CAIFormationCmd(500, soldier.GetId(), 2));
    EXPECT_TRUE(world.TakeQueued().empty());
    EXPECT_EQ(world.game().Threads().GetQuitFlag(), kQuitRunning);

    // The counterpart to the dropped commands: an abort sets the quit flag and hands over its text
    // during the call itself, without waiting for time 600.
    Receive(world, new CAIAbortGameCmd(600, "mission data broken"));
    EXPECT_EQ(world.game().Threads().GetQuitFlag(), kQuitFatal);
    EXPECT_EQ(world.game().Threads().GetFatalText(), "mission data broken");
}

TEST(CommandIntake, ShotsWaitForTheLastShotAndTooLateOnesAreDropped) {
    LevelStartWorld world("shots");
    Character& gunner = world.AddSoldier(1, {0, 0, 0}, 1, 0, "Armed.rof");
    ASSERT_NE(gunner.GetWeapon(), nullptr);
    world.TakeQueued();
    // This is the "now" that the limit in the cases is measured from: a shot may start up to 1999,
    // and 2000 is too late.
    world.game().Clock().SetFrameTime(1000);

    struct Case {
        uint32_t commandTime;
        int32_t lastShot;
        int32_t expected;  // -1: dropped
    };
    // The start is the later of the command's time and the last shot's end. For 1200 and 1500 that
    // is 1500, which is 500 ms ahead and kept; for 1200 and 2000 it is 2000, which is 1000 ms
    // ahead and dropped.
    const Case cases[] = {
        {1200, 0, 1200},     // after the last shot: at its own time
        {1200, 1500, 1500},  // before the last shot ended: moved to its end
        {1200, 2000, -1},    // would start 1000 ms or more after now
        {2000, 0, -1},      {1999, 0, 1999},
    };
    for (const Case& c : cases) {
        // Set anew for each case, since a posted shot changes it.
        gunner.GetState().SetLastShotTime(c.lastShot);
        Receive(world, new CAIShootCmd(c.commandTime, gunner.GetId(), 99));
        auto events = world.TakeQueued();
        if (c.expected < 0) {
            EXPECT_TRUE(events.empty()) << c.commandTime << " after " << c.lastShot;
            EXPECT_EQ(gunner.GetState().GetLastShotTime(), c.lastShot) << "unchanged";
            continue;
        }
        int32_t due = 0;
        auto* shot = Only<ShootCommandEvent>(events, &due);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(due, c.expected);
        EXPECT_EQ(shot->GetShooterId(), gunner.GetId());
        EXPECT_EQ(shot->GetTargetId(), 99);
        // The time is recorded when the shot is posted, before its event runs, so that a further
        // command already queues up behind it.
        EXPECT_EQ(gunner.GetState().GetLastShotTime(), c.expected);
    }
}

TEST(CommandIntake, CreationMakesTheRosterCharacterWithTheMissionsTeam) {
    LevelStartWorld world("create");
    world.TakeQueued();
    // The frame time stands in for a command time of 0, so the second creation below comes due at
    // 2000.
    world.game().Clock().SetFrameTime(2000);
    Location4D place;
    place.SetRoomID(2);
    place.SetPosition(Vertex3(5, 6, 0), 0);

    Receive(world, new CAICreateCmd(2100, -2147483647, "Soldier", place, 1,
                                    AddObjectEvent::kAnnounce, "Hawk", 3, 4, "Blue", "Alpha", 0));
    // Time 0 means now; a call sign without a roster entry keeps the default state and takes
    // the default description.
    roomfix::WriteTextFile("VXA_NCO.ROF", projfix::BaseDescriptions().at("SOLDIER.ROF"));
    Receive(world, new CAICreateCmd(0, -2147483646, "Soldier", place, 1, AddObjectEvent::kAnnounce,
                                    "Stranger", 5, 6, "", "", 0));
    // Due means strictly before now: the event at 2000 does not run at 2000, and 2101 is the first
    // time that also lets the one at 2100 run.
    world.RunUntil(2000);
    EXPECT_EQ(world.Sent<CAICreateMsg>().size(), 0u) << "not before their time";
    world.RunUntil(2101);

    const auto created = world.Sent<CAICreateMsg>();
    ASSERT_EQ(created.size(), 2u);
    // Stranger was asked for second but is due at 2000, ahead of Hawk at 2100, so its confirmation
    // comes first.
    const CAICreateMsg* stranger = created[0];
    const CAICreateMsg* hawk = created[1];
    // The old id is the one the command carried; the library matches it to the new id the game
    // gave the object.
    EXPECT_EQ(hawk->GetOldID(), -2147483647);
    EXPECT_EQ(stranger->GetOldID(), -2147483646);
    auto* character = dynamic_cast<Character*>(world.game().Objects().FindObject(hawk->GetNewID()));
    ASSERT_NE(character, nullptr);
    EXPECT_STREQ(character->GetState().GetName(), "Hawk");
    // The command carries no 40, so this value shows that the state came from the roster entry,
    // while team 3 and squad 4 below come from the command.
    EXPECT_EQ(character->GetState().GetShields(), 40.0f);
    EXPECT_EQ(character->GetState().GetTeam(), 3);
    EXPECT_EQ(character->GetState().GetSquad(), 4);
    EXPECT_EQ(character->GetLocation().GetRoomID(), 2);
    // The room's own contents must agree with the room id in the character's location.
    EXPECT_TRUE(world.room(2).ContainsObject(character));
    EXPECT_EQ(stranger->GetInfo()->GetTime(), 2000);
    ASSERT_NE(stranger->GetInfo()->GetCharacterState(), nullptr);
    EXPECT_STREQ(stranger->GetInfo()->GetCharacterState()->GetName(), CharacterState::kDefaultName);
    EXPECT_EQ(stranger->GetInfo()->GetCharacterState()->GetTeam(), 5);
}

TEST(CommandIntake, TheFirstCharacterTheLibraryAsksForHasIdOne) {
    // Voice orders name the player's own men by id 1: neither a character the level added
    // before nor one created in the same millisecond (the queue runs those in any order) takes
    // it from the first one asked for.
    LevelStartWorld world("create-first");
    world.TakeQueued();
    // Added before the library asks for anything, so that this character would hold id 1 if ids
    // were simply handed out in order.
    const int32_t earlier = world.AddSoldier(1, {0, 0, 0}, 1).GetId();
    EXPECT_NE(earlier, 1);
    Location4D place;
    place.SetRoomID(2);
    place.SetPosition(Vertex3(5, 6, 0), 0);
    const char* const signs[] = {"Hawk", "Dana Kessler", "Hawk", "Dana Kessler"};
    for (int32_t i = 0; i < 4; ++i) {
        // The old ids run from INT32_MIN to INT32_MIN + 3 and mark the order of asking. Alone in
        // the queue, four events with equal times leave the heap as first, third, second, fourth,
        // so the order of running cannot stand for it.
        Receive(world, new CAICreateCmd(100, INT32_MIN + i, "Soldier", place, 1,
                                        AddObjectEvent::kAnnounce, signs[i], 50, 1, "", "", 0));
    }
    world.RunUntil(101);
    const auto created = world.Sent<CAICreateMsg>();
    ASSERT_EQ(created.size(), 4u);
    std::set<int32_t> ids = {earlier};
    for (const CAICreateMsg* message : created) {
        // Comparing the two conditions checks both directions: the first one asked for gets id 1,
        // and no other does.
        EXPECT_EQ(message->GetNewID() == 1, message->GetOldID() == INT32_MIN)
            << "old id " << message->GetOldID() << " became " << message->GetNewID();
        // The set starts with the earlier soldier's id, so a clash with that one is caught as
        // well.
        EXPECT_TRUE(ids.insert(message->GetNewID()).second) << "id given twice";
    }
}

TEST(CommandIntake, ThePlayersCharacterFromTheLibraryBecomesThePlayerAndTheView) {
    // With a library bound and ViewAlways off the game makes no player of its own: the
    // library's creation with flags 64 gives it one, and the view follows that character.
    LevelStartWorld world("create-player");
    world.TakeQueued();
    // Runs the game once before the check, so that a player of its own would have had the chance
    // to appear.
    world.RunUntil(1);
    ASSERT_EQ(world.game().Objects().GetPlayer(), nullptr);
    Location4D place;
    place.SetRoomID(2);
    place.SetPosition(Vertex3(5, 6, 0), 0);
    // The flags make the difference: this creation carries kPlayer, the next one only kAnnounce.
    Receive(world, new CAICreateCmd(100, INT32_MIN, "Soldier", place, 1, AddObjectEvent::kPlayer,
                                    "Hawk", 50, 1, "Blue", "Alpha", 301));
    roomfix::WriteTextFile("VXA_NCO.ROF", projfix::BaseDescriptions().at("SOLDIER.ROF"));
    Receive(world, new CAICreateCmd(100, -2147483647, "Soldier", place, 1,
                                    AddObjectEvent::kAnnounce, "Stranger", 50, 1, "", "", 302));
    world.RunUntil(101);

    auto* player = dynamic_cast<Character*>(world.game().Objects().GetPlayer());
    ASSERT_NE(player, nullptr);
    EXPECT_STREQ(player->GetState().GetName(), "Hawk") << "the AI-controlled one stays an NPC";
    // Compares addresses: the view points at the character's own location object, so it follows
    // each move without being updated.
    EXPECT_EQ(world.game().View().GetViewLocation(), &player->GetLocation());
    EXPECT_EQ(player->GetLocation().GetRoomID(), 2);
    const auto created = world.Sent<CAICreateMsg>();
    ASSERT_EQ(created.size(), 2u) << "both are confirmed to the library";
    // Both creations are due at 100. Of two events with equal times the one posted first stays at
    // the root, as SiftUp moves up only a strictly earlier one.
    EXPECT_EQ(created[0]->GetOldID(), INT32_MIN);
    EXPECT_EQ(created[0]->GetNewID(), player->GetId());
}

TEST(CommandIntake, CallbacksTalkAndNodeDeletionBecomeEvents) {
    LevelStartWorld world("misc");
    world.TakeQueued();
    int step = 2;
    g_calls = 0;
    // The event keeps the address of step, a local variable, so step has to outlive each Execute.
    Receive(world, new CAICallbackRequest(100, 700, CountCall, &step));
    auto events = world.TakeQueued();
    int32_t due = 0;
    ASSERT_NE(Only<CallbackEvent>(events, &due), nullptr);
    EXPECT_EQ(due, 700) << "at the fire time, not the message time";
    // Run by hand, since TakeQueued has removed the event from the queue. The callback is given
    // the due time, 700.
    events[0]->Execute();
    EXPECT_EQ(g_calls, 2);
    EXPECT_EQ(g_calledAt, 700u);
    // An event dropped before it is due (the run ended) holds nothing of its own to leak.
    Receive(world, new CAICallbackRequest(100, 900, CountCall, &step));
    // The returned vector is dropped at once, which destroys the event without executing it, so
    // the count stays at 2.
    world.TakeQueued();
    EXPECT_EQ(g_calls, 2);

    // Without sampled speech the alternative text is spoken at the command's time.
    Receive(world, new CAITalkCmd(800, "Moving", "Moving out now"));
    // A talk command without any text posts nothing; if it did, Only would find two events.
    Receive(world, new CAITalkCmd(800));
    events = world.TakeQueued();
    auto* speech = Only<SpeakTextEvent>(events, &due);
    ASSERT_NE(speech, nullptr);
    EXPECT_EQ(due, 800);
    EXPECT_EQ(speech->GetText(), "Moving out now");

    // Shared with the command, so the test can still read the handle after the event has run.
    auto handle = std::make_shared<WaitEvent>();
    Receive(world, new CAIDeleteNodesCmd(900, handle));
    events = world.TakeQueued();
    ASSERT_NE(Only<DeleteNodesEvent>(events, &due), nullptr);
    EXPECT_EQ(due, 900);
    // Posting must not release the waiting library; only running the event sets the handle.
    EXPECT_FALSE(handle->IsSet());
    events[0]->Execute();
    EXPECT_TRUE(handle->IsSet()) << "an empty flush still releases the library";
}

TEST(NodeDeletion, TheFiftiethRequestAsksTheLibraryOnceAndAFlushTakesThemAll) {
    LevelStartWorld world("nodes");
    AIHost& host = *world.game().GetAIHost();
    // Sixty entries keep position on a real element through the 51 requests and for the refused
    // one after them.
    NavNodeList nodes(60, nullptr);
    auto position = nodes.begin();
    world.sent.clear();
    for (int n = 1; n <= 51; ++n, ++position) {
        host.Callbacks().DeleteNavNodes(host.HostValue(), 1, position);
        // No message goes out for requests 1 to 49, one goes out at the 50th, and the 51st adds no
        // second one while the first is unanswered.
        EXPECT_EQ(world.Sent<CAIDeleteNodesMsg>().size(), n < 50 ? 0u : 1u) << n;
    }
    EXPECT_EQ(host.PendingDeletionCount(), 51);
    // A request for an unknown room is refused without being counted.
    host.Callbacks().DeleteNavNodes(host.HostValue(), 9, position);  // no such room
    EXPECT_EQ(host.PendingDeletionCount(), 51);

    auto handle = std::make_shared<WaitEvent>();
    // Called directly instead of through a DeleteNodesEvent; it empties the pending list and then
    // the handle must be set.
    host.FlushNodeDeletions(handle);
    EXPECT_EQ(host.PendingDeletionCount(), 0);
    EXPECT_TRUE(handle->IsSet());
}

TEST(GameCallbacks, SnapshotsOfObjects) {
    LevelStartWorld world("info");
    Character& soldier = world.AddSoldier(1, {7, 8, 0}, 2);
    AIHost& host = *world.game().GetAIHost();
    // A value other than 0, so that the snapshot's time can be told apart from an unset one.
    world.game().Clock().SetFrameTime(40);

    EXPECT_EQ(host.Callbacks().GetCharacterInfo(host.HostValue(), 4242), nullptr);
    // The caller owns the snapshot, hence the unique_ptr; an unknown id gives null, as checked
    // above.
    std::unique_ptr<GameObjInfo> info(
        host.Callbacks().GetCharacterInfo(host.HostValue(), soldier.GetId()));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetType(), GameObjInfo::kCharacterType);
    EXPECT_EQ(info->GetTime(), 40);
    EXPECT_EQ(info->GetPosition(), Vertex3(7, 8, 0));
    EXPECT_EQ(info->GetWidth(), 4.0f);
    ASSERT_NE(info->GetCharacterState(), nullptr);
    EXPECT_EQ(info->GetCharacterState()->GetTeam(), 2);
    // The result is 0 and not the frame time of 40: without a window this callback does not fall
    // back to the frame time.
    EXPECT_EQ(host.Callbacks().GetGameTime(host.HostValue()), 0u) << "no window, no clock";
}

TEST(CommandIntake, LibraryCallbacksDueAfterTheLibraryClosedDoNotRun) {
    LevelStartWorld world("closed");
    world.TakeQueued();
    int step = 1;
    g_calls = 0;
    Receive(world, new CAICallbackRequest(100, 200, CountCall, &step));
    auto events = world.TakeQueued();
    ASSERT_EQ(events.size(), 1u);
    // Closed after the event was posted and taken but before it runs, so the event itself has to
    // notice at Execute that the library is gone.
    world.game().GetAIHost()->Close();
    events[0]->Execute();
    EXPECT_EQ(g_calls, 0);
}
