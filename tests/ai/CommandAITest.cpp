// Command AI's tables and mended faults: task choice, mission file names and objective words,
// rule-set rows, goal changes, alarms, the state record and "AI.ini".
#include <gtest/gtest.h>

#include <sstream>

#include "ai/frame/GoalList.h"
#include "ai/frame/MissionDataList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/TaskList.h"
#include "core/ZelError.h"
#include "tests/ai/CommandTestSupport.h"

namespace {

// An AI NPC of team 50 on goal `goal` with its own copies of the given tasks.
NPCPlayer& AddWithTasks(CommandRun& run, int32_t id, int32_t goal,
                        std::initializer_list<std::array<int32_t, 3>> tasks) {
    // The NPC goes on the map of run and the returned reference refers to that entry, so run has
    // to outlive every use of it.
    NPCPlayer* npc = &NpcBuilder(id).At({10, 0, 0}).Goal(goal).AddTo(run.Map());
    for (const auto& [type, priority, order] : tasks) {
        // The task is built under the same goal id the NPC holds, since an NPC's tasks are looked
        // up by goal and kind together. Priority and order are not taken from the constructor here
        // but set just below.
        auto task = std::make_unique<NPCTask>(static_cast<uint32_t>(type), goal, 0, 0);
        task->m_iPriority = priority;
        task->m_iOrder = order;
        npc->m_taskList.Add(task);
    }
    return *npc;
}

// Each row lets one key decide. Priority comes first: 7 beats 5 although its order 9 is worse than
// 1. With priorities equal at 5, order 1 beats order 2. With both equal, the kind with the larger
// number wins, which is patrol over pursue. A priority of 0 never wins, so a row of zeros changes
// nothing.
TEST(CommandAITasks, AssignTasksTakesTheHighestPriorityThenLowestOrderThenHighestKind) {
    struct Case {
        const char* name;
        std::array<int32_t, 3> a;
        std::array<int32_t, 3> b;
        int32_t expected;
    };
    const Case cases[] = {
        {"orders 2 and 1", {NPC_TASK_PATROL, 5, 2}, {NPC_TASK_PURSUE, 5, 1}, NPC_TASK_PURSUE},
        {"equal orders", {NPC_TASK_PURSUE, 5, 1}, {NPC_TASK_PATROL, 5, 1}, NPC_TASK_PATROL},
        {"higher priority", {NPC_TASK_PURSUE, 7, 9}, {NPC_TASK_PATROL, 5, 1}, NPC_TASK_PURSUE},
        {"all 0 keeps the task", {NPC_TASK_PURSUE, 0, 1}, {NPC_TASK_PATROL, 0, 1}, 77},
    };
    for (const Case& c : cases) {
        CommandRun run;
        NPCPlayer& npc = AddWithTasks(run, 5, 10, {c.a, c.b});
        // 77 is neither of the two kinds in a row, so a task that was kept can be told from one
        // that was chosen.
        npc.m_iTask = 77;
        run.trace->Clear();
        run.Command().AssignTasks(npc);
        EXPECT_EQ(npc.m_iTask, c.expected) << c.name;
    }
}

// Here the task is already patrol and its priority 0 gives no new choice, so m_iTask cannot show
// that anything happened. The trace is the evidence that the orders and move commands were still
// made again.
TEST(CommandAITasks, AllZeroPrioritiesStillRenewTheOrders) {
    CommandRun run;
    // The NPC's goal id 10 has to resolve to a real goal here, because orders are built for it and
    // not just a task picked.
    run.AI().GetGoals().CreateGoal(50, NPC_GOAL_DEFEND, 10, 0);
    NPCPlayer& npc = AddWithTasks(run, 5, 10, {{NPC_TASK_PATROL, 0, 1}});
    npc.m_iTask = NPC_TASK_PATROL;
    run.Command().AssignTasks(npc);
    // 19 is the number of NPC_TASK_PATROL, the one task this NPC has.
    EXPECT_TRUE(run.trace->Contains("CommandAI::InitTaskOrders() NPC 5 with task 19"));
    EXPECT_TRUE(run.trace->Contains("CommandAI::CreateMoveCmds() NPC 5"));
}

// The destination, next room and path all belong to the overwatch task. If they survived the
// switch, the NPC would go on walking to the old place instead of taking cover where it is.
TEST(CommandAITasks, SwitchFromOverwatchToCoverStopsWhereTheNPCStands) {
    CommandRun run;
    NPCPlayer& npc = AddWithTasks(run, 5, 10, {{NPC_TASK_MOVECOVER, 9, 1}});
    npc.m_iTask = NPC_TASK_OVERWATCH;
    // The NPC stands at x 10, so a destination at x 90 makes the reset visible.
    npc.m_vxDest = Vertex3(90.0f, 0.0f, 0.0f);
    npc.m_lNextRoom = 4;
    auto path = std::make_unique<Vertex3[]>(2);
    // Ownership of the two-point array passes to the NPC, and the count travels separately because
    // a bare array does not know its length.
    npc.SetPath(std::move(path), 2);
    run.Command().AssignTasks(npc);
    EXPECT_EQ(npc.m_iTask, NPC_TASK_MOVECOVER);
    EXPECT_EQ(npc.m_vxDest, npc.m_vxLoc);
    EXPECT_EQ(npc.m_lNextRoom, npc.m_lRoom);
    EXPECT_EQ(npc.m_pvxPath3D, nullptr);
}

TEST(CommandAILoop, EveryKindIsConsumedAndTheStartLineIsWrittenOnce) {
    // The section is there but names no mission, so both start messages are handled without any
    // set-up following.
    CommandRun run("[CurrentMission]\nTHISMISSION=\n");
    MessageQueue& queue = run.AI().GetMsgQueue();
    queue.Push(std::make_unique<CAITimeToggleMsg>(0, true));
    queue.Push(std::make_unique<CAIBumpedMsg>(0, 5, 6, Vertex3(0.0f, 0.0f, 0.0f)));
    queue.Push(std::make_unique<CAICallCmd>(0, 5, 6, Vertex3(0.0f, 0.0f, 0.0f), 16));
    // The start is queued twice to show that the running line stays single while the message to
    // the player is repeated for each start.
    queue.Push(std::make_unique<CAIMissionStart>(0, "alpha.lev"));
    queue.Push(std::make_unique<CAIMissionStart>(0, "alpha.lev"));
    run.Drain();
    EXPECT_TRUE(queue.IsEmpty());
    const std::string text = run.trace->Text();
    const std::string line = "Command AI from thread is running";
    // The first and last match are the same place only when the line occurs once. Both are also
    // equal when it never occurs, which is why the next check is needed.
    EXPECT_EQ(text.find(line), text.rfind(line));
    EXPECT_NE(text.find(line), std::string::npos);
    EXPECT_TRUE(run.trace->Contains("NPC_TIME_TOGGLE message poped"));
    // Nothing is set up, and each start tells the player so, naming the file.
    const auto talks = run.Host().CommandsOf<CAITalkCmd>(NPC_TALK_CMD);
    // Two commands in total, and two talk commands below, mean that the toggle, the bump and the
    // call sent nothing to the host.
    EXPECT_EQ(run.Host().CommandCount(), 2);
    // This must stop the test on failure, because talks[1] would otherwise be read past the end.
    ASSERT_EQ(talks.size(), 2U);
    EXPECT_EQ(talks[1]->GetText(), "alpha.RAI: [CurrentMission] THISMISSION is empty: no mission");
    EXPECT_EQ(run.Command().m_iCountDown, 0) << "an empty THISMISSION sets nothing up";
}

// The directory is dropped at either kind of slash, the name is cut at its last dot and .RAI is
// added, so alpha.b.lev keeps its inner dot. A name with no dot loses everything and leaves only
// the extension.
TEST(CommandAIMission, MissionFileNames) {
    EXPECT_EQ(CommandAI::MissionFileFor("default.lev"), "default.RAI");
    EXPECT_EQ(CommandAI::MissionFileFor("maps\\alpha.b.lev"), "alpha.b.RAI");
    EXPECT_EQ(CommandAI::MissionFileFor("maps/nodot"), ".RAI");
}

// Reads one objective section (in team 50) and answers the records it made.
std::vector<MissionData> ReadObjective(const std::string& keys) {
    // The sections form a chain: THISMISSION names [M], TEAMS names the key Blue in it, that key
    // names [B], and MISSIONOBJECTIVES names [O]. [O] has to stay last in the text, because the
    // caller's keys are appended and must fall into it.
    CommandRun run(
        "[CurrentMission]\nTHISMISSION=M\nTEAMS=Blue\n[M]\nBlue=B\n"
        "[B]\nTYPE=1\nTEAMID=50\nMISSIONOBJECTIVES=O\n[O]\nOBJECTIVEID=3\n" +
        keys);
    run.StartMission();
    std::vector<MissionData> records;
    for (const auto& record : run.AI().GetMissionData()) {
        // The records are copied, since those in the list belong to run and are gone when this
        // function returns.
        records.push_back(*record);
    }
    return records;
}

TEST(CommandAIMission, ObjectiveWords) {
    struct Case {
        const char* keys;
        std::vector<std::pair<int, int32_t>> words;
    };
    // The rows show which key lands in which word. ROOM fills words from 8 and its first room is
    // repeated in 18. AREA fills from word 1, as do the target ids of type 209, while type 218
    // puts the new team and squad there instead. When AREA and TARGETIDS are both given, the ids
    // are laid over the area: 42 replaces word 1 and word 2 keeps its 2. Words with no value read
    // 0.
    const Case cases[] = {
        {"TYPE=201\nROOM=3,4\n", {{0, 201}, {8, 3}, {9, 4}, {10, 0}, {15, 0}, {18, 3}}},
        {"TYPE=202\nAREA=1,2,3\n", {{1, 1}, {2, 2}, {3, 3}, {4, 0}, {6, 0}}},
        {"TYPE=209\nNEWTEAM=100\nTARGETS=2\nTARGETIDS=7,9\n", {{1, 7}, {2, 9}}},
        {"TYPE=218\nNEWTEAM=100\nNEWSQUAD=4\nTARGETS=2\nTARGETIDS=7,9\n", {{1, 100}, {2, 4}}},
        {"TYPE=201\nAREA=1,2,3,4,5,6\nTARGETS=1\nTARGETIDS=42\n", {{1, 42}, {2, 2}}},
        {"TYPE=201\nPRIORITY=500\nLINKEDTO=2\nGOALID=65535\n", {{17, 500}, {16, 2}, {19, 65535}}},
    };
    for (const Case& c : cases) {
        std::vector<MissionData> records = ReadObjective(c.keys);
        // Without a ROUTE key the section makes exactly one record. The loop below reads
        // records[0], so a wrong count has to end the test.
        ASSERT_EQ(records.size(), 1U) << c.keys;
        EXPECT_EQ(records[0].m_ucObjectiveID, 3);
        EXPECT_EQ(records[0].m_ucTeamID, 50);
        for (const auto& [word, value] : c.words) {
            EXPECT_EQ(records[0].GetWord(word), value) << c.keys << " word " << word;
        }
    }
}

// A route does not fit in the objective's own words, so it becomes a second record of kind 7
// placed directly after it. Two patrol points of three numbers each fill words 1 to 6, and word 18
// repeats the objective's room 5.
TEST(CommandAIMission, RouteRecordFollowsItsObjective) {
    std::vector<MissionData> records =
        ReadObjective("TYPE=201\nROOM=5\nPATROLPTS=2\nROUTE=1,2,3,4,5,6\n");
    ASSERT_EQ(records.size(), 2U);
    const MissionData& route = records[1];
    EXPECT_EQ(route.m_ucKind, 7);
    for (int w = 1; w <= 6; ++w) {
        EXPECT_EQ(route.GetWord(w), w);
    }
    EXPECT_EQ(route.GetWord(18), 5);
    // The objective id until the goal manager puts the objective's goal id in its place.
    EXPECT_EQ(route.GetWord(19), records[0].GetWord(19));
    // The section gives no GOALID, and 100 is what word 19 then holds.
    EXPECT_EQ(records[0].GetWord(19), 100);
}

TEST(CommandAIMission, OutOfRangeCountsAndGoalIdsAreErrorsNamingTheFile) {
    // Each row goes past one limit. 20 targets is one more than the 19 that fit after word 0, and
    // 7 points of three numbers need 21 words where a record has 20. Goal id 65536 is one above
    // the highest accepted value, and the negative numbers are refused too.
    const char* bad[] = {
        "TYPE=209\nTARGETS=20\nTARGETIDS=1\n",
        "TYPE=209\nTARGETS=-1\n",
        "TYPE=201\nPATROLPTS=7\nROUTE=1,2,3\n",
        "TYPE=201\nGOALID=65536\n",
        "TYPE=201\nGOALID=-5\n",
    };
    for (const char* keys : bad) {
        CommandRun run(
            "[CurrentMission]\nTHISMISSION=M\nTEAMS=Blue\n[M]\nBlue=B\n"
            "[B]\nTYPE=1\nTEAMID=50\nMISSIONOBJECTIVES=O\n[O]\n" +
            std::string(keys));
        run.StartMission();
        EXPECT_TRUE(run.trace->Contains("mission set-up failed: alpha.RAI: [O]")) << keys;
        // A refused section leaves nothing half made: no record is kept and the countdown stays 0,
        // where a mission that is set up leaves it at 4.
        EXPECT_EQ(run.AI().GetMissionData().Size(), 0U) << keys;
        EXPECT_EQ(run.Command().m_iCountDown, 0);
    }
    // Training task targets are held to the same twenty words.
    CommandRun training(
        "[CurrentMission]\nTHISMISSION=M\nTEAMS=Blue\n[M]\nBlue=B\n[B]\nTYPE=14\nTEAMID=50\n"
        "MISSIONOBJECTIVES=G\n[G]\nTYPE=217\nGOALID=30\nTASKS=K\n[K]\nACTION=NPC_TASK_STANDSHOOT\n"
        "TARGETS=25\n");
    training.StartMission();
    EXPECT_TRUE(training.trace->Contains("alpha.RAI: [K] TARGETS 25 is outside 0 to 19"));
}

TEST(CommandAIMission, AListLongerThanTheReaderKeepsIsAnErrorNotFewerNPCs) {
    std::string names = "Alpha";
    // The text grows by 6 characters from 5 and stops at the first length above 511, which is 5 +
    // 85 * 6 = 515.
    while (names.size() <= 511) {
        names += ",Alpha";
    }
    CommandRun run(
        "[CurrentMission]\nTHISMISSION=M\nTEAMS=Blue\n[M]\nBlue=B\n[B]\nTYPE=1\n"
        "TEAMID=50\nSTARTNPCS=" +
        names + "\n[Alpha]\nROOM=1\nCONTROL=0\nTEAMID=50\n");
    run.StartMission();
    EXPECT_TRUE(
        run.trace->Contains("mission set-up failed: alpha.RAI: [B] STARTNPCS is longer "
                            "than the 511 characters a value may have"));
    // A list cut at the limit would still have produced the NPCs named before the cut. Creating
    // none shows that the whole set-up was given up.
    EXPECT_TRUE(run.Creates().empty());
}

// Delta's section leaves out CONTROL and the weapon, health and observation values, so the checks
// on those read defaults. ETA and SEED are given in order to check how they are converted.
TEST(CommandAIMission, NPCSectionFieldsAndDefaults) {
    const std::string extra =
        "[Delta]\nROOM=1\nLOCATION=20,0,0\nCALLSIGN=Delta\nTEAMID=50\nSQUADID=1\nETA=12\n"
        "ZELOBJECT=Trooper\nSEED=65537\n";
    // The first argument is the acknowledgement setting. The word yes is not one of the accepted
    // spellings, so it counts as false.
    CommandRun run(TwoTeamMission("yes", "REINFORCEMENTS=Delta\n", extra));
    run.StartMission();
    EXPECT_FALSE(run.Command().Acknowledgements()) << "only the five true spellings";
    // The NPC found under this id is the one from [Delta], as its time and seed below show.
    NPCPlayer* bravo = run.Map().Find(INT32_MIN + 3, false);
    ASSERT_NE(bravo, nullptr);
    EXPECT_EQ(bravo->m_ucControl, 0) << "no CONTROL: a character the player controls";
    EXPECT_EQ(bravo->m_iWeaponRange, 32767);
    EXPECT_EQ(bravo->m_weaponList.Find(1)->m_iRange, 32767);
    // ETA is given in seconds and kept in milliseconds, so 12 becomes 12000.
    EXPECT_EQ(bravo->m_dwTime, 12000U);
    EXPECT_TRUE(bravo->HasState(NPC_DELAYED_STATE));
    // The seed is held in sixteen bits, so 65537 wraps round to 65537 - 65536 = 1.
    EXPECT_EQ(bravo->m_usSeed, 1);
    EXPECT_EQ(bravo->m_ucObservation, 80);
    EXPECT_EQ(bravo->m_ucHealth, 99);
    EXPECT_EQ(run.Command().m_iCountDown, 4) << "a delayed NPC is not created at the start";
}

// Runs one rule set for an NPC on a goal of `goalType` whose task set the builder made.
struct RuleRow {
    const char* name;
    // Selects both the builder that makes the tasks and the rule set that is run. A new goal type
    // needs a case in both switches of the test, or it falls through to the seek pair.
    int goalType;
    int message;  // 0: none
    // Bits added to the NPC's state once its tasks exist; 0 adds none.
    uint32_t state;
    // The task whose priority is read back afterwards. It is not made the NPC's current task.
    int task;
    int32_t expected;
};

// A rule set does not pick a task. It rewrites the priorities in the NPC's own list from the goal,
// the message and the state bits, and AssignTasks later chooses by them. Each row therefore checks
// one priority.
TEST(CommandAIRules, RowsOfTheTables) {
    // Some rows are pairs that differ in a single input: the delay rows give hit-run 7 when hidden
    // and 8 when visible, and the escape rows give waiting for the escort 8 with the waiting bit
    // and 6 without it.
    const RuleRow rows[] = {
        {"formation with no enemy", NPC_GOAL_FORMATIONS, NPC_SHOT_AT, 0, NPC_TASK_FORMATION, 9},
        {"formation shot at", NPC_GOAL_FORMATIONS, NPC_SHOT_AT, 0, NPC_TASK_SHOOTCOVER, 9},
        {"escort keeps escorting", NPC_GOAL_ESCORT, NPC_ARRIVED, 0, NPC_TASK_ESCORT, 9},
        {"escort shot at, no enemy", NPC_GOAL_ESCORT, NPC_SHOT_AT, 0, NPC_TASK_ESCORT, 7},
        {"escort visible", NPC_GOAL_ESCORT, 0, NPC_VISIBLE_STATE, NPC_TASK_SHOOTCOVER, 9},
        {"delay hidden, no enemy", NPC_GOAL_DELAY, NPC_ARRIVED, 0, NPC_TASK_HITRUN, 7},
        {"delay visible keeps hit-run", NPC_GOAL_DELAY, NPC_ARRIVED, NPC_VISIBLE_STATE,
         NPC_TASK_HITRUN, 8},
        {"attack support", NPC_GOAL_ATTACK, NPC_ARRIVED, 0, NPC_TASK_SUPPORT, 4},
        {"defend patrol on arrival", NPC_GOAL_DEFEND, NPC_ARRIVED, 0, NPC_TASK_PATROL, 8},
        {"defend hidden arrival cover", NPC_GOAL_DEFEND, NPC_ARRIVED, 0, NPC_TASK_SHOOTCOVER, 6},
        {"escape waiting", NPC_GOAL_ESCAPE, 0, NPC_WAITING_STATE, NPC_TASK_WAITESCORT, 8},
        {"escape not waiting", NPC_GOAL_ESCAPE, 0, 0, NPC_TASK_WAITESCORT, 6},
        {"capture shot at", NPC_GOAL_CAPTURE, NPC_SHOT_AT, 0, NPC_TASK_CAPTURE, 6},
        {"self-preservation spotted", NPC_GOAL_SELFPRESERVE, NPC_SPOTTED, 0, NPC_TASK_AVOID, 9},
        {"support rally free", NPC_GOAL_SEEKDESTROY, NPC_ARRIVED, 0, NPC_TASK_RALLY, 6},
    };
    for (const RuleRow& row : rows) {
        CommandRun run;
        ZelAI& ai = run.AI();
        MissionData record;
        // Word 0 is where a mission file's TYPE would land, so the record looks like one that was
        // read from a file.
        record.SetWord(0, row.goalType);
        record.SetWord(1, 7);
        ai.GetGoals().CreateGoal(50, row.goalType, 10, 0);
        // The builders put the tasks into the shared list under goal 10. They have to run before
        // the NPC takes its copies.
        switch (row.goalType) {
            case NPC_GOAL_FORMATIONS:
                ai.GetTasks().AddFormationTasks(10);
                break;
            case NPC_GOAL_ESCORT:
                ai.GetTasks().AddEscortGoal(10, record);
                break;
            case NPC_GOAL_DELAY:
                ai.GetTasks().AddDelayGoal(10, record);
                break;
            case NPC_GOAL_ATTACK:
                ai.GetTasks().AddAttackGoal(10, record);
                break;
            case NPC_GOAL_DEFEND:
                ai.GetTasks().AddDefendGoal(10, record);
                break;
            case NPC_GOAL_ESCAPE:
                ai.GetTasks().AddEscapeGoal(10, record);
                break;
            case NPC_GOAL_CAPTURE:
                ai.GetTasks().AddCaptureGoal(10, record);
                break;
            case NPC_GOAL_SELFPRESERVE:
                ai.GetTasks().AddSelfPreserveGoal(10, record);
                break;
            // Only the seek and destroy row reaches the default.
            default:
                ai.GetTasks().AddSeekGoal(10, record);
                break;
        }
        NPCPlayer* npc = &NpcBuilder(5).At({10, 0, 0}).AddTo(run.Map());
        npc->m_iGoal = 10;
        // Copies the tasks of the NPC's goal into its own list. With the goal unset or the builder
        // not yet run there would be nothing to copy, and the lookup at the end would find no
        // task.
        run.Command().InitNPCTasks(*npc, false);
        npc->m_dwState |= row.state;
        // Stays null for rows with message 0, which is how a rule set is run without any event.
        std::unique_ptr<CAIMessage> message;
        // The shot and spotted messages name NPC 6, but this test puts only NPC 5 on the map, so
        // the rules find no such enemy.
        if (row.message == NPC_SHOT_AT) {
            message = std::make_unique<CAIShotAtMsg>(0, 5, 6);
        } else if (row.message == NPC_ARRIVED) {
            message = std::make_unique<CAIArrivedMsg>(0, 5, npc->m_vxLoc);
        } else if (row.message == NPC_SPOTTED) {
            message = std::make_unique<CAISpottedMsg>(0, 5, 6);
        }
        // The rule set alone, with the state bits as set (no visibility refresh).
        CommandAI& command = run.Command();
        switch (row.goalType) {
            case NPC_GOAL_FORMATIONS:
                command.UpdateFormationTasks(*npc, message.get());
                break;
            case NPC_GOAL_ESCORT:
                command.UpdateEscortTasks(*npc, message.get());
                break;
            case NPC_GOAL_DELAY:
                command.UpdateDelayTasks(*npc, message.get());
                break;
            case NPC_GOAL_ATTACK:
                command.UpdateAttackTasks(*npc, message.get());
                break;
            case NPC_GOAL_DEFEND:
                command.UpdateDefendTasks(*npc, message.get());
                break;
            case NPC_GOAL_ESCAPE:
                command.UpdateEscapeTasks(*npc, message.get());
                break;
            case NPC_GOAL_CAPTURE:
                command.UpdateCaptureTasks(*npc, message.get());
                break;
            case NPC_GOAL_SELFPRESERVE:
                command.UpdatePreservationTasks(*npc, message.get());
                break;
            default:
                command.UpdateSeekTasks(*npc, message.get());
                break;
        }
        // Looks in the NPC's own list, because the shared task of goal 10 is not what the rule set
        // changes.
        const NPCTask* task = npc->m_taskList.Find(10, static_cast<uint32_t>(row.task));
        ASSERT_NE(task, nullptr) << row.name;
        EXPECT_EQ(task->m_iPriority, row.expected) << row.name;
    }
}

// The second argument is the text of AI.ini. THISMISSION is empty, so the start reads the setting
// without setting up a mission, and the goal, tasks and NPC are then made by hand.
TEST(CommandAIRules, OverwatchOffGivesOneToOverwatchAndBounding) {
    CommandRun run("[CurrentMission]\nTHISMISSION=\n", "[General]\nALLOWOVERWATCH=0\n");
    run.StartMission();
    EXPECT_FALSE(run.AI().GetControlAI().m_bAllowOverwatch.load());
    MissionData record;
    run.AI().GetGoals().CreateGoal(50, NPC_GOAL_ATTACK, 10, 0);
    run.AI().GetTasks().AddAttackGoal(10, record);
    NPCPlayer* npc = &NpcBuilder(5).At({10, 0, 0}).AddTo(run.Map());
    npc->m_iGoal = 10;
    run.Command().InitNPCTasks(*npc, false);
    // Goes through the general entry with no message, which finds the rule set from the goal's
    // type.
    run.Command().UpdateTasks(*npc, nullptr);
    for (const int task : {NPC_TASK_OVERWATCH, NPC_TASK_BOUNDING, NPC_TASK_MOVECRAWL}) {
        EXPECT_EQ(npc->m_taskList.Find(10, static_cast<uint32_t>(task))->m_iPriority, 1) << task;
    }
    // Running still gets 8, so the ones above are not just a low value given to the whole set.
    EXPECT_EQ(npc->m_taskList.Find(10, NPC_TASK_MOVERUN)->m_iPriority, 8);
    // A later "AI.ini" with 1 does not switch it back on.
    CommandRun again;
    // The flag is put off by hand first. Reading the file may turn it off but leaves it off once
    // it is, so an earlier refusal holds.
    again.AI().GetControlAI().m_bAllowOverwatch.store(false);
    again.Command().ReadAIIni();
    EXPECT_FALSE(again.AI().GetControlAI().m_bAllowOverwatch.load());
}

// The visible bit cannot be used to tell whether a sighting is new, since it is set before the
// message arrives. An alarm that depended on the bit being clear would never be raised.
TEST(CommandAIFaults, ANewSightingRaisesTheAlarmOnce) {
    // Control AI has already set the seen NPC's visible bit when it forwards the sighting.
    CommandRun run;
    GoalList& goals = run.AI().GetGoals();
    goals.CreateGoal(50, NPC_GOAL_DEFEND, 10, 0);
    goals.CreateGoal(50, NPC_GOAL_DEFEND, 11, 0);
    NPCPlayer* observer = &NpcBuilder(5).At({10, 0, 0}).AddTo(run.Map());
    // Observer and mate share squad 1 but hold different goals, so the mate's move to goal 10 can
    // only come from the alarm.
    observer->m_iGoal = 10;
    observer->m_ucSquadID = 1;
    NPCPlayer* mate = &NpcBuilder(6).At({20, 0, 0}).AddTo(run.Map());
    mate->m_iGoal = 11;
    mate->m_ucSquadID = 1;
    NPCPlayer* enemy = &NpcBuilder(7).Team(100).At({30, 0, 0}).AddTo(run.Map());
    enemy->m_dwState |= NPC_VISIBLE_STATE;
    run.Command().DoVisibleMessage(CAIPlayerVisibleMsg(0, true, 5, 7));
    ASSERT_EQ(run.AI().GetMsgQueue().Size(), 1);
    run.Command().DoVisibleMessage(CAIPlayerVisibleMsg(0, true, 5, 7));
    EXPECT_EQ(run.AI().GetMsgQueue().Size(), 1) << "the same alarm is queued once";
    run.Drain();
    // Handling the alarm gives the mate the observer's goal, keeps 11 as the goal to return to and
    // sends it to cover.
    EXPECT_EQ(mate->m_iGoal, 10);
    EXPECT_EQ(mate->m_iOldGoal, 11);
    EXPECT_EQ(mate->m_iTask, NPC_TASK_MOVECOVER);
}

// The new goal has to be looked up before the old one is let go. Dropping goal 300 first would
// leave the NPC holding an id with neither goal nor tasks behind it.
TEST(CommandAIFaults, AGoalChangeToAMissingGoalKeepsTheOldGoal) {
    CommandRun run;
    GoalList& goals = run.AI().GetGoals();
    auto runtime = std::make_unique<NPCGoal>();
    runtime->m_iID = 300;
    runtime->m_ucType = NPC_GOAL_DEFEND;
    goals.Add(std::move(runtime));
    MissionData record;
    run.AI().GetTasks().AddDefendGoal(300, record);
    NPCPlayer* npc = &NpcBuilder(5).At({10, 0, 0}).AddTo(run.Map());
    npc->m_iGoal = 300;
    run.Command().InitNPCTasks(*npc, false);
    // No goal 999 exists, so the whole change is refused.
    run.Command().ProcessGoalTaskChange(CAIGoalTaskCmd(0, 5, 999, 0));
    EXPECT_EQ(npc->m_iGoal, 300);
    EXPECT_NE(goals.Find(300), nullptr) << "the run-time goal stays while the NPC holds it";
    EXPECT_NE(run.AI().GetTasks().Find(300, NPC_TASK_PATROL), nullptr);
    // With an existing new goal the unshared run-time goal is discarded.
    goals.CreateGoal(50, NPC_GOAL_ATTACK, 20, 0);
    run.Command().ProcessGoalTaskChange(CAIGoalTaskCmd(0, 5, 20, 0));
    EXPECT_EQ(npc->m_iGoal, 20);
    // NPC 5 was the only holder, so goal 300 goes together with its tasks in the shared list.
    EXPECT_EQ(goals.Find(300), nullptr);
    EXPECT_EQ(run.AI().GetTasks().Find(300, NPC_TASK_PATROL), nullptr);
}

TEST(CommandAIFaults, RandomReachesRangesBeyondSixteenBits) {
    uint16_t state = 1234;
    // Both variables start from the same seed and each call advances the one it is given, so the
    // two sides of the check work from the same raw number.
    uint16_t copy = 1234;
    // Up to 65535 the draw is unchanged.
    EXPECT_EQ(ZelAI::Random(1000, state), ZelAI::NextRandom(copy) / (65535 / 1000));
    int highest = 0;
    for (int i = 0; i < 2000; ++i) {
        const int draw = ZelAI::Random(700000, state);
        ASSERT_GE(draw, 0);
        ASSERT_LE(draw, 700000);
        highest = std::max(highest, draw);
    }
    // One sixteen-bit draw ends at 65535, so a value above 262140 shows that the upper part of the
    // range is reached. The seed is fixed, so the 2000 draws are the same on each run.
    EXPECT_GT(highest, 65535 * 4);
}

TEST(CommandAIFaults, FloorHeightsBeyondTheBufferAreClamped) {
    // The game reports more heights than the 51-float buffer holds: the count read back is
    // clamped, nothing reads or writes past the buffer, and the NPC that finds no node is left
    // out.
    const std::string far =
        "[Far]\nROOM=7\nLOCATION=5,5,3\nCONTROL=1\nCALLSIGN=Far\nTEAMID=50\nSQUADID=1\n";
    CommandRun placed(TwoTeamMission("T", "REINFORCEMENTS=Far\n", far));
    // The replacement has to be in place before StartMission, which is when the NPCs are placed.
    placed.Host().SetPlaceNavNode(
        [](int32_t, NavNodeIter&, const Vertex3&, bool, float* heights) -> NavNode* {
            if (heights != nullptr) {
                // The first float carries the number of heights that follow, and 500 is far above
                // what 51 floats can hold.
                heights[0] = 500.0f;
            }
            return nullptr;
        });
    placed.StartMission();
    EXPECT_TRUE(placed.trace->Contains("unable to place Far"));
    EXPECT_EQ(placed.Map().FindByCallSign("Far"), nullptr);
}

TEST(CommandAITraining, KillCountCompletesTheTaskAndRaisesTheNext) {
    CommandRun run;
    ZelAI& ai = run.AI();
    ai.GetGoals().CreateLinkedGoal(50, 30, NPC_GOAL_TRAINING, 0);
    MissionData shoot;
    shoot.m_ucObjectiveID = 1;
    // For a training task word 0 is the task kind, 13 the event that counts, 14 how many are
    // needed, 16 the objective that comes next and 19 the goal. This one asks for three kills and
    // then hands over to objective 2.
    shoot.SetWord(0, NPC_TASK_STANDSHOOT);
    shoot.SetWord(13, NPC_KILLED);
    shoot.SetWord(14, 3);
    shoot.SetWord(16, 2);
    shoot.SetWord(19, 30);
    ai.GetTasks().AddTrainingTask(shoot);
    MissionData next;
    // Matches word 16 of the first task; this id is what links the two.
    next.m_ucObjectiveID = 2;
    next.SetWord(0, NPC_TASK_SALUTE);
    next.SetWord(19, 30);
    ai.GetTasks().AddTrainingTask(next);
    NPCPlayer* npc = &NpcBuilder(5).At({10, 0, 0}).AddTo(run.Map());
    npc->m_iGoal = 30;
    run.Command().InitNPCTasks(*npc, false);
    npc->m_iTask = 0;
    // With no current task the one of the smallest order other than 0 becomes current at 9.
    run.Command().UpdateTasks(*npc, nullptr);
    NPCTask* task = npc->m_taskList.Find(30, NPC_TASK_STANDSHOOT);
    EXPECT_EQ(task->m_iPriority, 9);
    // UpdateTasks raised the priority but the current task is still 0, so it is set by hand here
    // in place of a call to AssignTasks.
    npc->m_iTask = NPC_TASK_STANDSHOOT;
    const CAICallCmd killed(0, 5, 8, Vertex3(8.0f, 0.0f, 0.0f), NPC_CALL_KILLED);
    // The same command is used three times, as each one counts as a further kill. The running
    // count is kept in argument 17 of the NPC's own task.
    run.Command().UpdateTasks(*npc, &killed);
    run.Command().UpdateTasks(*npc, &killed);
    EXPECT_EQ(task->m_iPriority, 9) << "two of three";
    run.Command().UpdateTasks(*npc, &killed);
    // At the third kill the finished task drops to 0, so it can no longer be chosen, and the
    // salute rises to 9.
    EXPECT_EQ(task->m_iPriority, 0);
    EXPECT_EQ(task->GetArg(17), 3);
    EXPECT_EQ(npc->m_taskList.Find(30, NPC_TASK_SALUTE)->m_iPriority, 9);
}

TEST(CommandAIEvents, KillingTheGuardFreesThePrisoner) {
    CommandRun run;
    NPCPlayer* guard = &NpcBuilder(5).Team(100).At({10, 0, 0}).AddTo(run.Map());
    // Two more NPCs of the guard's team stay alive nearby, so the prisoner's release depends on
    // the guard himself and not on the team being gone.
    NpcBuilder(6).Team(100).At({12, 0, 0}).AddTo(run.Map());
    NpcBuilder(7).Team(100).At({14, 0, 0}).AddTo(run.Map());
    NPCPlayer* prisoner = &NpcBuilder(8).At({20, 0, 0}).AddTo(run.Map());
    // Goal 10 is remembered as the old goal, which is what the release has to give back.
    prisoner->m_iOldGoal = 10;
    run.Command().DoCallMessage(CAICallCmd(0, 8, 5, Vertex3(0.0f, 0.0f, 0.0f), NPC_CALL_CAPTURED));
    ASSERT_TRUE(prisoner->HasState(NPC_CAPTURED_STATE));
    EXPECT_EQ(prisoner->m_iTask, NPC_TASK_FLOCKING);
    // Argument 0 of the flocking task holds the guard's id, tying the prisoner to the one he
    // follows.
    EXPECT_EQ(prisoner->m_taskList.Find(prisoner->m_iGoal, NPC_TASK_FLOCKING)->GetArg(0), 5);
    // The dead bit is set first, because the killed message reports a death that has already
    // happened.
    guard->m_dwState |= NPC_DEAD_STATE;
    run.Command().DoKilledMessage(CAIKilledMsg(0, 5, 8));
    EXPECT_FALSE(prisoner->HasState(NPC_CAPTURED_STATE));
    EXPECT_EQ(prisoner->m_iGoal, 10);
    // Task 0 means none, so the next assignment chooses afresh for the restored goal.
    EXPECT_EQ(prisoner->m_iTask, 0);
}

TEST(CommandAIEvents, TwoDamageReportsQueueOneDistressCall) {
    CommandRun run;
    NPCPlayer* hurt = &NpcBuilder(5).At({10, 0, 0}).AddTo(run.Map());
    NPCPlayer* medic = &NpcBuilder(6).At({12, 0, 0}).AddTo(run.Map());
    medic->m_ucControl = 0;
    medic->m_ucClassID = 2;
    medic->m_iTask = NPC_TASK_REPAIR;
    // The queue is not drained between the two calls, so the second finds the first call still
    // waiting and adds nothing.
    run.Command().DoDistressCall(*hurt);
    run.Command().DoDistressCall(*hurt);
    EXPECT_EQ(run.AI().GetMsgQueue().Size(), 1);
}

// The match is on the target id and not on the NPC's own id. The third object shows the
// difference: its NPC id is 7, one of the wanted numbers, but its target id is 8, so it stays in
// team 0.
TEST(CommandAISetUp, DestroyTargetsJoinTheOpposingSide) {
    CommandRun run;
    run.AI().GetGoals().CreateGoal(50, NPC_GOAL_DESTROY, 10, 0);
    MissionData record;
    // Words 1 and 2 carry the target ids. The goal belongs to team 50, so the matching objects
    // move to team 100 and become something to attack.
    record.SetWord(1, 7);
    record.SetWord(2, 9);
    run.AI().GetTasks().AddDestroyGoal(10, record);
    NPCPlayer* crate = &NpcBuilder(5).Team(0).At({10, 0, 0}).AddTo(run.Map());
    crate->m_iTargetID = 7;
    NPCPlayer* door = &NpcBuilder(6).Team(0).At({20, 0, 0}).AddTo(run.Map());
    door->m_iTargetID = 9;
    NPCPlayer* other = &NpcBuilder(7).Team(0).At({30, 0, 0}).AddTo(run.Map());
    other->m_iTargetID = 8;
    run.Command().InitScenario();
    EXPECT_EQ(crate->m_ucTeamID, 100);
    EXPECT_EQ(door->m_ucTeamID, 100);
    EXPECT_EQ(other->m_ucTeamID, 0);
    EXPECT_EQ(crate->m_taskList.Size(), 0U) << "objects get no tasks";
}

TEST(CommandAIState, StateRecordAsBytes) {
    CommandRun run;
    run.StartMission();
    std::ostringstream out;
    run.Command().Save(out);
    const std::string bytes = out.str();
    // The record is four 32-bit numbers, low byte first: 1, 5, 85 and 4. The file name and a
    // closing zero byte follow, 26 bytes in all. The length 16 has to be given, because a string
    // built from the bare literal would end at its first zero byte.
    const std::string expected = std::string("\x01\0\0\0\x05\0\0\0\x55\0\0\0\x04\0\0\0", 16) +
                                 std::string("alpha.RAI") + std::string(1, '\0');
    EXPECT_EQ(bytes, expected);
    // This second run never starts a mission, so the values checked below can only have come from
    // the stream.
    CommandRun other;
    std::istringstream in(bytes);
    other.Command().Load(in);
    EXPECT_TRUE(other.Command().Acknowledgements());
    EXPECT_EQ(other.Command().m_iCountDown, 4);
    EXPECT_EQ(other.Command().MissionFileName(), "alpha.RAI");
}

}  // namespace
