/*
 * Checks how ReadRosterEntry turns a named section of the roster ini files into a CharacterState.
 * Each case puts the files it needs into the fixture's work folder, calls the reader with a bare
 * name and compares the state's getters, so a file has to be complete before the call. The cases
 * cover defaults for missing keys, the search order of the two files, a state left alone when
 * nothing is found, and the bounds put on extreme numbers.
 */
#include "actors/Roster.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/CharacterState.h"
#include "core/ZelError.h"
#include "tests/support/ScopedWorkDir.h"

namespace {

// Runs each test in a folder of its own, so that the roster files of parallel tests never meet.
class RosterTest : public ::testing::Test {
protected:
    static void Write(const std::string& name, const std::string& text) {
        // Binary mode keeps the \r\n and \n of the text as given. The stream is a temporary, so
        // the file is flushed and closed when the statement ends and the reader then sees all of
        // it.
        std::ofstream(name, std::ios::binary) << text;
    }

    testsupport::ScopedWorkDir dir_{"roster"};
};

}  // namespace

TEST_F(RosterTest, PresentSectionFillsEveryFieldAndMissingKeysTakeTheirDefaults) {
    // The first section ends its lines with \r\n and the second with \n, so both endings are
    // parsed. Each number in [Hawk] differs from the others, which makes two swapped keys show up.
    Write("Roster1.ini",
          "[Hawk]\r\nAccuracy=65\r\nShields=40\r\nHealth=70\r\nMorale=30\r\nSpeed=61\r\n"
          "Observation=62\r\nStamina=63\r\nExperience=64\r\nLeadership=66\r\nRiskTaking=67\r\n"
          "Dependability=68\r\nType=Trooper.rof\r\n"
          "[Sparse]\nAccuracy=1\n");
    CharacterState state;
    ASSERT_TRUE(ReadRosterEntry("Hawk", state));
    EXPECT_EQ(state.GetAccuracy(), 65.0f);
    EXPECT_EQ(state.GetShields(), 40.0f);
    EXPECT_EQ(state.GetHealth(), 70.0f);
    // The section has no key for a maximum: the single Health value of 70 becomes both the health
    // and its maximum, and Morale=30 works the same way.
    EXPECT_EQ(state.GetMaxHealth(), 70.0f);
    EXPECT_EQ(state.GetHealthCode(), CharacterState::kHurt) << "health goes through its rules";
    EXPECT_EQ(state.GetMorale(), 30.0f);
    EXPECT_EQ(state.GetMaxMorale(), 30.0f);
    EXPECT_EQ(state.GetSpeedAttribute(), 61.0f);
    EXPECT_EQ(state.GetObservation(), 62.0f);
    EXPECT_EQ(state.GetStamina(), 63.0f);
    EXPECT_EQ(state.GetExperience(), 64.0f);
    EXPECT_EQ(state.GetLeadership(), 66.0f);
    EXPECT_EQ(state.GetRiskTaking(), 67.0f);
    EXPECT_EQ(state.GetDependability(), 68.0f);
    EXPECT_STREQ(state.GetName(), "Hawk");
    EXPECT_EQ(state.GetModelFile(), "Trooper.rof");

    CharacterState sparse;
    ASSERT_TRUE(ReadRosterEntry("Sparse", sparse));
    EXPECT_EQ(sparse.GetAccuracy(), 1.0f);
    EXPECT_EQ(sparse.GetHealth(), 99.0f);
    EXPECT_EQ(sparse.GetMaxHealth(), 99.0f);
    EXPECT_EQ(sparse.GetExperience(), 50.0f);
    EXPECT_EQ(sparse.GetModelFile(), roster::kDefaultType);
}

TEST_F(RosterTest, FirstFileWinsAndTheSecondIsSearchedWhenTheFirstLacksTheName) {
    Write("Roster1.ini", "[Hawk]\nAccuracy=11\n[Zero]\nAccuracy=0\nShields=5\n");
    // The file name is spelled unlike the Roster2.ini of the next test, so the lookup has to
    // ignore its case.
    Write("roster2.INI", "[Hawk]\nAccuracy=22\n[Raven]\nAccuracy=33\n[Zero]\nAccuracy=44\n");
    CharacterState state;
    ASSERT_TRUE(ReadRosterEntry("Hawk", state));
    EXPECT_EQ(state.GetAccuracy(), 11.0f);
    ASSERT_TRUE(ReadRosterEntry("Raven", state)) << "only in the second file";
    EXPECT_EQ(state.GetAccuracy(), 33.0f);
    // Shields=5 in the first file does not make that section count.
    ASSERT_TRUE(ReadRosterEntry("Zero", state)) << "accuracy 0 in the first file counts as absent";
    EXPECT_EQ(state.GetAccuracy(), 44.0f);
}

TEST_F(RosterTest, AbsentEntryLeavesTheStateAsGiven) {
    CharacterState state;
    state.SetTeam(3);
    EXPECT_FALSE(ReadRosterEntry("Nobody", state)) << "no roster files at all";
    Write("Roster2.ini", "[Hawk]\nAccuracy=0\n");
    EXPECT_FALSE(ReadRosterEntry("Hawk", state));
    EXPECT_EQ(state.GetTeam(), 3);
    // A fresh state has accuracy 100, so the 0 in the file was not stored before the entry was
    // turned down.
    EXPECT_EQ(state.GetAccuracy(), 100.0f);
    EXPECT_STREQ(state.GetName(), CharacterState::kDefaultName);
}

TEST_F(RosterTest, TheShippedRosterNamesTheDefaultPlayer) {
    std::filesystem::copy_file(std::string(ZEL_SOURCE_DIR) + "/data/files/Roster1.ini",
                               "Roster1.ini");
    CharacterState state;
    ASSERT_TRUE(ReadRosterEntry(roster::kDefaultPlayerName, state));
    EXPECT_EQ(state.GetModelFile(), "SampleVXANCO.rof");
}

TEST_F(RosterTest, ValuesBeyondWhatTheAIHoldsAreBoundedAndNoNumberIsZero) {
    // 1e30 and 3e38 still fit a float, so they arrive as huge finite numbers and are cut to
    // kMaxValue. The negative values and nan become 0, and Leadership=80 shows that a value in
    // range passes unchanged.
    Write("Roster1.ini",
          "[Hawk]\nAccuracy=1e30\nHealth=3e38\nMorale=-1e30\nObservation=nan\nSpeed=-7\n"
          "Leadership=80\n");
    CharacterState state;
    ASSERT_TRUE(ReadRosterEntry("Hawk", state));
    EXPECT_EQ(state.GetAccuracy(), roster::kMaxValue);
    EXPECT_EQ(state.GetHealth(), roster::kMaxValue);
    EXPECT_EQ(state.GetMaxHealth(), roster::kMaxValue);
    EXPECT_EQ(state.GetMorale(), 0.0f);
    EXPECT_EQ(state.GetObservation(), 0.0f);
    EXPECT_EQ(state.GetSpeedAttribute(), 0.0f);
    EXPECT_EQ(state.GetLeadership(), 80.0f);
}
