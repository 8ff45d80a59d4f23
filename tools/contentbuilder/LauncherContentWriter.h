#pragma once
// The launcher's content of the run folder, from data/launcher/: the files copied as they are
// (briefing texts, weapon descriptions, rosters, briefing and view screens), the pictures of
// pictures.txt as BMP files, the menu sounds of sounds.txt as WAV files, the neutral roster
// "roster0.ini" (equal to "Roster1.ini"), the player's description "SampleVXANCO.rof" (the troop
// description with weapon 1), the walker-model room files (the soldier model) and
// "Preferencez.ini", a symbolic link to "Preferences.ini" through which the launcher's settings
// dialog edits the game's preferences.
#include <string>

#include "tools/contentbuilder/ContentWriter.h"

class LauncherContentWriter : public ContentWriter {
public:
    void Write(const std::filesystem::path& data, RunFolder& out) override;

    // A 24-bit BMP file: the colour, a lime frame and lighter diagonal stripes.
    static std::string PictureBytes(int width, int height, int r, int g, int b);
    // A 16-bit mono 22050 Hz WAV file: a tone of the frequency (0 for noise) that fades out.
    static std::string SoundBytes(int frequency, int milliseconds);
};
