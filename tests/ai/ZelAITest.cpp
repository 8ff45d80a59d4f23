/*
 * Checks the AI library from its static helpers up to the built shared object. The first tests
 * call ZelAI on the test's own thread: random draws, commands sent to the game, the reading of
 * AI.rsp, and saving and loading. The thread tests then start the AI thread and watch the message
 * queue, the commands that reach the fake host and the trace; their polling loops give up after 5
 * seconds, so a missing event is reported rather than waited for. The last test goes through the
 * exported entry points in the order InitAI, ReceiveMessage, CloseAI.
 */
#include "ai/frame/ZelAI.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "ai/command/CommandAI.h"
#include "ai/frame/FormationTable.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/MissionLocationList.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/TaskList.h"
#include "core/CAICommands.h"
#include "core/CAIGameMessages.h"
#include "core/ZelError.h"
#include "tests/ai/AITestSupport.h"
#include "tests/support/NpcBuilder.h"
#include "tests/support/ScopedEnv.h"

namespace {

using namespace std::chrono_literals;
using testsupport::NpcBuilder;

TEST(ZelAIRandom, SequenceFromStateZero) {
    uint16_t state = 0;
    const uint16_t expected[] = {0x82B1, 0x1EAB, 0x8E6A, 0x91E6, 0x7E1E};
    for (const uint16_t value : expected) {
        // The value returned is also the new state, so a sequence is fully fixed by its 16-bit
        // starting state.
        EXPECT_EQ(ZelAI::NextRandom(state), value);
        EXPECT_EQ(state, value);
    }
    uint16_t one = 1;
    EXPECT_EQ(ZelAI::NextRandom(one), 0x1680);
}

TEST(ZelAIRandom, RangeDraws) {
    uint16_t state = 0;
    // A draw is scaled by range / 65535 and cut to a whole number. The first draw from state 0 is
    // 0x82B1 = 33457, and 33457 * 10 / 65535 = 5.1 gives 5; the second, 0x1EAB = 7851, gives 1.2
    // and so 1. The upper end is therefore included: a draw of 65535 would give 10.
    const int expected[] = {5, 1, 5, 5, 4, 7};
    for (const int value : expected) {
        EXPECT_EQ(ZelAI::Random(10, state), value);
    }
    // A range of 0 or less comes back unchanged and leaves the state alone.
    state = 1234;
    EXPECT_EQ(ZelAI::Random(0, state), 0);
    EXPECT_EQ(ZelAI::Random(-3, state), -3);
    EXPECT_EQ(state, 1234);
    // Range 1 gives 1 only for the draw 65535.
    state = 0;
    EXPECT_EQ(ZelAI::Random(1, state), 0);
}

TEST(ZelAIRandom, NonZeroStateNeverReturnsToZero) {
    // Steps of 97 take 676 starting states as a sample of the 65535 non-zero ones, with 64 draws
    // from each.
    for (uint32_t start = 1; start <= 0xffff; start += 97) {
        uint16_t state = static_cast<uint16_t>(start);
        for (int i = 0; i < 64; ++i) {
            ASSERT_NE(ZelAI::NextRandom(state), 0) << "from " << start;
        }
    }
}

TEST(ZelAIRandom, NPCSeedAdvancesUnderTheLock) {
    BoundAI bound;
    NPCPlayer npc;
    // The NPC carries its own state. Starting it at 0 must give the first draw of the static
    // sequence, 5, and leave 0x82B1 behind in the NPC.
    npc.m_usSeed = 0;
    EXPECT_EQ(bound.ai->Random(10, npc), 5);
    EXPECT_EQ(npc.m_usSeed, 0x82B1);
}

TEST(ZelAISendCmdToGame, PastTimeBecomesNowPlusTenAndNowStays) {
    ScopedTrace trace;
    // The game clock stands at 5000. Time 4999 is past and becomes 5000 + 10 = 5010, as does time
    // 10, while 5000 itself does not count as past and is kept.
    BoundAI bound(TestFiles{{"AI.rsp", kMinimalResponses}}, 5000);
    bound.ai->SendCmdToGame(std::make_unique<CAIStanceCmd>(4999, 7, 2));
    bound.ai->SendCmdToGame(std::make_unique<CAIStanceCmd>(5000, 7, 2));
    bound.ai->SendCmdToGame(std::make_unique<CAIFollowCmd>(10, 7, Vertex3(1, 0, 0), 4));
    const auto stances = bound.host.CommandsOf<CAIStanceCmd>(NPC_STANCE_CMD);
    ASSERT_EQ(stances.size(), 2u);
    EXPECT_EQ(stances[0]->GetTime(), 5010u);
    EXPECT_EQ(stances[1]->GetTime(), 5000u);
    EXPECT_TRUE(trace->Contains("ZelAI::SendCmdToGame() msg=NPC_STANCE_CMD  command sent"));
    EXPECT_TRUE(trace->Contains("ZelAI::SendCmdToGame() Time was adjusted \n"));
    // A kind without a name is sent without a trace, its time still mended.
    const auto follow = bound.host.CommandsOf<CAIFollowCmd>(NPC_FOLLOW_CMD);
    ASSERT_EQ(follow.size(), 1u);
    EXPECT_EQ(follow[0]->GetTime(), 5010u);
    EXPECT_FALSE(trace->Contains("msg=(null)"));
}

TEST(ZelAISetUp, SeedsFromGameClockAndMakesDefaultGoal) {
    BoundAI bound(TestFiles{{"AI.rsp", kMinimalResponses}}, 70000);
    // The clock is larger than a 16-bit state can hold, so the remainder is taken: 70000 - 65535 =
    // 4465.
    EXPECT_EQ(bound.ai->GetRandomState(), 70000 % 0xffff);
    EXPECT_NE(bound.ai->GetGoals().Find(99), nullptr);
    const NPCTask* task = bound.ai->GetTasks().Find(99, 9999);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->m_iPriority, 9);
    EXPECT_EQ(bound.ai->GetFormations().Size(), 18);
    EXPECT_EQ(bound.ai->TaskDisplayNames().Size(), 23);
}

