/*
 * Ties the AI's parts to the game: it owns the maps, lists and response texts, runs the AI thread
 * and wraps the game's callbacks. Bind has to come first, because the wrappers call through the
 * table it copies; BindParts then connects the parts and seeds the random state, and Start
 * launches the thread that drives the command side until Stop. The shared random state and the
 * saving and replacing of the game state are guarded by AILock, which is the NPC map's own mutex.
 */
#include "ai/frame/ZelAI.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <list>
#include <string_view>

#include "ai/frame/Astar.h"
#include "ai/frame/BinaryStream.h"
#include "ai/frame/FormationTable.h"
#include "ai/frame/FrameTrace.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/MissionDataList.h"
#include "ai/frame/MissionLocationList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/RoomPath.h"
#include "ai/frame/TaskList.h"
#include "core/CAIMessage.h"
#include "core/GameObjInfo.h"
#include "core/InputFile.h"
#include "core/OutputFile.h"
#include "core/ThreadName.h"
#include "core/fwini.h"

namespace {

constexpr const char* kResponseFile = "AI.rsp";

// Whether the AI thread writes its trace to "aiDEBUG.TXT": always in the debug build, in any build
// when TACMIND_TRACE=1 (the whole-program tests read it).
bool TraceFileWanted() {
#ifdef ZEL_DEBUG_TRACE
    return true;
#else
    const char* value = std::getenv("TACMIND_TRACE");
    return value != nullptr && std::string_view(value) == "1";
#endif
}

}  // namespace

// Falls back to the default when the variable is unset, empty, not a plain decimal number or above
// 100 times the default. "250" gives 250, while "250ms" stops at the m and gives the default; "-1"
// wraps to a huge value and fails the limit.
uint32_t ZelAI::StartDelayFromEnvironment() {
    const char* value = std::getenv("TACMIND_START_DELAY_MS");
    if (value == nullptr || *value == '\0') {
        return kDefaultStartDelayMs;
    }
    char* end = nullptr;
    const unsigned long delay = std::strtoul(value, &end, 10);
    if (*end != '\0' || delay > kDefaultStartDelayMs * 100UL) {
        return kDefaultStartDelayMs;
    }
    return static_cast<uint32_t>(delay);
}

ZelAI::ZelAI(uint32_t startDelayMs, std::unique_ptr<CommandSide> command)
    : m_cmdAI(std::move(command)),
      m_astar{std::make_unique<Astar>(), std::make_unique<Astar>()},
      m_roomPath{std::make_unique<RoomPath>(), std::make_unique<RoomPath>()},
      m_npcMap(std::make_unique<NPCMap>()),
      m_goals(std::make_unique<GoalList>()),
      m_tasks(std::make_unique<TaskList>()),
      m_formations(std::make_unique<FormationTable>()),
      m_locations(std::make_unique<MissionLocationList>()),
      m_missionData(std::make_unique<MissionDataList>()),
      m_startDelayMs(startDelayMs) {
    ReadResponses();
}

ZelAI::~ZelAI() {
    // The thread uses this object, so it has to be stopped before the members are destroyed.
    Stop();
}

void ZelAI::Bind(uintptr_t host, const GameCallbackTable& table, int32_t count) {
    m_host = host;
    // Only the entries the game passed are read (12 without the nav lock, 14 with it); the
    // others stay null.
    using Entry = void (*)();
    // The memcpy below treats the table as a row of equally sized pointers. This stops the build
    // if a member of another size or padding breaks that.
    static_assert(sizeof(GameCallbackTable) == GameCallbackTable::kEntryCount * sizeof(Entry));
    const std::size_t entries =
        static_cast<std::size_t>(std::clamp<int32_t>(count, 0, GameCallbackTable::kEntryCount));
    // Cleared first, so that entries left from an earlier Bind do not survive a shorter table.
    m_callbacks = GameCallbackTable{};
    std::memcpy(&m_callbacks, &table, entries * sizeof(Entry));
    // Both halves are required: with only one of them, a lock could not be released or a release
    // would have no lock.
    m_hasNavLock = m_callbacks.NavLock != nullptr && m_callbacks.NavUnlock != nullptr;
}

