#pragma once
// Writes the stress mission of the frame-rate and AI-load benchmark: the level "Stress" of 20
// rooms of 50 x 50 units in a grid of five by four, each joined to its neighbours by doorways,
// and 500 soldiers, 25 to a room in squads of five: the player's side ("Blue", the player's
// character among them) in the ten rooms of the first two rows, the other side ("Red") in the
// ten of the last two, each side in teams of fifty and ordered to take a room of the other's. It
// writes the room files, "Stress.lev", "Stress.LOB", "Stress.RAI" (checked like the shipped
// missions) and, in "stress/", the roster of the 500 ("Roster2.ini", which a run puts in the place
// of the test mission's) and the unattended preferences at real time ("Preferences.ini").
#include <string>

#include "tools/contentbuilder/ContentWriter.h"

class TextureCatalogue;

class StressMissionWriter : public ContentWriter {
public:
    static constexpr const char* kBase = "Stress";
    static constexpr const char* kRoster = "stress/Roster2.ini";
    static constexpr const char* kPreferences = "stress/Preferences.ini";
    static constexpr int kColumns = 5;
    static constexpr int kRows = 4;
    static constexpr int kPerRoom = 25;
    static constexpr int kSquadSize = 5;
    // Soldiers of one team: its list of names fits the game's limit on a value.
    static constexpr int kTeamSize = 50;
    static constexpr float kRoomSide = 50.0f;

    explicit StressMissionWriter(const TextureCatalogue& catalogue) : catalogue_(catalogue) {}
    void Write(const std::filesystem::path& data, RunFolder& out) override;

    static std::string LevelSource();
    static std::string MissionSource();
    static std::string RosterSource();
    // The unattended preferences of the test mission with the game clock at real time.
    static std::string StressPreferences(const std::string& unattended);

private:
    const TextureCatalogue& catalogue_;
};
