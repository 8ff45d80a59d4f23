// Lets go of the AI lock for a stretch that reads no NPC record, such as a path search or a
// series of sight tests over what was copied of the records, and takes it back as deep as it
// was held. Nothing happens when the calling thread does not hold the AI lock, or searches for
// the game thread (slot other than the AI thread's): the game thread's task steps keep
// references into the records across their searches, which Command AI's handlers may change.
// A stretch inside a walk of the nav nets keeps the nav lock; to take the AI lock back it lets
// go of the nav lock first and takes it again after (the lock order is AI lock, then nav lock).
// The nets keep their nodes meanwhile: nodes are deleted only in the deletion hand-shake, which
// runs between Command AI's handlers.
#pragma once

class NPCMap;
class ZelAI;

class RecordsReleased {
public:
    RecordsReleased(ZelAI& ai, int slot);
    ~RecordsReleased();
    RecordsReleased(const RecordsReleased&) = delete;
    RecordsReleased& operator=(const RecordsReleased&) = delete;

private:
    ZelAI& m_ai;
    NPCMap& m_map;
    int m_depth = 0;
};