// ---- "AI.rsp" ----

const char* kResponses =
    "[Speakers]\n"
    "SPEAKERLIST=Cmd,Squad, Blank\n"
    "[Cmd]\nSPEAKERSTRING=Command\nSPEAKERID=1\n"
    "[Squad]\nSPEAKERSTRING=Squad\nSPEAKERID=3\n"
    "[ Blank]\nSPEAKERSTRING=Leading blank\nSPEAKERID=4\n"
    "[Blank]\nSPEAKERSTRING=No blank\nSPEAKERID=5\n"
    "[CannedResponses]\n"
    "HUHRESPONSES=Huh1\n"
    "AFFIMATIVES=Yes1,Yes2,NoId\n"
    "[Controls]\nPAUSELIST=Pause1\n"
    "[Huh1]\nRESPONSEID=100\nDISPLAYRESPONSE=Say again?\nSPOKENRESPONSE=say again\n"
    "SOUNDRESPONSE=huh.wav\n"
    "[Yes1]\nRESPONSEID=101\nDISPLAYRESPONSE=Roger\nSPOKENRESPONSE=roger\n"
    "[Yes2]\nRESPONSEID=101\nDISPLAYRESPONSE=Second\nSPOKENRESPONSE=second\n"
    "[NoId]\nDISPLAYRESPONSE=never\n"
    "[Pause1]\nRESPONSEID=200\nDISPLAYRESPONSE=Paused\n";

