#pragma once
// The AI library's root object and the AI handle the game keeps. It owns Control AI, Command AI,
// the NPC records, the goal and task registries, the message queue, both searcher pairs and the
// name tables; it keeps the game's callbacks and runs the AI thread.
//
// Threads: Control AI runs on the game thread (inside ReceiveMessage and the timed callbacks);
// Command AI runs on the AI thread started by Start(). Searcher slot 0 belongs to the AI thread,
// slot 1 to the game thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ai/frame/CommandSide.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/MessageQueue.h"
#include "ai/frame/NPCOrderMap.h"
#include "ai/frame/NameTable.h"
#include "ai/frame/RecordLock.h"
#include "ai/frame/TokenSplitter.h"
#include "core/GameCallbackTable.h"
#include "core/NavNode.h"
#include "core/WaitEvent.h"

class Astar;
class BBox;
class CAIMessage;
class FormationTable;
class GameObjInfo;
class GoalList;
class MissionDataList;
class MissionLocationList;
class NPCMap;
class NPCPlayer;
class PortalNavNode;
class RoomPath;
class TaskList;
class Vertex3;
class fwini;

class ZelAI {
public:
    // How long the AI thread sleeps before it handles its first message.
    static constexpr uint32_t kDefaultStartDelayMs = 20000;
    // First id that AddResponse hands out.
    static constexpr int32_t kFirstAddedResponse = 1000;
    // Searcher slots.
    // The AI thread's name in the system's process views.
    static constexpr const char* kThreadName = "tacmind";
    static constexpr int kAISlot = 0;
    static constexpr int kGameSlot = 1;

    // The start delay of the AI thread: TACMIND_START_DELAY_MS when set to a number, else 20000.
    static uint32_t StartDelayFromEnvironment();

    // Builds every member and reads "AI.rsp" from the working directory (ZelError when it cannot
    // be opened). The random state is seeded later, by Bind. command is the AI thread's half
    // (Command AI); without one the AI thread only waits for its stop flag.
    explicit ZelAI(uint32_t startDelayMs = StartDelayFromEnvironment(),
                   std::unique_ptr<CommandSide> command = nullptr);
    // Stops the AI thread if it still runs, then destroys the members in reverse order.
    ~ZelAI();
    ZelAI(const ZelAI&) = delete;
    ZelAI& operator=(const ZelAI&) = delete;

    // Set-up by InitAI, in this order: Bind, CreateNameTables, BindParts, Start.
    // count is the number of entries the game passed; NavLock/NavUnlock are used only when the
    // table has them (count 14).
    void Bind(uintptr_t host, const GameCallbackTable& table, int32_t count);
    void CreateNameTables();
    // Binds Control AI and Command AI, creates the default goal and task, seeds the random state.
    void BindParts();
    // Starts the AI thread.
    void Start();
    // Sets the stop flag and waits for the AI thread to finish (no time limit; the thread honours
    // the flag in every wait it makes).
    void Stop();

    // Hands one command to the game (which then owns it); a time already past becomes now + 10.
    int32_t SendCmdToGame(std::unique_ptr<CAIMessage> command);

    // The next 16-bit value of a random state.
    static uint16_t NextRandom(uint16_t& state);
    // 0..range inclusive from the given state; a range of 0 or less is returned unchanged.
    static int Random(int range, uint16_t& state);
    // The same from ZelAI's own state, advanced under the AI lock.
    int Random(int range);
    // The same from an NPC's own m_usSeed, advanced under the AI lock.
    int Random(int range, NPCPlayer& npc);
    uint16_t GetRandomState() const { return m_usRandom; }
    void SetRandomState(uint16_t state);

    // Responses ("AI.rsp" and the mission set-up).
    int32_t AddResponse(const std::string& text);
    void AddSoundResponse(int32_t id, const std::string& text);

    // A snapshot of the AI state to a file and back; false on any failure.
    bool SaveState(const std::string& fileName);
    bool LoadState(const std::string& fileName);

