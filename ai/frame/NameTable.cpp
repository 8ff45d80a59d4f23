/*
 * Maps integer ids to texts under a lock and supplies the fixed entries of the AI's tables. The
 * Create functions load symbolic names of goals, tasks, messages and commands; the display-name
 * functions load plain wording for some of those goals, tasks and commands, and for formations.
 * They all pass through Fill to Insert, which keeps the first text of an id, so filling a table
 * twice changes nothing. GetName goes from id to text by a map lookup, GetId back from text to id
 * by a scan.
 */
#include "ai/frame/NameTable.h"

#include <initializer_list>
#include <utility>

void NameTable::Insert(int32_t id, std::string text) {
    std::lock_guard guard(m_lock);
    // try_emplace leaves an existing entry alone. Assigning through operator[] would free the old
    // string and break pointers that GetName has handed out.
    m_names.try_emplace(id, std::make_unique<const std::string>(std::move(text)));
}

const std::string* NameTable::GetName(int32_t id) const {
    std::lock_guard guard(m_lock);
    const auto it = m_names.find(id);
    return it == m_names.end() ? nullptr : it->second.get();
}

int32_t NameTable::GetId(const std::string& text) const {
    std::lock_guard guard(m_lock);
    // std::map iterates in ascending key order, so the first match has the smallest id: if 4 and 9
    // held the same text, 4 would be returned.
    for (const auto& [id, name] : m_names) {
        // Id 0 is passed over because 0 is the answer for "not found". A text stored under 0 can
        // be read by id but not looked up by text.
        if (id != 0 && *name == text) {
            return id;
        }
    }
    return 0;
}

int NameTable::Size() const {
    std::lock_guard guard(m_lock);
    return static_cast<int>(m_names.size());
}

namespace {

struct NameEntry {
    int32_t id;
    const char* name;
};

// Insert takes the lock once per entry, so a reader on another thread can see the table grow. Each
// literal is copied into a std::string, and the table keeps no reference to the list.
void Fill(NameTable& table, std::initializer_list<NameEntry> entries) {
    for (const NameEntry& entry : entries) {
        table.Insert(entry.id, entry.name);
    }
}

}  // namespace

// Apart from 5, the ids run from 199 to 218 without a gap. A new goal needs an id not yet listed,
// since a repeated one would be dropped without notice.
void CreateGoalStrings(NameTable& table) {
    Fill(table, {{5, "MISSION_STARTAREA"},      {199, "NPC_GOAL_DUMMY"},
                 {200, "NPC_GOAL_FORMATIONS"},  {201, "NPC_GOAL_DEFEND"},
                 {202, "NPC_GOAL_ATTACK"},      {203, "NPC_GOAL_SEEKDESTROY"},
                 {204, "NPC_GOAL_INFILTRATE"},  {205, "NPC_GOAL_ESCORT"},
                 {206, "NPC_GOAL_DELAY"},       {207, "NPC_GOAL_CAPTURE"},
                 {208, "NPC_GOAL_GETITEM"},     {209, "NPC_GOAL_DESTROY"},
                 {210, "NPC_GOAL_ESCAPE"},      {211, "NPC_GOAL_SELFPRESERVE"},
                 {212, "NPC_GOAL_ENTERAREA"},   {213, "NPC_GOAL_RESET"},
                 {214, "NPC_GOAL_ATTACKROOMS"}, {215, "NPC_GOAL_DEFENDROOMS"},
                 {216, "NPC_GOAL_ENTERROOMS"},  {217, "NPC_GOAL_TRAINING"},
                 {218, "NPC_GOAL_BETRAYAL"}});
}

// Ids 1 to 39 are all in use, and the dummy task sits well apart at 9999.
void CreateTaskStrings(NameTable& table) {
    Fill(table,
         {{1, "NPC_TASK_ACTIVATE"},    {2, "NPC_TASK_MOVECOVER"},    {3, "NPC_TASK_SHOOTCOVER"},
          {4, "NPC_TASK_DUCKSHOOT"},   {5, "NPC_TASK_MOVESHOOT"},    {6, "NPC_TASK_SHOOTMOVE"},
          {7, "NPC_TASK_STANDSHOOT"},  {8, "NPC_TASK_CIRCLESTRAFE"}, {9, "NPC_TASK_MOVESTEALTH"},
          {10, "NPC_TASK_HITRUN"},     {11, "NPC_TASK_AMBUSH"},      {12, "NPC_TASK_SEARCH"},
          {13, "NPC_TASK_RUNAWAY"},    {14, "NPC_TASK_FLOCKING"},    {15, "NPC_TASK_OVERWATCH"},
          {16, "NPC_TASK_PURSUE"},     {17, "NPC_TASK_AVOID"},       {18, "NPC_TASK_PICKUP"},
          {19, "NPC_TASK_PATROL"},     {20, "NPC_TASK_USE"},         {21, "NPC_TASK_OBJECTIVES"},
          {22, "NPC_TASK_TARGETS"},    {23, "NPC_TASK_WAITESCORT"},  {24, "NPC_TASK_ESCORT"},
          {25, "NPC_TASK_FORMATION"},  {26, "NPC_TASK_RALLY"},       {27, "NPC_TASK_REPAIR"},
          {28, "NPC_TASK_SUPPORT"},    {29, "NPC_TASK_CAPTURE"},     {30, "NPC_TASK_RECHARGE"},
          {31, "NPC_TASK_RELOAD"},     {32, "NPC_TASK_ORDER"},       {33, "NPC_TASK_UNLOAD"},
          {34, "NPC_TASK_SALUTE"},     {35, "NPC_TASK_MOVERUN"},     {36, "NPC_TASK_MOVECRAWL"},
          {37, "NPC_TASK_MOVECROUCH"}, {38, "NPC_TASK_BOUNDING"},    {39, "NPC_TASK_CHANGETEAM"},
          {9999, "NPC_TASK_DUMMY"}});
}