TEST(ZelAIResponses, ReadsSpeakersAndEveryList) {
    // AI.rsp is read by following names: a list key holds section names, and each section named
    // there supplies the id and the texts stored under that id.
    BoundAI bound(TestFiles{{"AI.rsp", kResponses}});
    ZelAI& ai = *bound.ai;
    ASSERT_NE(ai.Speakers().GetName(1), nullptr);
    EXPECT_EQ(*ai.Speakers().GetName(3), "Squad");
    // List tokens are not trimmed: " Blank" names the section "[ Blank]".
    ASSERT_NE(ai.Speakers().GetName(4), nullptr);
    EXPECT_EQ(ai.Speakers().GetName(5), nullptr);

    EXPECT_EQ(*ai.DisplayResponses().GetName(100), "Say again?");
    EXPECT_EQ(*ai.SoundResponses().GetName(100), "huh.wav");
    // The misspelt key is the one read; the first of two sections with one id keeps its texts.
    EXPECT_EQ(*ai.DisplayResponses().GetName(101), "Roger");
    EXPECT_EQ(*ai.SpokenResponses().GetName(101), "roger");
    EXPECT_EQ(ai.SoundResponses().GetName(101), nullptr);
    EXPECT_EQ(*ai.DisplayResponses().GetName(200), "Paused");
    // Three ids remain from five listed sections: 100, 101 and 200. Yes2 repeats 101 and adds
    // nothing, and NoId has no RESPONSEID, so its text is not stored.
    EXPECT_EQ(ai.DisplayResponses().Size(), 3);
}

TEST(ZelAIResponses, EmptySpeakerListReadsNothing) {
    // The file still holds all response sections, since the rest of kResponses is appended from
    // [CannedResponses] on. The empty tables below therefore show that an empty speaker list ends
    // the reading, not that there was nothing to read.
    const std::string text =
        std::string("[Speakers]\nSPEAKERLIST=\n") + (strstr(kResponses, "[CannedResponses]"));
    BoundAI bound(TestFiles{{"AI.rsp", text}});
    EXPECT_EQ(bound.ai->Speakers().Size(), 0);
    EXPECT_EQ(bound.ai->DisplayResponses().Size(), 0);
    EXPECT_EQ(bound.ai->SoundResponses().Size(), 0);
}

TEST(ZelAIResponses, MissingFileFailsConstruction) {
    ScopedWorkDir dir;
    try {
        // The constructor itself reads AI.rsp from the working directory, so the failure comes as
        // an exception before anything is bound. The library's InitAI turns the same failure into
        // a handle of 0.
        ZelAI ai(10);
        FAIL() << "constructed without AI.rsp";
    } catch (const ZelError& error) {
        EXPECT_NE(std::string(error.what()).find("Can't open file for input: "), std::string::npos);
    }
}

TEST(ZelAIResponses, AddResponseTakesFirstFreeIdFromThousand) {
    BoundAI bound;
    ZelAI& ai = *bound.ai;
    // The id returned is the key for everything that belongs to the response. The sound is not
    // part of AddResponse and has to be added under that id in a second step.
    EXPECT_EQ(ai.AddResponse("first"), 1000);
    EXPECT_EQ(ai.AddResponse("second"), 1001);
    EXPECT_EQ(*ai.SpokenResponses().GetName(1001), "second");
    ai.AddSoundResponse(1001, "second.wav");
    EXPECT_EQ(*ai.SoundResponses().GetName(1001), "second.wav");
}

TEST(ZelAIState, SaveAndLoadRoundTrip) {
    BoundAI bound;
    ZelAI& ai = *bound.ai;
    ai.GetControlAI().m_lOutsideRoom = 9;
    ai.GetControlAI().m_iBlockedNPC = 44;
    NpcBuilder::Blank(12).Name("Alpha One").AddTo(ai.GetNPCMap());
    ASSERT_TRUE(ai.SaveState("state.bin"));

    // The live state is changed after saving, so the values checked below can have come only from
    // the file.
    ai.GetControlAI().m_lOutsideRoom = 0;
    ai.GetControlAI().m_iBlockedNPC = 0;
    ai.GetNPCMap().Clear();
    ASSERT_TRUE(ai.LoadState("state.bin"));
    EXPECT_EQ(ai.GetControlAI().m_lOutsideRoom.load(), 9);
    EXPECT_EQ(ai.GetControlAI().m_iBlockedNPC.load(), 44);
    ASSERT_NE(ai.GetNPCMap().Find(12, false), nullptr);
    EXPECT_EQ(ai.GetNPCMap().Find(12, false)->m_strName, "Alpha One");
    EXPECT_NE(ai.GetGoals().Find(99), nullptr);

    EXPECT_FALSE(ai.LoadState("missing.bin"));
    std::ofstream("short.bin", std::ios::binary) << "abc";
    EXPECT_FALSE(ai.LoadState("short.bin"));
}

