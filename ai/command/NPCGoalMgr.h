#pragma once
// Makes, chains and hands out the mission's goals. Only its binding exists so far.
class ZelAI;

class NPCGoalMgr {
public:
    void Bind(ZelAI& owner) { m_pAI = &owner; }

private:
    ZelAI* m_pAI = nullptr;
};
