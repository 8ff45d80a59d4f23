#pragma once
// The launcher's content of the run folder, from data/launcher/: the briefings of briefings.txt
// written from the missions and levels, the files copied as they are (weapon descriptions, rosters,
// briefing and view screens), the pictures of pictures.txt as BMP files (views and plans of the
// levels, lettering, placeholders), the menu sounds of sounds.txt as WAV files, the neutral roster
// "roster0.ini" (equal to "Roster1.ini"), the player's description "SampleVXANCO.rof" (the troop
// description with weapon 1), the walker-model room files (the soldier model) and
// "Preferencez.ini", a symbolic link to "Preferences.ini" through which the launcher's settings
// dialog edits the game's preferences.
#include <string>

#include "tools/contentbuilder/ContentWriter.h"

#include "tools/contentbuilder/LevelPlan.h"

class TextureCatalogue;
struct SourceLine;

class LauncherContentWriter : public ContentWriter {
public:
    explicit LauncherContentWriter(const TextureCatalogue& textures) : textures_(textures) {}
    void Write(const std::filesystem::path& data, RunFolder& out) override;

    // A 24-bit BMP file: the colour, a lime frame and lighter diagonal stripes.
    static std::string PictureBytes(int width, int height, int r, int g, int b);
    // A 16-bit mono 22050 Hz WAV file: a tone of the frequency (0 for noise) that fades out.
    static std::string SoundBytes(int frequency, int milliseconds);

private:
    // A picture of pictures.txt: "NAME W H R G B" a placeholder of that colour; "NAME W H view
    // LEVEL [ROOM]" a room of the level (its start room by default) seen from its camera, with the
    // soldiers of the level's mission; "NAME W H map LEVEL" the level's plan; "NAME W H lettering
    // TEXT..." the texts in the HUD's face.
    std::string PictureOf(const std::filesystem::path& data, const SourceLine& line, int width,
                          int height);

    // The level of data/levels/ and the text of its mission AI file, or a failure of the line.
    static LevelPlan LevelAndMission(const std::filesystem::path& data, const SourceLine& line,
                                     const std::string& base, std::string& mission);

    const TextureCatalogue& textures_;
};