// A state file that ends anywhere before its last byte fails the load and leaves every part
// of the state as it was; the whole file then loads every part.
TEST(ZelAIState, AFileCutAnywhereChangesNothing) {
    BoundAI bound;
    ZelAI& ai = *bound.ai;
    // The count-down belongs to the command side and is saved in the same file, so the test needs
    // the concrete type to set and read it.
    auto& command = static_cast<CommandAI&>(*ai.GetCommandSide());
    auto addNpc = [&](int32_t id) { NpcBuilder::Blank(id).AddTo(ai.GetNPCMap()); };
    // The saved state: count-down 3, outside room 9, goal 5, a location, NPC 12.
    command.m_iCountDown = 3;
    ai.GetControlAI().m_lOutsideRoom = 9;
    ai.GetGoals().CreateGoal(50, NPC_GOAL_ATTACK, 5, 10);
    auto base = std::make_unique<MissionLocation>();
    base->m_strName = "Base";
    ai.GetMissionLocations().Add(std::move(base));
    addNpc(12);
    ASSERT_TRUE(ai.SaveState("state.bin"));
    std::string bytes;
    {
        std::ifstream in("state.bin", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }

    // The state in play: count-down 1, outside room 2, goal 7 only, no location, NPC 13.
    command.m_iCountDown = 1;
    ai.GetControlAI().m_lOutsideRoom = 2;
    // Clear also takes away the default goal 99, so exactly one goal is left and a size of 1 in
    // the loop below means that nothing was added or lost.
    ai.GetGoals().Clear();
    ai.GetGoals().CreateGoal(50, NPC_GOAL_ATTACK, 7, 10);
    ai.GetTasks().Clear();
    ai.GetMissionLocations().Clear();
    ai.GetNPCMap().Clear();
    addNpc(13);
    // Tries each length from 0, an empty file, up to one byte short of the whole. For this to
    // hold, LoadState has to read the complete file before it replaces any part of the state; a
    // part stored as soon as it was read would show up at a later cut.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        // The temporary stream is closed at the end of this statement, so the cut file is complete
        // on disk before LoadState opens it.
        std::ofstream("cut.bin", std::ios::binary) << bytes.substr(0, cut);
        ASSERT_FALSE(ai.LoadState("cut.bin")) << "cut at " << cut;
        ASSERT_EQ(command.m_iCountDown, 1) << "cut at " << cut;
        ASSERT_EQ(ai.GetControlAI().m_lOutsideRoom.load(), 2) << "cut at " << cut;
        ASSERT_EQ(ai.GetGoals().Size(), 1) << "cut at " << cut;
        ASSERT_NE(ai.GetGoals().Find(7), nullptr) << "cut at " << cut;
        ASSERT_EQ(ai.GetTasks().Size(), 0u) << "cut at " << cut;
        ASSERT_EQ(ai.GetMissionLocations().Size(), 0u) << "cut at " << cut;
        ASSERT_EQ(ai.GetNPCMap().Size(), 1u) << "cut at " << cut;
        ASSERT_NE(ai.GetNPCMap().Find(13, false), nullptr) << "cut at " << cut;
    }

    ASSERT_TRUE(ai.LoadState("state.bin"));
    EXPECT_EQ(command.m_iCountDown, 3);
    EXPECT_EQ(ai.GetControlAI().m_lOutsideRoom.load(), 9);
    EXPECT_NE(ai.GetGoals().Find(5), nullptr);
    EXPECT_EQ(ai.GetGoals().Find(7), nullptr);
    // The tasks were cleared above, so those found now were saved along with the goals.
    EXPECT_GT(ai.GetTasks().Size(), 0u);
    EXPECT_NE(ai.GetMissionLocations().Find("Base"), nullptr);
    EXPECT_NE(ai.GetNPCMap().Find(12, false), nullptr);
    EXPECT_EQ(ai.GetNPCMap().Find(13, false), nullptr);
}

