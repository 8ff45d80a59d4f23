/*
 * Keeps an NPC's two routes and its binary form. The 3D path is an owned vertex array with a
 * cursor, m_iCurrent, at the next vertex to hand out; the room path is a list of portal nodes used
 * up from the front as the NPC changes rooms. Save and Load handle the same fields in the same
 * order, so a change to one needs the matching change in the other. The room path is not written,
 * so a loaded record starts without one.
 */
#include "ai/frame/NPCPlayer.h"

#include "ai/frame/ArrivalReach.h"
#include "ai/frame/BinaryStream.h"
#include "core/NavNode.h"

namespace {

// The faces count as inside, so a box of zero size still holds a point equal to its corners.
bool InsideBox(const Vertex3& p, const Vertex3& lo, const Vertex3& hi) {
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

}  // namespace

void NPCPlayer::SetPath(std::unique_ptr<Vertex3[]> path, int32_t count) {
    m_pvxPath3D = std::move(path);
    // A null array gets 0 steps whatever count came with it, so the readers of the path stop
    // before indexing it.
    m_iNumSteps = m_pvxPath3D ? count : 0;
    m_iCurrent = 0;
}

void NPCPlayer::ClearPath() {
    m_pvxPath3D.reset();
    m_iNumSteps = 0;
    m_iCurrent = 0;
    m_iReserved1 = 0;
    m_iReserved2 = 0;
}

// The result points into the owned array and is good until the path is replaced or cleared.
// Skipped vertices are used up: the cursor ends one past the vertex returned.
const Vertex3* NPCPlayer::GetNextPathVertex() {
    if (!m_pvxPath3D || m_iCurrent < 0 || m_iCurrent >= m_iNumSteps) {
        return nullptr;
    }
    const Vertex3* vertex = &m_pvxPath3D[static_cast<size_t>(m_iCurrent++)];
    // A path of one vertex is handed out untested, even when the NPC already stands on it.
    if (m_iNumSteps == 1) {
        return vertex;
    }
    // Half the NPC's size, for a box centred on the vertex: width 2 and height 6 accept offsets up
    // to 1 in x and y and up to 3 in z.
    const Vertex3 half{m_rWidth / 2.0f, m_rWidth / 2.0f, m_rHeight / 2.0f};
    for (;;) {
        // The cursor is already past this vertex, so m_iCurrent < m_iNumSteps below means that
        // another one follows. Of 3 vertices, index 2 is tested with the cursor at 3, and then
        // only this box can rule it out.
        const bool under = InsideBox(m_vxLoc, *vertex - half, *vertex + half);
        // A vertex the game takes as reached without a step is passed over unless it is the
        // last: sent, it would come back as an arrival where the NPC already stands, and a path
        // planned again from there would send it once more.
        const bool reached = m_iCurrent < m_iNumSteps && IsWithinArrivalReach(m_vxLoc, *vertex);
        if (!under && !reached) {
            return vertex;
        }
        // The last vertex is under the NPC too, so nothing is left to walk to. The cursor stays at
        // the end and later calls also return null.
        if (m_iCurrent >= m_iNumSteps) {
            return nullptr;
        }
        vertex = &m_pvxPath3D[static_cast<size_t>(m_iCurrent++)];
    }
}

const Vertex3* NPCPlayer::GetFirstPathVertex() {
    if (!m_pvxPath3D || m_iNumSteps <= 0) {
        return nullptr;
    }
    // Restarts the walk: the first vertex goes out without a position test, and GetNextPathVertex
    // continues from index 1.
    m_iCurrent = 1;
    return &m_pvxPath3D[0];
}

// Only the list is owned. The portal nodes in it are plain pointers, which dropping the list
// leaves alone.
void NPCPlayer::SetRoomPath(std::unique_ptr<PortalNodeList> path, int32_t count) {
    m_plRoomPath = std::move(path);
    // Describes the list as it was handed in; GetRoomPathNode shortens the list without changing
    // this count.
    m_iRoomSteps = m_plRoomPath ? count : 0;
    m_iRoomStep = 0;
}

void NPCPlayer::ClearRoomPath() {
    m_plRoomPath.reset();
    m_iRoomSteps = 0;
    m_iRoomStep = 0;
}

PortalNavNode* NPCPlayer::GetRoomPathLast() const {
    if (!m_plRoomPath || m_plRoomPath->empty()) {
        return nullptr;
    }
    return m_plRoomPath->back();
}

PortalNavNode* NPCPlayer::GetRoomPathNode() {
    if (!m_plRoomPath || m_plRoomPath->empty()) {
        return nullptr;
    }
    // When the twin of the front portal lies in the current room, the call ends before anything is
    // dropped and the list stays as it was.
    if (m_plRoomPath->front()->GetTwinRoomID() == m_lRoom) {
        return nullptr;
    }
    // Nodes of other rooms are dropped for good, while the match stays at the front for the next
    // call. With nodes of rooms 1, 2 and 3 and the NPC in room 3, the first two go and the third
    // is returned. A room that no node belongs to empties the whole list.
    while (!m_plRoomPath->empty()) {
        PortalNavNode* node = m_plRoomPath->front();
        if (node->GetRoomID() == m_lRoom) {
            return node;
        }
        m_plRoomPath->pop_front();
    }
    return nullptr;
}

void NPCPlayer::Save(std::ostream& out) const {
    for (uint8_t b : {m_ucAccuracy, m_ucReserved1, m_ucReserved2, m_ucStamina, m_ucHealth,
                      m_ucMorale, m_ucObservation, m_ucRiskTaking, m_ucShields, m_ucReserved3}) {
        binio::WriteU8(out, b);
    }
    binio::WriteI32(out, m_iWeaponRange);
    binio::WriteF32(out, m_rWidth);
    binio::WriteF32(out, m_rHeight);
    binio::WriteI32(out, m_iID);
    for (const std::string* s :
         {&m_strName, &m_strCallSign, &m_strNickName, &m_strSoundNick, &m_strRank}) {
        binio::WriteString(out, *s);
    }
    binio::WriteI32(out, m_iTargetID);
    // The 16-bit seed is written as 32 bits, and Load has to read the same width to stay in step
    // with the stream.
    binio::WriteU32(out, m_usSeed);
    binio::WriteU8(out, m_ucControl);
    binio::WriteU8(out, m_ucClassID);
    binio::WriteString(out, m_strObjType);
    binio::WriteU8(out, m_ucLevel);
    binio::WriteI32(out, m_iExperience);
    binio::WriteU8(out, m_ucLeadership);
    for (int32_t v : {m_iShootTarget, m_iOldGoal, m_iGoal, m_iTask, m_iOrder, m_iWeapon}) {
        binio::WriteI32(out, v);
    }
    binio::WriteU8(out, m_ucTeamID);
    binio::WriteString(out, m_strTeamName);
    binio::WriteU8(out, m_ucSquadID);
    binio::WriteString(out, m_strSquadName);
    binio::WriteU8(out, m_ucFireTeamID);
    m_taskList.Save(out);
    m_roomKnown.Save(out);
    m_weaponList.Save(out);
    binio::WriteI32(out, m_lRoom);
    binio::WriteVertex(out, m_vxLoc);
    for (int32_t v : {m_lLastRoom, m_lNextRoom, m_lCostRoom, m_iRoomCost}) {
        binio::WriteI32(out, v);
    }
    for (const Vertex3* v : {&m_vxDest, &m_vxSavedDest, &m_vxLastLoc, &m_vxOldLoc, &m_vxNextNode,
                             &m_vxBlocked, &m_vxLastArrive}) {
        binio::WriteVertex(out, *v);
    }
    // A step count without a path would make the reader take the following fields as vertices,
    // so a record without a path is written with 0 steps.
    const int32_t steps = m_pvxPath3D ? m_iNumSteps : 0;
    binio::WriteI32(out, steps);
    // Load rejects a position above the step count, so a record with 0 steps must carry position
    // 0.
    binio::WriteI32(out, m_pvxPath3D ? m_iCurrent : 0);
    for (int32_t i = 0; i < steps; ++i) {
        binio::WriteVertex(out, m_pvxPath3D[static_cast<size_t>(i)]);
    }
    binio::WriteVertex(out, m_vxHeading);
    binio::WriteU8(out, m_ucReserved4);
    for (int32_t v : {m_spSpeed, m_iStance, m_iReserved1, m_iReserved2}) {
        binio::WriteI32(out, v);
    }
    binio::WriteU32(out, m_dwTime);
    binio::WriteU32(out, m_dwState);
    binio::WriteI32(out, m_iPathCost);
}

void NPCPlayer::Load(std::istream& in) {
    // Everything is read into a fresh record that replaces this one in the last statement, so an
    // exception on the way leaves the old values in place. Members missing from the stream end up
    // at their defaults.
    NPCPlayer r;
    for (uint8_t* b :
         {&r.m_ucAccuracy, &r.m_ucReserved1, &r.m_ucReserved2, &r.m_ucStamina, &r.m_ucHealth,
          &r.m_ucMorale, &r.m_ucObservation, &r.m_ucRiskTaking, &r.m_ucShields, &r.m_ucReserved3}) {
        *b = binio::ReadU8(in, "NPC attributes");
    }
    r.m_iWeaponRange = binio::ReadI32(in, "NPC weapon range");
    r.m_rWidth = binio::ReadF32(in, "NPC width");
    r.m_rHeight = binio::ReadF32(in, "NPC height");
    r.m_iID = binio::ReadI32(in, "NPC id");
    for (std::string* s :
         {&r.m_strName, &r.m_strCallSign, &r.m_strNickName, &r.m_strSoundNick, &r.m_strRank}) {
        *s = binio::ReadString(in);
    }
    r.m_iTargetID = binio::ReadI32(in, "NPC target id");
    // Keeps the low 16 bits: a stored 0x12345 loads as 0x2345.
    r.m_usSeed = static_cast<uint16_t>(binio::ReadU32(in, "NPC seed") & 0xffffu);
    r.m_ucControl = binio::ReadU8(in, "NPC control");
    r.m_ucClassID = binio::ReadU8(in, "NPC class");
    r.m_strObjType = binio::ReadString(in);
    r.m_ucLevel = binio::ReadU8(in, "NPC level");
    r.m_iExperience = binio::ReadI32(in, "NPC experience");
    r.m_ucLeadership = binio::ReadU8(in, "NPC leadership");
    for (int32_t* v :
         {&r.m_iShootTarget, &r.m_iOldGoal, &r.m_iGoal, &r.m_iTask, &r.m_iOrder, &r.m_iWeapon}) {
        *v = binio::ReadI32(in, "NPC goal and order");
    }
    r.m_ucTeamID = binio::ReadU8(in, "NPC team");
    r.m_strTeamName = binio::ReadString(in);
    r.m_ucSquadID = binio::ReadU8(in, "NPC squad");
    r.m_strSquadName = binio::ReadString(in);
    r.m_ucFireTeamID = binio::ReadU8(in, "NPC fire team");
    r.m_taskList.Load(in);
    r.m_roomKnown.Load(in);
    r.m_weaponList.Load(in);
    r.m_lRoom = binio::ReadI32(in, "NPC room");
    r.m_vxLoc = binio::ReadVertex(in, "NPC location");
    for (int32_t* v : {&r.m_lLastRoom, &r.m_lNextRoom, &r.m_lCostRoom, &r.m_iRoomCost}) {
        *v = binio::ReadI32(in, "NPC rooms");
    }
    for (Vertex3* v : {&r.m_vxDest, &r.m_vxSavedDest, &r.m_vxLastLoc, &r.m_vxOldLoc,
                       &r.m_vxNextNode, &r.m_vxBlocked, &r.m_vxLastArrive}) {
        *v = binio::ReadVertex(in, "NPC positions");
    }
    const int32_t steps = binio::ReadI32(in, "NPC path steps");
    const int32_t current = binio::ReadI32(in, "NPC path position");
    // The count goes through this check before it sizes the array below.
    binio::CheckCount(in, steps, "NPC path vertices", 12);
    // A position equal to the step count is valid: it is the cursor after the last vertex was
    // handed out. With 4 steps, positions 0 to 4 load and 5 throws.
    if (current < 0 || current > steps) {
        throw ZelError("Bad NPC path: " + std::to_string(steps) + " steps, position " +
                       std::to_string(current));
    }
    // With 0 steps the path stays null, the same state that Save writes as 0 steps.
    if (steps != 0) {
        auto path = std::make_unique<Vertex3[]>(static_cast<size_t>(steps));
        for (int32_t i = 0; i < steps; ++i) {
            path[static_cast<size_t>(i)] = binio::ReadVertex(in, "NPC path vertex");
        }
        r.SetPath(std::move(path), steps);
        // Set after SetPath, which puts the cursor back to 0.
        r.m_iCurrent = current;
    }
    r.m_vxHeading = binio::ReadVertex(in, "NPC heading");
    r.m_ucReserved4 = binio::ReadU8(in, "NPC reserved byte");
    for (int32_t* v : {&r.m_spSpeed, &r.m_iStance, &r.m_iReserved1, &r.m_iReserved2}) {
        *v = binio::ReadI32(in, "NPC speed and stance");
    }
    r.m_dwTime = binio::ReadU32(in, "NPC time");
    r.m_dwState = binio::ReadU32(in, "NPC state");
    r.m_iPathCost = binio::ReadI32(in, "NPC path cost");
    *this = std::move(r);
}
