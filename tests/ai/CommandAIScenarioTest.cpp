// Command AI against the fake game host with a small two-team mission: the exact commands and
// times of mission start, confirmations, voice orders, morale, reinforcements and node deletion.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "ai/Tacmind.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/TaskList.h"
#include "tests/ai/CommandTestSupport.h"

namespace {

// The fake clock stands at this value unless a test sets it, so each expected time is this start
// plus a fixed delay: 20 ms for talk, 50 for a stance, 100 for a creation or a rally.
constexpr uint32_t T = CommandRun::kStart;

// Makes a word that carries its role in the phrase as text, such as "character_id" for a receiver.
// A word built with kNoAnnotation has no role of its own, which PhraseWithoutReceiverGivesNothing
// relies on.
VoiceWord Word(const std::string& word, const std::string& annotation) {
    return VoiceWord(word, annotation, 0, VoiceWord::kTextAnnotation);
}

TEST(CommandAIScenario, MissionStartCreatesEveryPlacedNPCInIdOrder) {
    CommandRun run;
    run.StartMission();
    std::vector<const CAICreateCmd*> creates = run.Host().CommandsOf<CAICreateCmd>(NPC_CREATE_CMD);
    ASSERT_EQ(creates.size(), 4U) << run.trace->Text();
    EXPECT_EQ(run.Host().CommandCount(), 4) << "nothing but the creations";
    const char* signs[] = {"Alpha", "Bravo", "Charlie", "Red1"};
    for (size_t i = 0; i < creates.size(); ++i) {
        const CAICreateCmd& c = *creates[i];
        // Until the game confirms an NPC it has a placeholder id, counted up from the lowest
        // int32_t: Alpha has INT32_MIN and Charlie, at i = 2, INT32_MIN + 2. Confirm later puts
        // the game's own id in its place.
        EXPECT_EQ(c.GetNPCID(), INT32_MIN + static_cast<int32_t>(i));
        EXPECT_EQ(c.GetTime(), T + 100);
        EXPECT_EQ(c.GetCallSign(), signs[i]);
        EXPECT_EQ(c.GetTypeName(), "Trooper.rof");
        // Alpha is the player's character and is created with 64; the three that the AI leads get
        // 16.
        EXPECT_EQ(c.GetControlFlags(), i == 0 ? 64 : 16);
        EXPECT_EQ(c.GetTeam(), i < 3 ? 50 : 100);
        EXPECT_EQ(c.GetSquad(), i < 3 ? 1 : 2);
        EXPECT_EQ(c.GetLocation().GetRoomID(), 1);
    }
    EXPECT_EQ(creates[0]->GetTargetID(), 1);
    // One for each creation sent. The confirmations of these four take it down to 0, and until
    // then m_bMissionSetUp stays true.
    EXPECT_EQ(run.Command().m_iCountDown, 4);
    EXPECT_EQ(run.Command().MissionFileName(), "alpha.RAI");
    EXPECT_TRUE(run.Command().Acknowledgements());
    EXPECT_TRUE(run.AI().GetControlAI().m_bMissionSetUp.load());
}

TEST(CommandAIScenario, ConfirmationsAnnounceAndTheLastStartsTheScenario) {
    CommandRun run;
    run.StartMission();
    // Kept in a local vector, since ClearCommands runs between the confirmations that use the
    // entries.
    std::vector<CreateInfo> creates = run.Creates();
    const int32_t player = 1001;
    run.Confirm(creates[0], player);
    // The player's own confirmation is put out of the way, so the talk commands counted next
    // belong to Bravo's alone.
    run.Host().ClearCommands();

    // A member of the player's squad announces itself: its name, then response 124.
    run.Confirm(creates[1], 1002);
    std::vector<const CAITalkCmd*> talks = run.Host().CommandsOf<CAITalkCmd>(NPC_TALK_CMD);
    ASSERT_EQ(talks.size(), 2U);
    EXPECT_EQ(talks[0]->GetTime(), T + 20);
    EXPECT_NE(talks[0]->GetText().find("Bee says"), std::string::npos);
    EXPECT_EQ(talks[1]->GetText(), "Reporting");
    EXPECT_EQ(run.Host().CommandCount(), 2);
    EXPECT_TRUE(run.AI().GetControlAI().m_bMissionSetUp.load());

    run.Confirm(creates[2], 1003);
    // From here on the record holds what the last confirmation sets off, so the totals below
    // describe the start of the scenario and not the announcements before it.
    run.Host().ClearCommands();
    // The enemy is in no squad of the player: no announcement; its confirmation is the last.
    run.Confirm(creates[3], 1004);
    EXPECT_EQ(run.Command().m_iCountDown, 0);
    EXPECT_FALSE(run.AI().GetControlAI().m_bMissionSetUp.load());
    std::vector<const CAICallbackRequest*> callbacks =
        run.Host().CommandsOf<CAICallbackRequest>(NPC_REQUEST_CALLBACK);
    // The squad stands at its objective (room 1) with no goal to follow: each of its three
    // members looks again a second later, besides the first callback.
    ASSERT_EQ(callbacks.size(), 4U);
    for (const CAICallbackRequest* callback : callbacks) {
        EXPECT_EQ(callback->GetFireTime(), T + 1000);
    }
    // Besides the callbacks, the defender's first patrol leg and the squad lying down at its
    // objective in the outside room.
    EXPECT_EQ(run.Host().CommandsOf<CAIMoveCmd>(NPC_MOVE_CMD).size(), 1U);
    const auto lying = run.Host().CommandsOf<CAIStanceCmd>(NPC_STANCE_CMD);
    for (const CAIStanceCmd* c : lying) {
        EXPECT_EQ(c->GetStance(), NPC_STANCE_PRONE);
    }
    // The five are four callbacks and one move. The number of stance commands is not pinned, so it
    // is added as found; a command of another kind would still break the sum.
    EXPECT_EQ(run.Host().CommandCount(), static_cast<int>(5 + lying.size()));

    // Every NPC has its goal's tasks and its default task (the squad's members, at their
    // objective, take it up again on their next orders); no command ever names the player.
    NPCPlayer* bravo = run.Map().Find(1002, true);
    ASSERT_NE(bravo, nullptr);
    EXPECT_EQ(bravo->m_iGoal, 10);
    EXPECT_EQ(bravo->m_iTask, 0);
    EXPECT_NE(bravo->m_taskList.Find(10, NPC_TASK_BOUNDING), nullptr);
    EXPECT_NE(bravo->m_taskList.Find(10, NPC_TASK_OBJECTIVES), nullptr);
    NPCPlayer* red = run.Map().Find(1004, true);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->m_iTask, NPC_TASK_PATROL);
    // The player's character is in the same squad and map as the others, so orders to the squad
    // have to pass it over. The record covers the commands since the last ClearCommands.
    for (const CAIStanceCmd* c : run.Host().CommandsOf<CAIStanceCmd>(NPC_STANCE_CMD)) {
        EXPECT_NE(c->GetNPCID(), player);
    }
    for (const CAIMoveCmd* c : run.Host().CommandsOf<CAIMoveCmd>(NPC_MOVE_CMD)) {
        EXPECT_NE(c->GetNPCID(), player);
    }
}