void ZelAI::CreateNameTables() {
    struct Builder {
        const char* name;
        void (*fill)(NameTable&);
        NameTable* table;
    };
    const Builder builders[] = {
        {"CreateMessageStrings", CreateMessageStrings, &m_messageNames},
        {"CreateCommandStrings", CreateCommandStrings, &m_commandNames},
        {"CreateGoalStrings", CreateGoalStrings, &m_goalNames},
        {"CreateTaskStrings", CreateTaskStrings, &m_taskNames},
    };
    for (const Builder& builder : builders) {
        try {
            builder.fill(*builder.table);
        } catch (const std::exception& error) {
            ZELAI_TRACE("CreateNameTables", "%s: %s \n", builder.name, error.what());
            // Passed on after the trace has named the table that failed, so the caller still sees
            // the failure.
            throw;
        }
    }
}

void ZelAI::BindParts() {
    m_pCtrlAI.Init(*this);
    if (m_cmdAI) {
        m_cmdAI->Bind(*this);
    }
    {
        // The block ends before SetRandomState, which takes the same lock itself.
        std::lock_guard guard(AILock());
        m_goals->CreateDefaultGoal();
        m_tasks->AddDefaultTask();
    }
    // The remainder lies in 0..65534. A seed of 0 is allowed, because NextRandom replaces it.
    SetRandomState(static_cast<uint16_t>(GetGameTime() % 0xffffU));
}

void ZelAI::Start() {
    // Must not run while an earlier thread is still joinable: assigning over a joinable
    // std::thread ends the process.
    m_thread = std::thread([this] { AIThreadProc(); });
}

void ZelAI::Stop() {
    // Set before passing through m_startLock. A waiter that has tested its condition but is not
    // yet asleep still holds that lock, so the notification cannot fall into the gap and get lost.
    m_bStop.store(true);
    {
        // Wakes the start delay.
        std::lock_guard guard(m_startLock);
    }
    m_startWake.notify_all();
    // False when the thread never started or was already joined, so Stop can be called again, as
    // the destructor does.
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id()) {
            m_thread.detach();  // closed from its own thread: it ends right after this
        } else {
            m_thread.join();
        }
    }
}

void ZelAI::SleepStartDelay() {
    std::unique_lock guard(m_startLock);
    // Returns at the timeout, on Stop or on EndStartDelay. The condition is tested before the
    // first wait, so an EndStartDelay that came earlier skips the delay altogether.
    m_startWake.wait_for(guard, std::chrono::milliseconds(m_startDelayMs),
                         [this] { return m_bStop.load() || m_startDelayEnded; });
}

void ZelAI::EndStartDelay() {
    {
        std::lock_guard guard(m_startLock);
        m_startDelayEnded = true;
    }
    m_startWake.notify_all();
}