    // Stop flags shared by both threads.
    bool IsStopping() const { return m_bStop.load(); }
    void RequestStop() { m_bStop.store(true); }
    // Ends the AI thread's start delay early: a mission end that arrives during it is waited for
    // by the game, so the loop must run now.
    void EndStartDelay();
    bool HasStopped() const { return m_bStopped.load(); }
    const std::atomic<bool>& StopFlag() const { return m_bStop; }
    WaitEvent& MissionEndEvent() { return m_missionEnd; }

    // The game's callbacks. Each catches nothing: the game's callbacks never throw.
    uintptr_t GetHost() const { return m_host; }
    const GameCallbackTable& Callbacks() const { return m_callbacks; }
    uint32_t GetGameTime() const;
    // A snapshot of the object, owned by the caller; null when the game has no such object.
    std::unique_ptr<GameObjInfo> GetCharacterInfo(int32_t objectId) const;
    NavNodeIter NavNodeBegin(int32_t room) const;
    NavNodeIter NavNodeEnd(int32_t room) const;
    NavNodeIter NavPortalNodeBegin(int32_t room) const;
    NavNodeIter NavPortalNodeEnd(int32_t room) const;
    NavNode* PlaceNavNode(int32_t room, NavNodeIter& position, const Vertex3& point, bool force,
                          float* heights) const;
    void DeleteNavNodes(int32_t room, NavNodeIter& position) const;
    bool CheckVisible(int32_t viewerId, int32_t targetId, const Vertex3& point, int32_t room,
                      uint32_t flags) const;
    // The game's recursive nav lock (BasicLockable), a no-op when the game offers none.
    void lock_nav() const;
    void unlock_nav() const;
    // Whether the calling thread holds the nav lock through the library.
    bool HoldsNavLock() const {
        return m_navOwner.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }
    // Lets go of every level of the nav lock the calling thread holds and answers how many (0
    // when it holds none); RetakeNav takes it back that many times.
    int ReleaseNav() const;
    void RetakeNav(int depth) const;
    class NavGuard {
    public:
        explicit NavGuard(const ZelAI& ai) : m_ai(ai) { m_ai.lock_nav(); }
        ~NavGuard() { m_ai.unlock_nav(); }
        NavGuard(const NavGuard&) = delete;
        NavGuard& operator=(const NavGuard&) = delete;

    private:
        const ZelAI& m_ai;
    };

    // Room and portal queries over the game's nav nets (ZelAI_RoomQueries.cpp). A set stop flag
    // ends each walk with its empty result.
    NavNode* GetNodeNear(const Vertex3& point, int32_t room, float width, float height);
    NavNode* GetNearestNode(const Vertex3& point, int32_t room);
    bool GetFreeNodeInBox(const BBox& box, int32_t room, Vertex3& point);
    void CutNavLink(const Vertex3& a, const Vertex3& b, int32_t room, float width, float height);
    // The node's links that lead to another node; the count stops at upTo.
    static int CountLinks(const NavNode* node, int upTo = std::numeric_limits<int>::max());
    bool IsAdjacentRoom(int32_t roomA, int32_t roomB);
    PortalNavNode* GetNearestPortalNode(NPCPlayer& npc, const Vertex3& point, int32_t roomA,
                                        int32_t roomB, int32_t& cost, NavNode* destination);
    int32_t GetAdjacentPortalRoom(NPCPlayer& npc, const Vertex3& target);
    PortalNavNode* GetOnlyPortalNode(NPCPlayer& npc, int32_t room);
    NavNode* GetFirstNodeToPortals(NPCPlayer& npc, int32_t room);
    PortalNavNode* GetNearestExitNode(NPCPlayer& npc, int32_t room);
    Vertex3 GetPortalReturnPosition(PortalNavNode* portal, int32_t room);
    // The offset (side, back, up) turned into the frame of the heading.
    static Vertex3 RotateOffset(const Vertex3& heading, const Vertex3& offset);

    // The kind's name from the message names, else the command names; null without one.
    const std::string* KindName(int32_t kind) const;