TEST(CommandAIScenario, AnUnplacedOrUnknownNPCIsNeverCreatedAndErasedAtTheStart) {
    const std::string extra =
        "[Ghost]\nROOM=1\nCONTROL=1\nCALLSIGN=Ghost\nTEAMID=50\nSQUADID=3\nZELOBJECT=Trooper\n"
        "[Odd]\nROOM=1\nLOCATION=50,0,0\nCONTROL=1\nCALLSIGN=Odd\nTEAMID=50\nSQUADID=3\n"
        "ZELOBJECT=Tank\n";
    // Both extras are named as reinforcements, so the mission does refer to them and they are not
    // left out merely for being unlisted.
    CommandRun listed(TwoTeamMission("T", "REINFORCEMENTS=Ghost,Odd\n", extra));
    listed.StartMission();
    EXPECT_EQ(listed.Host().CommandsOf<CAICreateCmd>(NPC_CREATE_CMD).size(), 4U);
    // If the two were counted, the count could not reach 0, for no creation is sent that the game
    // could confirm.
    EXPECT_EQ(listed.Command().m_iCountDown, 4);
    listed.ConfirmAll();
    EXPECT_EQ(listed.Map().Size(), 4U) << "Ghost (no place) and Odd (no object type) are gone";
}

// A mission that cannot start for the player tells him why on the HUD, through a talk command
// naming the file: the game would otherwise wait on its loading screen for ever.
TEST(CommandAIScenario, ASetUpThatCannotStartForThePlayerSaysWhyNamingTheFile) {
    // Replaces the first match in its own copy of the text, so the mission stays intact for the
    // next row. If the piece is not there, the check fails and names it; without that a row would
    // quietly run an unbroken mission.
    const auto changed = [](std::string text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const std::string mission = TwoTeamMission();
    // The rows break one thing each in files that otherwise start. As the first match is replaced,
    // some search texts include a neighbouring entry to hit the right section: "TARGETID=1" after
    // the object type picks Alpha's, and "AREA" after the room picks the objective's.
    const struct {
        const char* broken;
        TestFiles files;
        std::string expected;
    } cases[] = {
        {"no mission file",
         {{"AI.rsp", kCommandResponses}, {"Objects.ini", kObjects}},
         "Can't open file for input: alpha.RAI"},
        {"no Objects.ini",
         {{"AI.rsp", kCommandResponses}, {"alpha.RAI", mission}},
         "Can't open file for input: Objects.ini"},
        {"no mission named",
         {{"AI.rsp", kCommandResponses},
          {"Objects.ini", kObjects},
          {"alpha.RAI", changed(mission, "THISMISSION=Mission", "THISMISSION=")}},
         "alpha.RAI: [CurrentMission] THISMISSION is empty: no mission"},
        {"no start place",
         {{"AI.rsp", kCommandResponses},
          {"Objects.ini", kObjects},
          {"alpha.RAI", changed(mission, "LOCATION=10,0,0\n", "")}},
         "alpha.RAI: no start place for Alpha"},
        {"start place on no nav node",
         {{"AI.rsp", kCommandResponses},
          {"Objects.ini", kObjects},
          {"alpha.RAI", changed(mission, "ROOM=1\nLOCATION=10,0,0", "ROOM=7\nLOCATION=10,0,0")}},
         "alpha.RAI: [Alpha] LOCATION is on no nav node of room 7"},
        {"object type unknown",
         {{"AI.rsp", kCommandResponses},
          {"Objects.ini", "[Objects]\nTrooper=Trooper.rof\n"},
          {"alpha.RAI", changed(mission, "ZELOBJECT=Trooper\nTARGETID=1", "ZELOBJECT=Tank")}},
         "Objects.ini: [Objects] has no \"Tank\" for Alpha"},
        {"empty Objects.ini",
         {{"AI.rsp", kCommandResponses}, {"Objects.ini", ""}, {"alpha.RAI", mission}},
         "Objects.ini: [Objects] has no \"Trooper\" for Alpha"},
        {"no character for the player",
         {{"AI.rsp", kCommandResponses},
          {"Objects.ini", kObjects},
          {"alpha.RAI", changed(mission, "CONTROL=0", "CONTROL=1")}},
         "alpha.RAI: no character for the player"},
        {"a count out of range",
         {{"AI.rsp", kCommandResponses},
          {"Objects.ini", kObjects},
          {"alpha.RAI", changed(mission, "ROOM=1\nAREA", "ROOM=1\nTARGETS=99\nAREA")}},
         "alpha.RAI: [BlueObj] TARGETS 99 is outside 0 to 19"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.broken);
        // A new run for each row, because it is built from that row's files and a started mission
        // cannot be carried over.
        CommandRun run(c.files, {});
        run.StartMission();
        // Shown once nothing of the set-up follows: after the last confirmation, whose
        // announcements would otherwise push it off the HUD's lines.
        run.ConfirmAll();
        const auto talks = run.Host().CommandsOf<CAITalkCmd>(NPC_TALK_CMD);
        ASSERT_FALSE(talks.empty()) << run.trace->Text();
        const CAITalkCmd& fault = *talks.back();
        EXPECT_EQ(fault.GetText(), c.expected);
        EXPECT_EQ(fault.GetTime(), T + 20);
        EXPECT_GT(fault.GetDuration(), 10000) << "it stays while the loading screen does";
        EXPECT_EQ(fault.GetAltText(), "The mission cannot start.") << "no file name spoken";
        // Ordinary announcements are shorter, so counting the talks above 10000 ms finds the fault
        // text and shows that it is given once, not again with each confirmation.
        EXPECT_EQ(std::count_if(talks.begin(), talks.end(),
                                [](const CAITalkCmd* t) { return t->GetDuration() > 10000; }),
                  1);
    }
    // A mission whose player's character is delayed is no fault: he enters later.
    CommandRun delayed(changed(mission, "CONTROL=0\n", "CONTROL=0\nETA=5\n"));
    delayed.StartMission();
    delayed.ConfirmAll();
    for (const CAITalkCmd* talk : delayed.Host().CommandsOf<CAITalkCmd>(NPC_TALK_CMD)) {
        EXPECT_LT(talk->GetDuration(), 10000) << talk->GetText();
    }
}

// Takes a mission through start and all confirmations and then empties the record, so a test
// counts just the commands its own phrase causes. The ids follow the creation order: Alpha, the
// player, is 1001, Bravo 1002, Charlie 1003 and Red1 1004. The members of run stay as the scenario
// left them, with goals, tasks and stances already given.
class VoiceScenario : public testing::Test {
protected:
    // Both arguments have defaults because the test framework builds the fixture without any; a
    // derived fixture passes its own AI settings through here.
    explicit VoiceScenario(const std::string& ack = "T", const std::string& aiIni = "")
        : run(TwoTeamMission(ack), aiIni) {
        run.StartMission();
        run.ConfirmAll();
        run.Host().ClearCommands();
    }
    void Speak(std::vector<VoiceWord> words, bool uncertain = false) {
        // The speaker is 1001, the player. The words are moved into the message, so a phrase has
        // to be built anew for each call.
        run.Send(std::make_unique<CAIVoiceMessage>(T, std::move(words), uncertain, 1001));
    }
    CommandRun run;
};

TEST_F(VoiceScenario, StanceOrderIsAcknowledgedOnceAndCarriedOut) {
    // Bravo waits at its objective lying in the outside room; it has stood up since.
    run.Map().Find(1002, true)->m_iStance = NPC_STANCE_STAND;
    Speak({Word("Bravo", "character_id"), Word("hit_the_dirt", "stance_command")});
    std::vector<const CAITalkCmd*> talks = run.Host().CommandsOf<CAITalkCmd>(NPC_TALK_CMD);
    ASSERT_EQ(talks.size(), 1U);
    EXPECT_EQ(talks[0]->GetTime(), T + 20);
    // Either answer is right, as the choice between the two is not fixed here.
    EXPECT_TRUE(talks[0]->GetText() == "Roger" || talks[0]->GetText() == "Wilco");
    std::vector<const CAIStanceCmd*> stances = run.Host().CommandsOf<CAIStanceCmd>(NPC_STANCE_CMD);
    ASSERT_EQ(stances.size(), 1U);
    EXPECT_EQ(stances[0]->GetNPCID(), 1002);
    EXPECT_EQ(stances[0]->GetStance(), NPC_STANCE_PRONE);
    // The order takes effect 30 ms after the answer at T + 20, so the answer is heard first.
    EXPECT_EQ(stances[0]->GetTime(), T + 50);
    EXPECT_EQ(run.Host().CommandCount(), 2);
}

TEST_F(VoiceScenario, UncertainPhraseOnlyAsksAgain) {
    // The same words as in the stance order above, so the uncertain flag alone makes the
    // difference: one question, and neither an answer nor a stance.
    Speak({Word("Bravo", "character_id"), Word("hit_the_dirt", "stance_command")}, true);
    std::vector<const CAITalkCmd*> talks = run.Host().CommandsOf<CAITalkCmd>(NPC_TALK_CMD);
    ASSERT_EQ(talks.size(), 1U);
    EXPECT_EQ(talks[0]->GetText(), "Say again?");
    EXPECT_EQ(talks[0]->GetSecondSound(), "huh.wav");
    EXPECT_EQ(run.Host().CommandCount(), 1);
}

TEST_F(VoiceScenario, PhraseWithoutReceiverGivesNothing) {
    Speak({Word("hit_the_dirt", "stance_command")});
    // Two unannotated words join the command word's value: no receiver either.
    Speak({VoiceWord("Bravo", "", 0, VoiceWord::kNoAnnotation),
           Word("hit_the_dirt", "stance_command")});
    // Covers both phrases, as nothing is cleared between them. Even talk is missing: without a
    // receiver there is nobody to answer.
    EXPECT_EQ(run.Host().CommandCount(), 0);
}

TEST_F(VoiceScenario, EscortOrderGivesTheTargetAnIdAndEveryReceiverOneGoal) {
    // The words before the goal word are receivers and the one after it is the target, so the same
    // annotation stands for either, depending on its place.
    Speak({Word("Bravo", "character_id"), Word("Red1", "character_id"),
           Word("escort", "escort_goal"), Word("Alpha", "character_id")});
    NPCPlayer* bravo = run.Map().Find(1002, true);
    NPCPlayer* red = run.Map().Find(1004, true);
    NPCPlayer* alpha = run.Map().Find(1001, true);
    EXPECT_EQ(alpha->m_iTargetID, 1) << "a target id it had stays";
    const NPCGoal* goal = run.AI().GetGoals().Find(bravo->m_iGoal);
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->m_ucType, NPC_GOAL_ESCORT);
    // The goal belongs to neither team: Bravo of team 50 and Red1 of team 100 share it, which a
    // goal with one side could not express.
    EXPECT_EQ(goal->m_ucSide, 0);
    EXPECT_EQ(red->m_iGoal, bravo->m_iGoal);
    EXPECT_EQ(bravo->m_iTask, NPC_TASK_ESCORT);
    // The shared task list holds the targets of the goal, and it names Alpha by target id 1, not
    // by NPC id 1001.
    EXPECT_EQ(run.AI().GetTasks().Find(goal->m_iID, NPC_TASK_TARGETS)->GetArg(0), 1);
    // The next escort order of the same target reuses the goal.
    Speak({Word("Charlie", "character_id"), Word("escort", "escort_goal"),
           Word("Alpha", "character_id")});
    // Charlie is sent by a second phrase, yet gets the same goal id as Bravo; a new goal here
    // would split the escorts of one target.
    EXPECT_EQ(run.Map().Find(1003, true)->m_iGoal, bravo->m_iGoal);
    // A target without an id gets one above the largest in use, at least 501.
    Speak({Word("Charlie", "character_id"), Word("escort", "escort_goal"),
           Word("Bravo", "character_id")});
    EXPECT_EQ(bravo->m_iTargetID, 501);
}

