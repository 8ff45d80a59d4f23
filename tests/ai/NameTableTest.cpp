/*
 * Checks NameTable, which maps ids to texts and back, first as the game's fill functions load it
 * and then with hand-made entries. The first test drives each fill function through one row of
 * expectations: total size plus one id and text pair looked up both ways.
 */
#include "ai/frame/NameTable.h"

#include <gtest/gtest.h>

namespace {

TEST(NameTable, KindTablesHaveEveryEntry) {
    struct Case {
        void (*fill)(NameTable&);
        int size;
        int32_t id;
        const char* name;
    };
    const Case cases[] = {
        {CreateGoalStrings, 21, 218, "NPC_GOAL_BETRAYAL"},
        {CreateGoalStrings, 21, 5, "MISSION_STARTAREA"},
        {CreateTaskStrings, 40, 9999, "NPC_TASK_DUMMY"},
        {CreateTaskStrings, 40, 20, "NPC_TASK_USE"},
        {CreateMessageStrings, 22, 143, "NPC_CREATE_CMD"},
        {CreateMessageStrings, 22, 37, "NPC_TIME_TOGGLE"},
        {CreateCommandStrings, 28, 147, "NPC_DELETE_NODES_CMD"},
        {CreateCommandStrings, 28, 3, "NPC_STANCE_PRONE"},
        {FillGoalDisplayNames, 11, 211, "save yourself"},
        {FillTaskDisplayNames, 23, 20, "use"},
        {FillCommandDisplayNames, 12, 115, "use"},
        {FillFormationDisplayNames, 6, 6, "Column"},
    };
    for (const Case& c : cases) {
        NameTable table;
        c.fill(table);
        EXPECT_EQ(table.Size(), c.size) << c.name;
        // The next line dereferences the pointer, so a miss has to end the test here.
        ASSERT_NE(table.GetName(c.id), nullptr) << c.name;
        EXPECT_EQ(*table.GetName(c.id), c.name);
        EXPECT_EQ(table.GetId(c.name), c.id);
    }
}

TEST(NameTable, KindsWithoutEntries) {
    NameTable messages;
    CreateMessageStrings(messages);
    EXPECT_EQ(messages.GetName(40), nullptr);  // NPC_BUMPED
    NameTable commands;
    CreateCommandStrings(commands);
    EXPECT_EQ(commands.GetName(105), nullptr);
    EXPECT_EQ(commands.GetName(106), nullptr);
}

// The second text for 7 is dropped, while "escort" under both 7 and 3 resolves to 3. A text not
// found gives 0, which is also what the real id 0 gives for "zero". Size counts ids 7, 3 and 0.
TEST(NameTable, FirstTextStaysAndLookupsAreExact) {
    NameTable table;
    table.Insert(7, "escort");
    table.Insert(7, "other");
    table.Insert(3, "escort");
    table.Insert(0, "zero");
    EXPECT_EQ(*table.GetName(7), "escort");
    EXPECT_EQ(table.GetId("escort"), 3);
    EXPECT_EQ(table.GetId("Escort"), 0);
    EXPECT_EQ(table.GetId("zero"), 0);
    EXPECT_EQ(table.GetId("esc"), 0);
    EXPECT_EQ(table.Size(), 3);
}

}  // namespace