    // Members.
    // The AI thread's half; null when the library was built without one.
    CommandSide* GetCommandSide() { return m_cmdAI.get(); }
    ControlAI& GetControlAI() { return m_pCtrlAI; }
    TokenSplitter& GetTokenSplitter() { return m_tokenSplitter; }
    Astar& GetAstar(int slot) { return *m_astar[slot == kAISlot ? 0 : 1]; }
    RoomPath& GetRoomPath(int slot) { return *m_roomPath[slot == kAISlot ? 0 : 1]; }
    // The searcher slot of the calling thread: slot 0 on the AI thread, slot 1 on any other.
    int CallerSlot() const {
        return std::this_thread::get_id() == m_thread.get_id() ? kAISlot : kGameSlot;
    }
    MessageQueue& GetMsgQueue() { return msg_queue; }
    NPCOrderMap& GetOrderMap() { return m_orderMap; }
    NPCMap& GetNPCMap() { return *m_npcMap; }
    // The AI lock: the NPC map's re-entrant lock.
    RecordLock& AILock();
    GoalList& GetGoals() { return *m_goals; }
    TaskList& GetTasks() { return *m_tasks; }
    FormationTable& GetFormations() { return *m_formations; }
    MissionLocationList& GetMissionLocations() { return *m_locations; }
    MissionDataList& GetMissionData() { return *m_missionData; }

    NameTable& GoalDisplayNames() { return m_goalDisplayNames; }
    NameTable& TaskDisplayNames() { return m_taskDisplayNames; }
    NameTable& CommandDisplayNames() { return m_commandDisplayNames; }
    NameTable& FormationNames() { return m_formationNames; }
    NameTable& GoalNames() { return m_goalNames; }
    NameTable& TaskNames() { return m_taskNames; }
    NameTable& MessageNames() { return m_messageNames; }
    NameTable& CommandNames() { return m_commandNames; }
    NameTable& DisplayResponses() { return m_displayResponses; }
    NameTable& SpokenResponses() { return m_spokenResponses; }
    NameTable& SoundResponses() { return m_soundResponses; }
    NameTable& Speakers() { return m_speakers; }

private:
    void ReadResponses();
    void ReadResponseList(const fwini& reader, const std::string& section, const std::string& key);
    void AIThreadProc();
    // Sleeps the start delay; returns early when the stop flag is set.
    void SleepStartDelay();

    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bStopped{false};
    std::thread m_thread;
    uintptr_t m_host = 0;
    uint16_t m_usRandom = 0;
    WaitEvent m_missionEnd;
    std::unique_ptr<CommandSide> m_cmdAI;
    // Held by value despite the pointer prefix: the AI trace texts print fields under this name
    // ("m_pCtrlAI.m_lOutsideRoom"), and the member keeps the name they show.
    ControlAI m_pCtrlAI;
    TokenSplitter m_tokenSplitter;
    std::unique_ptr<Astar> m_astar[2];
    std::unique_ptr<RoomPath> m_roomPath[2];
    MessageQueue msg_queue;
    NPCOrderMap m_orderMap;
    std::unique_ptr<NPCMap> m_npcMap;
    std::unique_ptr<GoalList> m_goals;
    std::unique_ptr<TaskList> m_tasks;
    std::unique_ptr<FormationTable> m_formations;
    std::unique_ptr<MissionLocationList> m_locations;
    std::unique_ptr<MissionDataList> m_missionData;
    NameTable m_goalDisplayNames;
    NameTable m_taskDisplayNames;
    NameTable m_commandDisplayNames;
    NameTable m_formationNames;
    NameTable m_goalNames;
    NameTable m_taskNames;
    NameTable m_messageNames;
    NameTable m_commandNames;
    NameTable m_displayResponses;
    NameTable m_spokenResponses;
    NameTable m_soundResponses;
    NameTable m_speakers;
    GameCallbackTable m_callbacks{};
    bool m_hasNavLock = false;
    // The thread holding the nav lock through the library and how deep (under the nav lock).
    mutable std::atomic<std::thread::id> m_navOwner{};
    mutable int m_navDepth = 0;
    uint32_t m_startDelayMs;
    // Wakes the AI thread's start delay when the stop flag is set.
    std::mutex m_startLock;
    std::condition_variable m_startWake;
    bool m_startDelayEnded = false;  // under m_startLock
};