TEST(VoiceOwnMen, AnOrderToTheOwnMenReachesTheCharacterOfId1AndOnlyHim) {
    // "Squad" stands for id 1, which the game gives the first character the mission creates.
    const struct {
        const char* what;
        bool bravoIsOne;  // Bravo is confirmed with id 1 (else the ids run from 1001)
        bool bravoDead;
        bool crateIsOne;  // an object the game announced has id 1
    } cases[] = {
        {"a squad mate has id 1", true, false, false},
        {"no one has id 1", false, false, false},
        {"id 1 is a crate", false, false, true},
        {"the squad mate of id 1 is dead", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CommandRun run(TwoTeamMission("T"));
        run.StartMission();
        // Advances only when used. With Bravo as 1 the ids become Alpha 1001, Bravo 1, Charlie
        // 1002 and Red1 1003, so the speaker is 1001 in all rows.
        int32_t next = 1001;
        for (const CreateInfo& create : run.Creates()) {
            // The call sign is read before Confirm, while the NPC can still be found under its
            // placeholder id.
            const bool bravo = run.Map().Find(create.id, true)->m_strCallSign == "Bravo";
            run.Confirm(create, bravo && c.bravoIsOne ? 1 : next++);
        }
        if (c.crateIsOne) {
            // Takes id 1 with an entry that is no character, so a lookup by id alone would find a
            // receiver where there is none.
            NpcBuilder::Blank(1).Class(kObjectClassID).AddTo(run.Map());
        }
        if (c.bravoIsOne) {
            // He stands (his tactics may have laid him down already).
            run.Map().Find(1, true)->m_iStance = NPC_STANCE_STAND;
        }
        // The dead man stays in the map under id 1, so the lookup succeeds and his state has to
        // rule him out.
        if (c.bravoDead) {
            run.Map().Find(1, true)->m_dwState |= NPC_DEAD_STATE;
        }
        // Comes after all the setting up, so that the zero count below speaks of the phrase alone.
        run.Host().ClearCommands();
        run.Send(std::make_unique<CAIVoiceMessage>(
            T,
            std::vector<VoiceWord>{Word("squad", "receiver_id"),
                                   Word("hit_the_dirt", "stance_command")},
            false, 1001));
        const auto stances = run.Host().CommandsOf<CAIStanceCmd>(NPC_STANCE_CMD);
        const auto talks = run.Host().CommandsOf<CAITalkCmd>(NPC_TALK_CMD);
        // The first row is the one that passes this test; the other three must stay silent, which
        // also shows that no other squad member takes the order in his place.
        if (c.bravoIsOne && !c.bravoDead) {
            ASSERT_EQ(stances.size(), 1U);
            EXPECT_EQ(stances[0]->GetNPCID(), 1);
            EXPECT_EQ(stances[0]->GetStance(), NPC_STANCE_PRONE);
            EXPECT_EQ(talks.size(), 1U) << "one answer";
        } else {
            EXPECT_EQ(run.Host().CommandCount(), 0) << "no order, and no \"Roger.\" for it";
        }
    }
}

// The same mission and confirmations, but with overwatch switched off in the AI settings. The
// setting has to be there when the run is built, so it goes through the base constructor.
class NoOverwatchVoice : public VoiceScenario {
protected:
    NoOverwatchVoice() : VoiceScenario("T", "[General]\nALLOWOVERWATCH=0\n") {}
};

TEST_F(NoOverwatchVoice, StanceIsAcknowledgedButNotTaken) {
    Speak({Word("Bravo", "character_id"), Word("hit_the_dirt", "stance_command")});
    // The answer is still given, so the setting stops the carrying out of the order and not its
    // understanding.
    EXPECT_EQ(run.Host().CommandsOf<CAITalkCmd>(NPC_TALK_CMD).size(), 1U);
    EXPECT_TRUE(run.Host().CommandsOf<CAIStanceCmd>(NPC_STANCE_CMD).empty());
}

TEST_F(VoiceScenario, MoraleBreakOfAnNCORalliesItselfAndARallyClearsIt) {
    ScopedTrace trace;
    NPCPlayer* charlie = run.Map().Find(1003, true);
    ASSERT_NE(charlie, nullptr);
    // Lowered in the game's object, not in the NPC's record: the morale that counts when the break
    // is handled is the game's.
    run.Host().GetObject(1003).morale = 0.0f;
    run.Send(std::make_unique<CAIBrokenMsg>(T, 1003, 1004));
    EXPECT_TRUE(trace->Contains("iBerserkThreshhold=10 iPanicThreshhold=80"));
    std::vector<const CAIRallyCmd*> rallies = run.Host().CommandsOf<CAIRallyCmd>(NPC_RALLY_CMD);
    // Charlie is both the one who rallies and the one rallied. With no other rally in the record,
    // the NCO does not wait for someone else.
    ASSERT_EQ(rallies.size(), 1U);
    EXPECT_EQ(rallies[0]->GetNPCID(), 1003);
    EXPECT_EQ(rallies[0]->GetRalliedID(), 1003);
    EXPECT_EQ(rallies[0]->GetTime(), T + 100);
    EXPECT_TRUE(charlie->HasState(NPC_BROKEN_STATE | NPC_PANIC_STATE | NPC_BERSERK_STATE));

    // A rally at morale 19 changes nothing; at 20 it clears all three states.
    CharacterState state;
    // One below the limit, so together with the 20 that follows it pins the exact value at which a
    // rally works.
    state.SetMorale(19.0f);
    run.Send(std::make_unique<CAITroopStatusMsg>(T, 1003, state, ST_RALLY));
    EXPECT_TRUE(charlie->HasState(NPC_BROKEN_STATE | NPC_PANIC_STATE | NPC_BERSERK_STATE));
    state.SetMorale(20.0f);
    run.Send(std::make_unique<CAITroopStatusMsg>(T, 1003, state, ST_RALLY));
    EXPECT_FALSE(charlie->HasState(NPC_BROKEN_STATE | NPC_PANIC_STATE | NPC_BERSERK_STATE));
    // The record takes the morale that came with the message, so it no longer shows the value from
    // the break.
    EXPECT_EQ(charlie->m_ucMorale, 20);
}

TEST(CommandAIScenario, ReinforcementEntersAfterItsETA) {
    const std::string late =
        "[Late]\nROOM=1\nLOCATION=50,0,0\nCONTROL=1\nCALLSIGN=Late\nTEAMID=50\nSQUADID=1\n"
        "ZELOBJECT=Trooper\nETA=20\n";
    // Late carries squad 1 and team 50 like Bravo and Charlie, so it is expected to get their goal
    // 10 once it is in.
    CommandRun run(TwoTeamMission("T", "REINFORCEMENTS=Late\n", late));
    run.StartMission();
    EXPECT_EQ(run.Host().CommandsOf<CAICreateCmd>(NPC_CREATE_CMD).size(), 4U);
    run.ConfirmAll();
    // The reinforcement's timer fires between T + 20000 and T + 22000.
    run.Host().SetTime(T + 19999);
    run.Host().FireDueCallbacks();
    EXPECT_EQ(run.Creates().size(), 4U);
    run.Host().SetTime(T + 22000);
    run.Host().FireDueCallbacks();
    std::vector<const CAICreateCmd*> entered = run.Host().CommandsOf<CAICreateCmd>(NPC_CREATE_CMD);
    // The four creations of the start are still in the record, so the fifth, at index 4, is the
    // late one.
    ASSERT_EQ(entered.size(), 5U);
    EXPECT_EQ(entered[4]->GetCallSign(), "Late");
    EXPECT_EQ(entered[4]->GetControlFlags(), 16);
    // Its confirmation starts its tasks and does not count down.
    run.Confirm(run.Creates()[4], 2001);
    NPCPlayer* late1 = run.Map().Find(2001, true);
    ASSERT_NE(late1, nullptr);
    EXPECT_FALSE(late1->HasState(NPC_DELAYED_STATE));
    EXPECT_EQ(late1->m_iGoal, 10);
    EXPECT_FALSE(late1->m_taskList.Find(10, NPC_TASK_BOUNDING) == nullptr);
    // The count was at 0 before this confirmation and must not drop to -1, since a late NPC is not
    // part of the set-up.
    EXPECT_EQ(run.Command().m_iCountDown, 0);
}

TEST(CommandAIScenario, AMissionOfLateNPCsOnlyStartsAtOnceAndTheyEnterOnTime) {
    // The team's one start NPC has an ETA, so the list of start NPCs is not empty although nobody
    // can be created at the start.
    const std::string mission =
        "[CurrentMission]\nTHISMISSION=Mission\nSEED=1234\nOUTSIDEROOM=1\nTEAMS=Blue\n"
        "[Mission]\nBlue=BlueTeam\n"
        "[BlueTeam]\nTYPE=1\nTEAMID=50\nMISSIONOBJECTIVES=BlueObj\nSTARTNPCS=Late\n"
        "[BlueObj]\nTYPE=202\nOBJECTIVEID=1\nGOALID=10\nROOM=1\nAREA=0,0,0,100,100,0\n"
        "[Late]\nROOM=1\nLOCATION=50,0,0\nCONTROL=1\nCALLSIGN=Late\nTEAMID=50\nSQUADID=1\n"
        "ZELOBJECT=Trooper\nETA=20\n";
    CommandRun run(mission);
    run.StartMission();
    // Nothing is sent, so no confirmation could end a count-down: the scenario starts now.
    EXPECT_TRUE(run.Creates().empty());
    EXPECT_EQ(run.Command().m_iCountDown, 0);
    // Normally the last confirmation clears this flag. Here it must be clear straight after the
    // start, or the mission would stay in set-up for good.
    EXPECT_FALSE(run.AI().GetControlAI().m_bMissionSetUp.load()) << run.trace->Text();
    run.Host().SetTime(T + 19999);
    run.Host().FireDueCallbacks();
    EXPECT_TRUE(run.Creates().empty());
    run.Host().SetTime(T + 22000);
    run.Host().FireDueCallbacks();
    const std::vector<CreateInfo> entered = run.Creates();
    ASSERT_EQ(entered.size(), 1U);
    run.Confirm(entered[0], 2001);
    const NPCPlayer* late = run.Map().Find(2001, true);
    ASSERT_NE(late, nullptr);
    EXPECT_FALSE(late->HasState(NPC_DELAYED_STATE));
    EXPECT_NE(late->m_taskList.Find(10, NPC_TASK_BOUNDING), nullptr);
    // As with a reinforcement, the late confirmation leaves the count at 0 and starts no second
    // set-up.
    EXPECT_EQ(run.Command().m_iCountDown, 0);
}

TEST(CommandAIScenario, ALongETAIsArmedWithoutADivisionByZero) {
    // 700 s: the random spread of a tenth of the delay exceeds 16 bits.
    const std::string late =
        "[Late]\nROOM=1\nLOCATION=50,0,0\nCONTROL=1\nCALLSIGN=Late\nTEAMID=50\nSQUADID=1\n"
        "ZELOBJECT=Trooper\nETA=700\n";
    CommandRun run(TwoTeamMission("T", "REINFORCEMENTS=Late\n", late));
    run.StartMission();
    run.ConfirmAll();
    std::vector<const CAICallbackRequest*> callbacks =
        run.Host().CommandsOf<CAICallbackRequest>(NPC_REQUEST_CALLBACK);
    // The reinforcement's callback fires last (the others are the squad's re-checks).
    ASSERT_GE(callbacks.size(), 2U);
    // The squad's own checks come a second after the start, so the largest fire time is that of
    // the timer for Late.
    uint32_t fire = 0;
    for (const CAICallbackRequest* callback : callbacks) {
        fire = std::max(fire, callback->GetFireTime());
    }
    // The delay is 700000 ms and a tenth of it 70000, above the 65535 that 16 bits hold; hence the
    // range from 700000 to 770000. The clock was not moved, so Now() is still the time at which
    // the timer was armed.
    EXPECT_GE(fire, run.Host().Now() + 700000);
    EXPECT_LE(fire, run.Host().Now() + 770000);
}

TEST(CommandAIScenario, NodeDeletionWaitsForTheGameAndMissionEndStopsTheLoop) {
    CommandRun run;
    // The handler blocks until the game sets an event, so the loop gets a thread of its own and
    // the test thread plays the game. The message is pushed before the loop starts, so the loop
    // finds work at once.
    std::thread aiThread([&run] {
        run.AI().GetMsgQueue().Push(std::make_unique<CAIDeleteNodesMsg>(T));
        run.Command().CmdAILoop();
    });
    // The AI thread waits until the game sets the event of the command.
    const CAIDeleteNodesCmd* command = nullptr;
    // Waits in steps of 1 ms, up to 2000 of them, so a slow machine has time and a command that
    // never comes ends in a failed check instead of an endless wait.
    for (int i = 0; i < 2000 && command == nullptr; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        auto found = run.Host().CommandsOf<CAIDeleteNodesCmd>(NPC_DELETE_NODES_CMD);
        command = found.empty() ? nullptr : found[0];
    }
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->GetTime(), T + 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(aiThread.joinable());
    // Tells the AI thread that the nodes are gone. Without it the handler would go on waiting and
    // the join that follows would not return.
    command->GetWaitEvent()->Set();
    aiThread.join();

    // Mission end: the stop flag is set before the event, and nothing follows.
    run.AI().GetMsgQueue().Push(std::make_unique<CAIMissionEndMsg>(T, "alpha.lev"));
    // Runs on the test thread this time: the mission end waits for nobody, so the loop has to come
    // back by itself.
    run.Command().CmdAILoop();
    EXPECT_TRUE(run.AI().IsStopping());
    EXPECT_TRUE(run.AI().MissionEndEvent().IsSet());
}

TEST(CommandAIScenario, MissionEndThroughTheRunningLibraryReturnsQuickly) {
    // The library reads its files from the working directory. The directory is declared before the
    // AI so that it is still there when the AI is taken down.
    ScopedWorkDir dir(TestFiles{{"AI.rsp", kCommandResponses}});
    // Declared before the AI, so it outlives it; the AI calls the host until it has stopped, and
    // the record is read after that.
    FakeGameHost host;
    host.SetTime(T);
    std::unique_ptr<ZelAI> ai = CreateTacmind(0);
    // The host and its callback table are bound first and Start comes last, so everything is in
    // place before the library begins to run by itself.
    ai->Bind(host.Host(), host.Table(), GameCallbackTable::kEntryCount);
    ai->CreateNameTables();
    ai->BindParts();
    ai->Start();
    const auto begin = std::chrono::steady_clock::now();
    // Unlike the test above, no loop is called by hand: the running library has to answer. The
    // time is taken around this call, on a clock that does not jump, because it is where the game
    // would be held up.
    ai->GetControlAI().ReceiveMessage(std::make_unique<CAIMissionEndMsg>(T, "alpha.lev"));
    const auto waited = std::chrono::steady_clock::now() - begin;
    EXPECT_LT(waited, std::chrono::milliseconds(5000));
    // Destroyed here and not at the end of the scope, so that the host can still be watched
    // afterwards.
    ai.reset();
    const int after = host.CommandCount();
    // Gives anything left running time to show itself; a command sent in these 20 ms would raise
    // the count taken just before.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(host.CommandCount(), after) << "nothing follows CloseAI";
}

}  // namespace
