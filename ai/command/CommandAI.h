#pragma once
// Command AI: the half of the AI library that runs on the AI thread. Each turn of its loop takes
// at most one message from the shared queue and handles it.
//
// So far the loop handles the two hand-shakes with the game (mission end and nav-node deletion)
// and traces every other message; the handlers of the other kinds come with the rest of Command
// AI.
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

class CAIMessage;
class ZelAI;

class CommandAI {
public:
    // How long one turn waits on an empty queue before it returns.
    static constexpr int kIdleWaitMs = 5;

    // Binds Command AI, the AI thread's searchers, the formation table, the voice-order
    // translator and the goal manager.
    void Bind(ZelAI& owner);
    // One turn of the loop; returns after at most kIdleWaitMs when the queue stays empty.
    void CmdAILoop();
    // Sends the node-deletion command and waits until the game has applied its removals, or
    // until the stop flag is set.
    void DoDeleteNodes();

    void Save(std::ostream& out) const;
    void Load(std::istream& in);

    int32_t m_iCountDown = 0;

private:
    void HandleMissionEnd();

    ZelAI* m_pAI = nullptr;
    bool m_bAcknowledgements = false;
    int32_t m_iBerserkThreshold = 0;
    int32_t m_iPanicThreshold = 0;
    std::string m_strMissionFile;
};
