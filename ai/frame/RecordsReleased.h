// Lets go of the AI lock for a stretch that reads no NPC record, such as a path search or a
// series of sight tests over what was copied of the records, and takes it back as deep as it
// was held. Nothing happens when the calling thread does not hold the AI lock, or holds the nav
// lock (taking the AI lock back inside the nav lock would reverse the lock order), or searches
// for the game thread (slot other than the AI thread's): the game thread's task steps keep
// references into the records across their searches, which Command AI's handlers may change.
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
    NPCMap& m_map;
    int m_depth = 0;
};