// ---- The AI thread and the entry points ----

TEST(ZelAIThread, StartsTracesAndStopsOnCloseDuringStartDelay) {
    ScopedTrace trace;
    BoundAI bound;
    ZelAI& ai = *bound.ai;
    ai.Start();
    const auto begin = std::chrono::steady_clock::now();
    ai.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
    // Stop has to wait for the thread to end, because HasStopped is checked directly after it
    // without polling.
    EXPECT_TRUE(ai.HasStopped());
    EXPECT_TRUE(trace->Contains("starting thread - aiDEBUG.TXT opened \n"));
    EXPECT_TRUE(trace->Contains("stopped thread - aiDEBUG.TXT closed \n"));
}

TEST(ZelAIBind, ReadsOnlyTheEntriesTheGamePassed) {
    ScopedWorkDir dir(TestFiles{{"AI.rsp", kMinimalResponses}});
    FakeGameHost host;
    using Entry = void (*)();
    // NavLock and NavUnlock are the last two of 14 entries. A game that passes 12 does not have
    // them, and they must then be null while the entries before them are still taken over.
    for (const int32_t count : {12, 14}) {
        SCOPED_TRACE(count);
        // A table of exactly `count` entries on the heap: reading past it is caught.
        auto entries = std::make_unique<Entry[]>(static_cast<std::size_t>(count));
        std::memcpy(entries.get(), &host.Table(), static_cast<std::size_t>(count) * sizeof(Entry));
        ZelAI ai(60000);
        // The block is viewed as a full table although it may be shorter, so Bind must consult
        // count before it reads an entry; copying the whole struct would run past the end for 12.
        ai.Bind(host.Host(), *reinterpret_cast<const GameCallbackTable*>(entries.get()), count);
        EXPECT_EQ(ai.Callbacks().ReceiveMessage, host.Table().ReceiveMessage);
        EXPECT_EQ(ai.Callbacks().NavPortalNodeEnd, host.Table().NavPortalNodeEnd);
        EXPECT_EQ(ai.Callbacks().NavLock != nullptr, count == 14);
        EXPECT_EQ(ai.Callbacks().NavUnlock != nullptr, count == 14);
    }
}

TEST(ZelAIThread, StopDuringLongStartDelayReturnsPromptly) {
    ScopedWorkDir dir(TestFiles{{"AI.rsp", kMinimalResponses}});
    FakeGameHost host;
    // The start delay is 60000 ms against a limit of 5 s below, so a Stop that waited out the
    // delay would miss the limit by far.
    ZelAI ai(60000);
    ai.Bind(host.Host(), host.Table(), GameCallbackTable::kEntryCount);
    ai.CreateNameTables();
    ai.BindParts();
    ai.Start();
    const auto begin = std::chrono::steady_clock::now();
    ai.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
    EXPECT_TRUE(ai.HasStopped());
}

TEST(ZelAIThread, MissionEndDuringLongStartDelayIsTakenAtOnce) {
    // The clock stands at 1000 and the start delay is 60000 ms, so the message arrives while the
    // thread is still in its delay.
    BoundAI bound(TestFiles{{"AI.rsp", kMinimalResponses}}, 1000, 60000);
    ZelAI& ai = *bound.ai;
    ai.Start();
    // A run that ends before the AI thread's start delay is over: the game waits for the
    // mission end, which the thread takes at once instead of after its delay.
    const auto begin = std::chrono::steady_clock::now();
    ai.GetControlAI().ReceiveMessage(std::make_unique<CAIMissionEndMsg>(0, "level.lev"));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
    ai.Stop();
    EXPECT_TRUE(ai.HasStopped());
}