void ZelAI::AIThreadProc() {
    SetCurrentThreadName(kThreadName);
    // A sink that someone else installed is kept, and only a sink set here is removed at the end.
    const bool ownLog = TraceFileWanted() && !AITrace::HasSink();
    if (ownLog) {
        AITrace::SetSink(std::make_shared<FileTraceSink>(AITrace::kLogFileName));
    }
    AI_TRACE("starting thread - aiDEBUG.TXT opened \n");
    SleepStartDelay();
    while (!m_bStop.load()) {
        // The try is inside the loop, so a failed message costs one pass. An exception leaving the
        // thread function would end the process.
        try {
            if (m_cmdAI) {
                m_cmdAI->CmdAILoop();
            } else {
                // Without a command side there is nothing to wait on, and the pause keeps the loop
                // from spinning.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        } catch (const std::exception& error) {
            ZELAI_TRACE("AIThreadProc", "message handling failed: %s \n", error.what());
        }
    }
    AI_TRACE("stopped thread - aiDEBUG.TXT closed \n");
    if (ownLog) {
        AITrace::SetSink(nullptr);
    }
    // Set last, after the sink is gone, so it tells that the thread's work is over.
    m_bStopped.store(true);
}

int32_t ZelAI::SendCmdToGame(std::unique_ptr<CAIMessage> command) {
    const uint32_t now = GetGameTime();
    if (const std::string* name = KindName(command->GetType())) {
        ZELAI_TRACE("SendCmdToGame",
                    "msg=%s  command sent to the game engine with time %u at time "
                    "%u \n\n",
                    name->c_str(), command->GetTime(), now);
    }
    // A time already past is moved to 10 after now: at time 500, a command for 480 becomes 510,
    // while one for 500 stays.
    if (now > command->GetTime()) {
        command->SetTime(now + 10);
        ZELAI_TRACE("SendCmdToGame", "Time was adjusted \n");
    }
    if (m_callbacks.ReceiveMessage == nullptr) {
        // Without a receiver the command is freed here by its unique_ptr.
        return 0;
    }
    // release gives the command up: from here on this side no longer frees it.
    return static_cast<int32_t>(m_callbacks.ReceiveMessage(m_host, command.release()));
}

// A 16-bit shift register advanced four steps per draw. From state 1 the steps are 0xB400, 0x5A00,
// 0x2D00 and 0x1680, and the last is returned. A non-zero state never becomes 0: an odd one gets
// its top bit set, and an even one still has a set bit after the shift.
uint16_t ZelAI::NextRandom(uint16_t& state) {
    // 0 would shift to 0 forever, so it is replaced by a fixed start value, which is itself the
    // first draw.
    if (state == 0) {
        state = 0x82B1;
        return state;
    }
    for (int i = 0; i < 4; ++i) {
        if ((state & 1U) != 0) {
            state = static_cast<uint16_t>(((state ^ 0x6801U) >> 1) | 0x8000U);
        } else {
            state = static_cast<uint16_t>(state >> 1);
        }
    }
    return state;
}

int ZelAI::Random(int range, uint16_t& state) {
    // Returned unchanged and without a draw, so the sequence does not advance.
    if (range <= 0) {
        return range;
    }
    if (range <= 65535) {
        // The result includes range itself. For range 10 the step is 6553, and draws from 65530 up
        // give 10. For range 40000 the step is 1, so larger draws are capped to 40000.
        const int step = 65535 / range;
        const int result = NextRandom(state) / step;
        return result > range ? range : result;
    }
    // Beyond 16 bits one draw cannot reach the range (and the step would be 0): two draws make
    // a 32-bit value that is scaled the same way.
    const uint32_t high = NextRandom(state);
    const uint32_t value = (high << 16) | NextRandom(state);
    // For range 100000 the step is 42949 and the largest value gives 100001, hence the cap below.
    const uint32_t step = 0xffffffffU / static_cast<uint32_t>(range);
    const uint32_t result = value / step;
    return result > static_cast<uint32_t>(range) ? range : static_cast<int>(result);
}

int ZelAI::Random(int range) {
    std::lock_guard guard(AILock());
    // The state is shared by callers, so reading and advancing it must happen under one lock.
    return Random(range, m_usRandom);
}

int ZelAI::Random(int range, NPCPlayer& npc) {
    std::lock_guard guard(AILock());
    // Draws from the NPC's own seed, so its sequence does not depend on how often others draw.
    return Random(range, npc.m_usSeed);
}

void ZelAI::SetRandomState(uint16_t state) {
    std::lock_guard guard(AILock());
    m_usRandom = state;
}

RecordLock& ZelAI::AILock() {
    return m_npcMap->Mutex();
}

const std::string* ZelAI::KindName(int32_t kind) const {
    // Message names win when a kind is in both tables. Null means that neither knows it.
    const std::string* name = m_messageNames.GetName(kind);
    return name != nullptr ? name : m_commandNames.GetName(kind);
}

// ---- Responses ----

void ZelAI::ReadResponses() {
    // Declared outside the block so that the parsed data outlives the file object, which is gone
    // once the reader is built.
    std::unique_ptr<fwini> reader;
    {
        InputFile file(kResponseFile, std::ios_base::in | std::ios_base::binary,
                       InputFile::kMaxTextBytes);
        reader = std::make_unique<fwini>(file);
    }
    std::string speakerList;
    reader->GetString("Speakers", "SPEAKERLIST", speakerList, "");
    // Without a speaker list the method ends here, and the canned responses and the pause list are
    // not read either.
    if (speakerList.empty()) {
        return;
    }
    std::list<std::string> sections;
    TokenSplitter::Split(speakerList, sections);
    for (const std::string& section : sections) {
        std::string text;
        reader->GetString(section, "SPEAKERSTRING", text, "");
        const int id = reader->GetInt(section, "SPEAKERID", 0);
        // 0 is the default for a missing SPEAKERID, so it cannot serve as a real id.
        if (id != 0) {
            m_speakers.Insert(id, text);
        }
    }
    ReadResponseList(*reader, "CannedResponses", "HUHRESPONSES");
    ReadResponseList(*reader, "CannedResponses", "AFFIMATIVES");
    ReadResponseList(*reader, "CannedResponses", "HPCEXCUSEME");
    ReadResponseList(*reader, "CannedResponses", "HPCOVERWATCH");
    ReadResponseList(*reader, "CannedResponses", "HPCANNOUNCEMENTS");
    ReadResponseList(*reader, "Controls", "PAUSELIST");
}

void ZelAI::ReadResponseList(const fwini& reader, const std::string& section,
                             const std::string& key) {
    std::string list;
    reader.GetString(section, key, list, "");
    if (list.empty()) {
        return;
    }
    std::list<std::string> sections;
    TokenSplitter::Split(list, sections);
    for (const std::string& name : sections) {
        const int id = reader.GetInt(name, "RESPONSEID", 0);
        if (id == 0) {
            continue;
        }
        std::string text;
        reader.GetString(name, "DISPLAYRESPONSE", text, "");
        m_displayResponses.Insert(id, text);
        reader.GetString(name, "SPOKENRESPONSE", text, "");
        m_spokenResponses.Insert(id, text);
        reader.GetString(name, "SOUNDRESPONSE", text, "");
        // Display and spoken texts are stored even when empty, a sound only when there is one.
        if (!text.empty()) {
            m_soundResponses.Insert(id, text);
        }
    }
}

int32_t ZelAI::AddResponse(const std::string& text) {
    // Size() entries can block at most Size() ids, so a free one turns up within this many tries.
    // The display table alone decides whether an id is free.
    const int probes = m_displayResponses.Size() + 2;
    for (int i = 0; i < probes; ++i) {
        const int32_t id = kFirstAddedResponse + i;
        if (m_displayResponses.GetName(id) == nullptr) {
            m_displayResponses.Insert(id, text);
            m_spokenResponses.Insert(id, text);
            return id;
        }
    }
    return 0;
}

void ZelAI::AddSoundResponse(int32_t id, const std::string& text) {
    m_soundResponses.Insert(id, text);
}

// ---- State file ----

bool ZelAI::SaveState(const std::string& fileName) {
    try {
        OutputFile out(fileName, std::ios_base::out | std::ios_base::binary);
        // Held over all the writes, so that the parts in the file belong to the same moment.
        std::lock_guard guard(AILock());
        // The parts carry no names here, so LoadState must read them in this same order. The
        // command part is left out when there is no command side, and the loading object must
        // match in that.
        if (m_cmdAI) {
            m_cmdAI->Save(out);
        }
        m_pCtrlAI.Save(out);
        msg_queue.Save(out);
        m_goals->Save(out);
        m_tasks->Save(out);
        m_locations->Save(out);
        m_npcMap->Save(out);
        // Reached only when every part was written, since an exception skips it.
        out.Commit();
        return true;
    } catch (const std::exception& error) {
        ZELAI_TRACE("SaveState", "failed: %s \n", error.what());
        return false;
    }
}

bool ZelAI::LoadState(const std::string& fileName) {
    try {
        InputFile in(fileName, std::ios_base::in | std::ios_base::binary);
        // The whole file is read into fresh state first, so that a file that fails anywhere
        // changes nothing; then every part is put in place at once.
        std::function<void()> command = m_cmdAI ? m_cmdAI->ReadState(in) : [] {};
        // Reads now and returns a function that puts the result in place later, under the lock.
        std::function<void()> control = m_pCtrlAI.ReadState(in);
        msg_queue.Load(in);
        GoalList goals;
        goals.Load(in);
        TaskList tasks;
        tasks.Load(in);
        MissionLocationList locations;
        locations.Load(in);
        // Declared before the lock: the records it takes over are freed after it is released.
        NPCMap npcs;
        npcs.Load(in);
        // Taken only after the reading is done, so other threads do not wait for the file.
        std::lock_guard guard(AILock());
        msg_queue.Clear();
        command();
        control();
        *m_goals = std::move(goals);
        *m_tasks = std::move(tasks);
        *m_locations = std::move(locations);
        // The contents are swapped and m_npcMap itself is kept, because the mutex held by guard
        // belongs to that object.
        m_npcMap->Swap(npcs);
        return true;
    } catch (const std::exception& error) {
        ZELAI_TRACE("LoadState", "failed: %s \n", error.what());
        return false;
    }
}

// ---- The game's callbacks ----

uint32_t ZelAI::GetGameTime() const {
    // With no callback the time is 0, and SendCmdToGame then finds no command late.
    return m_callbacks.GetGameTime ? m_callbacks.GetGameTime(m_host) : 0;
}

std::unique_ptr<GameObjInfo> ZelAI::GetCharacterInfo(int32_t objectId) const {
    if (m_callbacks.GetCharacterInfo == nullptr) {
        return nullptr;
    }
    // The returned object is owned from here on and deleted by the unique_ptr.
    return std::unique_ptr<GameObjInfo>(m_callbacks.GetCharacterInfo(m_host, objectId));
}

NavNodeIter ZelAI::NavNodeBegin(int32_t room) const {
    // Neither this wrapper nor the ones below, down to DeleteNavNodes, test their callback for
    // null, so Bind must have supplied those entries.
    return m_callbacks.NavNodeBegin(m_host, room);
}

NavNodeIter ZelAI::NavNodeEnd(int32_t room) const {
    return m_callbacks.NavNodeEnd(m_host, room);
}

NavNodeIter ZelAI::NavPortalNodeBegin(int32_t room) const {
    return m_callbacks.NavPortalNodeBegin(m_host, room);
}

NavNodeIter ZelAI::NavPortalNodeEnd(int32_t room) const {
    return m_callbacks.NavPortalNodeEnd(m_host, room);
}

NavNode* ZelAI::PlaceNavNode(int32_t room, NavNodeIter& position, const Vertex3& point, bool force,
                             float* heights) const {
    return m_callbacks.PlaceNavNode(m_host, room, position, point, force, heights);
}

void ZelAI::DeleteNavNodes(int32_t room, NavNodeIter& position) const {
    m_callbacks.DeleteNavNodes(m_host, room, position);
}

bool ZelAI::CheckVisible(int32_t viewerId, int32_t targetId, const Vertex3& point, int32_t room,
                         uint32_t flags) const {
    if (m_callbacks.CheckVisible == nullptr) {
        // Without the callback everything counts as not visible.
        return false;
    }
    // The game gets the address of this local copy, which is good only during the call.
    const Vertex3 copy = point;
    return m_callbacks.CheckVisible(m_host, viewerId, targetId, &copy, room, flags);
}

void ZelAI::lock_nav() const {
    if (m_hasNavLock) {
        // Nested calls take the game's lock again each time, so it has to allow re-entry by the
        // same thread. Without a nav lock this method and unlock_nav do nothing.
        m_callbacks.NavLock(m_host);
        // Counted after the lock is taken, so only the holder changes the depth. The owner is
        // recorded at the outermost level.
        if (m_navDepth++ == 0) {
            m_navOwner.store(std::this_thread::get_id(), std::memory_order_relaxed);
        }
    }
}

void ZelAI::unlock_nav() const {
    if (m_hasNavLock) {
        // The depth and owner are updated before NavUnlock, because another thread may take the
        // lock and write both as soon as it is released.
        if (--m_navDepth == 0) {
            m_navOwner.store(std::thread::id(), std::memory_order_relaxed);
        }
        m_callbacks.NavUnlock(m_host);
    }
}

int ZelAI::ReleaseNav() const {
    // A thread that does not hold the lock gets 0, and RetakeNav(0) does nothing, so the two can
    // be paired without a test.
    if (!HoldsNavLock()) {
        return 0;
    }
    // Copied because unlock_nav counts m_navDepth down: at depth 3, a loop tested against the
    // member would stop after two releases.
    const int depth = m_navDepth;
    for (int i = 0; i < depth; ++i) {
        unlock_nav();
    }
    return depth;
}

// Expects the depth that ReleaseNav returned, so that the outer unlock_nav calls still match.
void ZelAI::RetakeNav(int depth) const {
    for (int i = 0; i < depth; ++i) {
        lock_nav();
    }
}