// Ids 141 and 143 have the same names here as in the command table, so a rename has to be made in
// both.
void CreateMessageStrings(NameTable& table) {
    Fill(table, {{1, "NPC_PLAYER_VISIBLE"}, {2, "NPC_ROOM_CHANGED"},    {3, "NPC_SHOT_AT"},
                 {4, "NPC_SPOTTED"},        {5, "NPC_OBJECTS_DROPPED"}, {6, "NPC_ARRIVED"},
                 {7, "NPC_BLOCKED"},        {8, "NPC_KILLED"},          {9, "NPC_DAMAGED"},
                 {10, "NPC_ESCORTED"},      {11, "NPC_CREATE"},         {12, "NPC_DELETE_NODES"},
                 {30, "NPC_ENTER_GAME"},    {31, "NPC_LEAVE_GAME"},     {34, "NPC_SWITCH_TOGGLED"},
                 {35, "NPC_MISSION_START"}, {36, "NPC_MISSION_END"},    {37, "NPC_TIME_TOGGLE"},
                 {38, "NPC_BROKEN"},        {39, "NPC_STATUS"},         {141, "NPC_CALL_CMD"},
                 {143, "NPC_CREATE_CMD"}});
}

// An id has a meaning only together with its table: 3 is NPC_STANCE_PRONE here,
// NPC_TASK_SHOOTCOVER among the tasks and NPC_SHOT_AT among the messages.
void CreateCommandStrings(NameTable& table) {
    Fill(table,
         {{1, "NPC_STANCE_STAND"},      {2, "NPC_STANCE_KNEEL"},       {3, "NPC_STANCE_PRONE"},
          {4, "NPC_STANCE_FLYING"},     {100, "NPC_MOVE_CMD"},         {101, "NPC_JUMP_CMD"},
          {102, "NPC_TURN_CMD"},        {103, "NPC_SHOOT_CMD"},        {104, "NPC_STANCE_CMD"},
          {108, "NPC_EVAC_CMD"},        {109, "NPC_CAPTURE_CMD"},      {110, "NPC_WEAPON_CMD"},
          {111, "NPC_DROP_CMD"},        {112, "NPC_PICK_CMD"},         {113, "NPC_RALLY_CMD"},
          {114, "NPC_ACTIVATE_CMD"},    {115, "NPC_USE_CMD"},          {116, "NPC_OPERATE_CMD"},
          {117, "NPC_REPAIR_CMD"},      {120, "NPC_REQUEST_CALLBACK"}, {140, "NPC_LOOK_CMD"},
          {141, "NPC_CALL_CMD"},        {142, "NPC_SEARCH_CMD"},       {143, "NPC_CREATE_CMD"},
          {144, "NPC_GOALTASK_CMD"},    {145, "NPC_VOICE_MSG"},        {146, "NPC_TALK_CMD"},
          {147, "NPC_DELETE_NODES_CMD"}});
}

// Covers only part of the goals: for 208 or 209, GetName returns null, which NameOr turns into an
// empty string. The order of the entries has no effect, as the map sorts by id.
void FillGoalDisplayNames(NameTable& table) {
    Fill(table, {{201, "defend"},
                 {202, "attack"},
                 {203, "seek and destroy"},
                 {204, "infiltrate"},
                 {205, "escort"},
                 {206, "delay"},
                 {207, "capture"},
                 {210, "escort"},
                 {212, "enter"},
                 {200, "formation"},
                 {211, "save yourself"}});
}

// The wording need not follow the symbolic name: task 27 is NPC_TASK_REPAIR but reads "heal".
// Tasks such as 4, 8 and 14 have no entry and give null.
void FillTaskDisplayNames(NameTable& table) {
    Fill(table, {{1, "activate"},
                 {2, "move to cover"},
                 {3, "shoot from cover"},
                 {5, "move and shoot"},
                 {6, "shoot and move"},
                 {7, "stand and shoot"},
                 {9, "move quietly"},
                 {10, "hit and run"},
                 {11, "ambush"},
                 {12, "search"},
                 {13, "run away"},
                 {15, "overwatch"},
                 {16, "pursue"},
                 {17, "avoid"},
                 {18, "pick up"},
                 {19, "patrol"},
                 {20, "use"},
                 {23, "wait for escort"},
                 {24, "escort"},
                 {25, "formation"},
                 {26, "rally"},
                 {27, "heal"},
                 {28, "provide support"}});
}

// Repair, 117, reads "heal" like task 27, so the two should change together. The stance ids 1 to 4
// and the turn command 102 have no wording here.
void FillCommandDisplayNames(NameTable& table) {
    Fill(table, {{100, "move to"},
                 {101, "jump to"},
                 {103, "shoot at"},
                 {108, "evacuate"},
                 {110, "change weapon"},
                 {111, "drop"},
                 {112, "pick up"},
                 {113, "rally"},
                 {117, "heal"},
                 {114, "activate"},
                 {115, "use"},
                 {116, "operate"}});
}

// These ids have no table of symbolic names among the Create functions. GetId compares exactly,
// capitals included: "Wedge" gives 5 and "wedge" gives 0.
void FillFormationDisplayNames(NameTable& table) {
    Fill(table, {{1, "Echelon Right"},
                 {2, "Echelon Left"},
                 {3, "Skirmish Right"},
                 {4, "Skirmish Left"},
                 {5, "Wedge"},
                 {6, "Column"}});
}