TEST(ZelAIThread, MissionEndHandShakeStopsTheThread) {
    ScopedTrace trace;
    BoundAI bound;
    ZelAI& ai = *bound.ai;
    // Two toggles wait in the queue; the thread starts only once the queue holds one message,
    // the mission end, so the toggles are cleared, never handled.
    ai.GetMsgQueue().Push(std::make_unique<CAITimeToggleMsg>(0, true));
    ai.GetMsgQueue().Push(std::make_unique<CAITimeToggleMsg>(0, false));
    // ReceiveMessage holds its caller until the AI thread has taken the mission end. It needs a
    // thread of its own here, because the AI thread is started only further down.
    std::thread game([&ai] {
        ai.GetControlAI().ReceiveMessage(std::make_unique<CAIMissionEndMsg>(0, "level.lev"));
    });
    const auto queued = std::chrono::steady_clock::now() + 5s;
    // Waits for a size of exactly 1, not for a queue with something in it: the two toggles already
    // make 2, and the size becomes 1 only when they are cleared and the mission end has gone in.
    while (ai.GetMsgQueue().Size() != 1 && std::chrono::steady_clock::now() < queued) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(ai.GetMsgQueue().Size(), 1);
    ai.Start();
    game.join();
    EXPECT_TRUE(ai.IsStopping());
    // The stop flag is already set when ReceiveMessage returns, but the thread may still be on its
    // way out, so its end is polled for.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!ai.HasStopped() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(ai.HasStopped());
    // The queue was emptied before the mission end went in: the toggle was never handled.
    EXPECT_FALSE(trace->Contains("NPC_TIME_TOGGLE message poped"));
    EXPECT_TRUE(trace->Contains("NPC_MISSION_END message poped from shared queue"));
    ai.Stop();
}

TEST(ZelAIThread, MissionEndWaitTimesOutAndSetsStop) {
    BoundAI bound;
    ZelAI& ai = *bound.ai;
    // Shortens the wait for the hand-shake to 30 ms; no AI thread is started in this test, so the
    // wait is certain to run out.
    ai.GetControlAI().m_missionEndWaitMs = 30;
    // No thread takes the message: the wait gives up and the game thread stops the library.
    ai.GetControlAI().ReceiveMessage(std::make_unique<CAIMissionEndMsg>(0, "level.lev"));
    EXPECT_TRUE(ai.IsStopping());
    // The mission end is still queued after the wait, because no thread was there to take it.
    EXPECT_EQ(ai.GetMsgQueue().Size(), 1);
}

