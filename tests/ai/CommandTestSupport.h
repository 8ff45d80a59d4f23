#pragma once
// Command AI driven against the fake game host: a two-team mission with its files (in a fresh
// folder, or in `folder` when one is given), a nav net with a node under every start point, and
// helpers that run the AI thread's loop by hand and confirm creations the way the game does.
#include <memory>
#include <string>
#include <vector>

#include "ai/command/CommandAI.h"
#include "ai/frame/MessageQueue.h"
#include "ai/frame/NPCMap.h"
#include "core/CAICommands.h"
#include "core/CAIGameMessages.h"
#include "tests/ai/AITestSupport.h"
#include "tests/ai/NavFixtures.h"

// "AI.rsp" with both speakers and the responses Command AI speaks.
inline const char* kCommandResponses =
    "[Speakers]\nSPEAKERLIST=S1,S3\n[S1]\nSPEAKERSTRING=Command\nSPEAKERID=1\n"
    "[S3]\nSPEAKERSTRING=Squad\nSPEAKERID=3\n"
    "[CannedResponses]\nHUHRESPONSES=R001\nAFFIMATIVES=R020,R021\nHPCANNOUNCEMENTS=R124\n"
    "[R001]\nRESPONSEID=1\nDISPLAYRESPONSE=Say again?\nSPOKENRESPONSE=Say again\n"
    "SOUNDRESPONSE=huh.wav\n"
    "[R020]\nRESPONSEID=20\nDISPLAYRESPONSE=Roger\nSPOKENRESPONSE=Roger\nSOUNDRESPONSE=roger.wav\n"
    "[R021]\nRESPONSEID=21\nDISPLAYRESPONSE=Wilco\nSPOKENRESPONSE=Wilco\nSOUNDRESPONSE=wilco.wav\n"
    "[R124]\nRESPONSEID=124\nDISPLAYRESPONSE=Reporting\nSPOKENRESPONSE=Reporting\n";

// Team 50: the player's character Alpha and Bravo, Charlie in squad 1, attacking room 1;
// team 100: Red1 defending room 1. extraBlue is appended to the blue team section (more NPC
// lists), extraSections to the file.
inline std::string TwoTeamMission(const std::string& ack = "T", const std::string& extraBlue = "",
                                  const std::string& extraSections = "") {
    return "[Speech]\nACKNOWLEDGEMENTS=" + ack +
           "\n[CurrentMission]\nTHISMISSION=Mission\nSEED=1234\nOUTSIDEROOM=1\nTEAMS=Blue,Red\n"
           "[Mission]\nBlue=BlueTeam\nRed=RedTeam\n"
           "[BlueTeam]\nTYPE=1\nTEAMID=50\nMISSIONOBJECTIVES=BlueObj\nSTARTNPCS=Alpha,Bravo,"
           "Charlie\n" +
           extraBlue +
           "[BlueObj]\nTYPE=202\nOBJECTIVEID=1\nGOALID=10\nROOM=1\nAREA=0,0,0,100,100,0\n"
           "[Alpha]\nROOM=1\nLOCATION=10,0,0\nCONTROL=0\nCALLSIGN=Alpha\nTEAMID=50\nSQUADID=1\n"
           "ZELOBJECT=Trooper\nTARGETID=1\nNICKNAME=Lead\n"
           "[Bravo]\nROOM=1\nLOCATION=20,0,0\nCONTROL=1\nCALLSIGN=Bravo\nTEAMID=50\nSQUADID=1\n"
           "ZELOBJECT=Trooper\nCLASSID=3\nNICKNAME=Bee\n"
           "[Charlie]\nROOM=1\nLOCATION=30,0,0\nCONTROL=1\nCALLSIGN=Charlie\nTEAMID=50\n"
           "SQUADID=1\nZELOBJECT=Trooper\nCLASSID=11\nNICKNAME=Cee\n"
           "[RedTeam]\nTYPE=1\nTEAMID=100\nMISSIONOBJECTIVES=RedObj\nSTARTNPCS=Red1\n"
           "[RedObj]\nTYPE=201\nOBJECTIVEID=2\nGOALID=20\nROOM=1\n"
           "[Red1]\nROOM=1\nLOCATION=40,0,0\nCONTROL=1\nCALLSIGN=Red1\nTEAMID=100\nSQUADID=2\n"
           "ZELOBJECT=Trooper\nCLASSID=3\n" +
           extraSections;
}

inline const char* kObjects = "[Objects]\nTrooper=Trooper.rof\n";

// What a confirmation needs of a create command, kept apart from the command log.
struct CreateInfo {
    int32_t id = 0;
    int32_t room = 0;
    Vertex3 position;
    int32_t targetId = 0;
};

struct CommandRun {
    static constexpr uint32_t kStart = 50000;

    explicit CommandRun(const std::string& mission = TwoTeamMission(),
                        const std::string& aiIni = "[Morale]\nBERSERKTHRESHHOLD=5\n",
                        const std::filesystem::path& folder = {})
        : CommandRun(TestFiles{{"AI.rsp", kCommandResponses},
                               {"AI.ini", aiIni},
                               {"Objects.ini", kObjects},
                               {"alpha.RAI", mission}},
                     folder) {}
    // The mission of `folder` as it stands plus `files` written into it.
    CommandRun(const TestFiles& files, const std::filesystem::path& folder)
        : bound(files, kStart, BoundAI::kStartDelayMs, folder), net(bound.host) {
        // A node under every start point of room 1, linked in a line.
        net.Line(1, 6, 10.0f);
    }
    ~CommandRun() {
        bound.ai.reset();
        bound.host.ClearCommands();
    }

    ZelAI& AI() { return *bound.ai; }
    FakeGameHost& Host() { return bound.host; }
    CommandAI& Command() { return static_cast<CommandAI&>(*bound.ai->GetCommandSide()); }
    NPCMap& Map() { return bound.ai->GetNPCMap(); }

    // Runs the loop until the queue is empty.
    void Drain() {
        for (int turns = 0; turns < 1000 && !AI().GetMsgQueue().IsEmpty(); ++turns) {
            Command().CmdAILoop();
        }
    }
    // Hands a game message to the library as the game does, then lets Command AI take it.
    void Send(std::unique_ptr<CAIMessage> message) {
        bound.Control().ReceiveMessage(std::move(message));
        Drain();
    }
    void StartMission(const std::string& level = "maps\\alpha.lev") {
        Send(std::make_unique<CAIMissionStart>(Host().Now(), level));
    }
    // The create commands logged so far.
    std::vector<CreateInfo> Creates() {
        std::vector<CreateInfo> found;
        for (const CAICreateCmd* c : Host().CommandsOf<CAICreateCmd>(NPC_CREATE_CMD)) {
            found.push_back({c->GetNPCID(), c->GetLocation().GetRoomID(),
                             c->GetLocation().GetPosition(), c->GetTargetID()});
        }
        return found;
    }
    // Confirms a creation with the game id newId; the game knows the object from then on.
    void Confirm(const CreateInfo& create, int32_t newId) {
        FakeGameHost::Object object;
        object.room = create.room;
        object.position = create.position;
        object.targetId = create.targetId;
        Host().SetObject(newId, object);
        Send(std::make_unique<CAICreateMsg>(Host().Now(), create.id, newId, nullptr));
    }
    // Confirms every create command sent so far, game ids from firstId up.
    void ConfirmAll(int32_t firstId = 1001) {
        for (const CreateInfo& create : Creates()) {
            Confirm(create, firstId++);
        }
    }

    ScopedTrace trace;
    BoundAI bound;
    NavNet net;
};
