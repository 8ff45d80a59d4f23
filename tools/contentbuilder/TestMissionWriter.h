#pragma once
// Writes the test mission that whole-program runs play unattended: the level "Skirmish" of two
// rooms joined by a wide doorway, the player's team of three in the north room (the player's
// character "Alpha", "Bravo" and "Charlie") and an opposing team of two ("Xray", "Yankee") in
// the south room in sight of them through the doorway, each side ordered to take the other's
// room. It writes the room files, "Skirmish.lev", "Skirmish.LOB", "Skirmish.RAI" (checked like
// the shipped missions), "Roster2.ini" with the five soldiers, and "unattended/Preferences.ini":
// the run folder's preferences with the game clock at four times real time, no start screen,
// the sound off and the player's character made by the AI.
#include <string>

#include "tools/contentbuilder/ContentWriter.h"

class TextureCatalogue;

class TestMissionWriter : public ContentWriter {
public:
    static constexpr const char* kBase = "Skirmish";
    static constexpr const char* kPreferences = "unattended/Preferences.ini";

    explicit TestMissionWriter(const TextureCatalogue& catalogue) : catalogue_(catalogue) {}
    void Write(const std::filesystem::path& data, RunFolder& out) override;

    // The sources, as a mission author would write them.
    static std::string LevelSource();
    static std::string MissionSource();
    static std::string RosterSource();
    // The run folder's preferences (the text of data/files/Preferences.ini) set for an
    // unattended run; a key that is missing from them is an error naming it.
    static std::string UnattendedPreferences(const std::string& preferences);

private:
    const TextureCatalogue& catalogue_;
};