TEST(ZelAIThread, NodeDeletionWaitGivesUpOnStop) {
    BoundAI bound;
    ZelAI& ai = *bound.ai;
    ai.GetMsgQueue().Push(std::make_unique<CAIDeleteNodesMsg>(0));
    ai.Start();
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Once the delete command has reached the host, the thread has handled the message and goes on
    // to wait for the game. Stopping before that would test an earlier point.
    while (bound.host.CommandsOf<CAIDeleteNodesCmd>(NPC_DELETE_NODES_CMD).empty() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(bound.host.CommandsOf<CAIDeleteNodesCmd>(NPC_DELETE_NODES_CMD).size(), 1u);
    // The game never applies the deletions; stopping must still end the thread.
    const auto begin = std::chrono::steady_clock::now();
    ai.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
    EXPECT_TRUE(ai.HasStopped());
}

TEST(ZelAIThread, WritesTraceFileInTheDebugBuildOrWhenSwitchedOn) {
    // Without a sink of its own the thread opens the log, emptying an old one: in the debug build
    // always, in any build with TACMIND_TRACE=1.
    const auto previous = AITrace::SetSink(nullptr);
    {
        // Declared before bound, so the variable is set while the AI is built, started and
        // stopped. It is restored at the end of the block, before the switched-off case runs.
        const testsupport::ScopedEnv trace{{"TACMIND_TRACE", "1"}};
        BoundAI bound(TestFiles{{"AI.rsp", kMinimalResponses}, {"aiDEBUG.TXT", "old text"}});
        bound.ai->Start();
        bound.ai->Stop();
        std::ifstream log("aiDEBUG.TXT");
        std::stringstream text;
        text << log.rdbuf();
        // Searching from position 0 only makes this a test of the beginning: old text left in
        // front of the first line would fail it.
        EXPECT_EQ(text.str().rfind("starting thread - aiDEBUG.TXT opened \n", 0), 0u);
        EXPECT_NE(text.str().find("stopped thread - aiDEBUG.TXT closed \n"), std::string::npos);
    }
#ifndef ZEL_DEBUG_TRACE
    {
        // Switched off, other builds leave an old log as it was.
        BoundAI bound(TestFiles{{"AI.rsp", kMinimalResponses}, {"aiDEBUG.TXT", "old text"}});
        bound.ai->Start();
        bound.ai->Stop();
        std::ifstream log("aiDEBUG.TXT");
        std::stringstream text;
        text << log.rdbuf();
        EXPECT_EQ(text.str(), "old text");
    }
#endif
    // The checks above are all EXPECT, which carry on after a failure; an ASSERT would leave the
    // test before the sink is put back.
    AITrace::SetSink(previous);
}

// The built library, loaded the way the game loads it.
class LoadedLibrary {
public:
    // RTLD_NOW resolves the library's functions at once, so a missing one makes dlopen fail here
    // instead of at a later call. RTLD_LOCAL keeps its symbols from serving other libraries.
    LoadedLibrary() : m_handle(dlopen(ZEL_BINARY_DIR "/ai/Tacmind.so", RTLD_NOW | RTLD_LOCAL)) {}
    ~LoadedLibrary() {
        if (m_handle != nullptr) {
            dlclose(m_handle);
        }
    }
    void* Handle() const { return m_handle; }
    template <class F>
    F Bind(const char* name) const {
        // Gives null for a name that is not exported, so a caller has to check the result. The
        // pointer is good only as long as this object keeps the library loaded.
        return reinterpret_cast<F>(dlsym(m_handle, name));
    }

private:
    void* m_handle;
};

TEST(TacmindLibrary, LoadsStartsTakesMessagesAndCloses) {
    // Declared first and so destroyed last: the library stays loaded until the host and the
    // working directories below are gone.
    LoadedLibrary library;
    ASSERT_NE(library.Handle(), nullptr) << dlerror();
    const auto initAI = library.Bind<InitAIFunction>("InitAI");
    const auto receive = library.Bind<ReceiveMessageFunction>("ReceiveMessage");
    const auto closeAI = library.Bind<CloseAIFunction>("CloseAI");
    ASSERT_NE(initAI, nullptr);
    ASSERT_NE(receive, nullptr);
    ASSERT_NE(closeAI, nullptr);
    // Only the three entry points are visible.
    EXPECT_EQ(dlsym(library.Handle(), "_ZN5ZelAI10NextRandomERt"), nullptr);

    {
        // Without "AI.rsp" the library reports failure instead of throwing.
        ScopedWorkDir empty;
        FakeGameHost host;
        EXPECT_EQ(initAI(host.Host(), &host.Table(), GameCallbackTable::kEntryCount, 0), 0u);
    }

    ScopedWorkDir dir(TestFiles{{"AI.rsp", kMinimalResponses}});
    FakeGameHost host;
    host.SetTime(100);
    // The variable is set only around the InitAI call and restored when the lambda returns, so the
    // short delay of 10 ms has to be picked up during that call.
    const uintptr_t handle = [&] {
        const testsupport::ScopedEnv delay{{"TACMIND_START_DELAY_MS", "10"}};
        return initAI(host.Host(), &host.Table(), GameCallbackTable::kEntryCount, 0);
    }();
    ASSERT_NE(handle, 0u);
    // Each message hands back the AI handle.
    EXPECT_EQ(receive(handle, new CAIMissionStart(100, "default.lev")), static_cast<long>(handle));
    receive(handle, new CAIKilledMsg(100, 77, 1));  // unknown NPC: traced and released
    receive(handle, new CAITimeToggleMsg(100, true));
    // The mission end comes before CloseAI, as in a real run, and the handle is not used again
    // after CloseAI.
    receive(handle, new CAIMissionEndMsg(100, "default.lev"));
    closeAI(handle, 0);
}

}  // namespace
