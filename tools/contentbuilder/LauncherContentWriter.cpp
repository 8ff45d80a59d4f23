/*
 * Writes the launcher's share of the run folder in one pass. Copied files come first, then the
 * pictures, briefings and sounds that three line lists ask for, and last the files derived from
 * others already in the run folder: the player's description, the walker models and the settings
 * link. What those last steps read must therefore be in place before they run. Pictures and sounds
 * are built as complete byte strings in memory before they are handed to the run folder. A bad
 * list entry fails through its own line, while a missing prerequisite raises a ZelError.
 */
#include "tools/contentbuilder/LauncherContentWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <sstream>
#include <vector>

#include "core/ZelError.h"
#include "tools/contentbuilder/LauncherBriefing.h"
#include "tools/contentbuilder/LauncherPictures.h"
#include "tools/contentbuilder/LevelParser.h"
#include "tools/contentbuilder/RunFolder.h"
#include "tools/contentbuilder/SourceFile.h"

namespace fs = std::filesystem;

namespace {

// The room files of the character models that the briefing screen may show.
constexpr const char* kWalkerModels[] = {"VXAGunnerCollection.ZEL", "VXAGunnerPCollection.ZEL",
                                         "VXAncoCollection.ZEL",    "VXANCOKneel.zel",
                                         "VXAncoPCollection.ZEL",   "VXANCOStand.ZEL",
                                         "VXANCOWalk.zel",          "VXARifleCollection.ZEL",
                                         "VXARifleCollection2.ZEL", "VXARifleKneel.ZEL",
                                         "VXARiflePCollection.ZEL", "VXARifleProne.zel",
                                         "VXARifleStand.zel",       "VXATechCollection.ZEL",
                                         "VXATechKneel.ZEL",        "VXATechPCollection.ZEL",
                                         "VXATechRun.ZEL",          "VXATechStand.ZEL",
                                         "UNRifleCollection.ZEL",   "CivutilCollection.ZEL",
                                         "CivCollection.ZEL",       "9thrflmn.zel"};
// The bytes of this one model are written under every name in kWalkerModels.
constexpr const char* kWalkerSource = "Soldier50.zel";
constexpr const char* kPlayerSource = "Trooper.rof";

// The briefing writes each picture's caption in small orange letters over its top rows: they
// are darkened to a fifth, so that the caption reads whatever the picture shows there.
LauncherPictures::Picture WithCaptionBand(LauncherPictures::Picture picture) {
    constexpr int kBandRows = 22;
    // The list of pictures admits heights from 1 pixel, so the band is cut to the height of a
    // lower picture.
    for (int y = 0; y < std::min(kBandRows, picture.Height()); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            LauncherPictures::Rgb& p = picture.At(x, y);
            p = {static_cast<std::uint8_t>(p.r / 5), static_cast<std::uint8_t>(p.g / 5),
                 static_cast<std::uint8_t>(p.b / 5)};
        }
    }
    return picture;
}

// The range is checked before the value reaches PictureBytes, which narrows it to eight bits:
// outside a lighter stripe, 256 would turn into 0.
int Channel(const SourceLine& line, std::size_t index) {
    const int value = line.Integer(index, "a colour channel 0..255");
    if (value < 0 || value > 255) {
        line.Fail("a colour channel must lie in 0..255");
    }
    return value;
}

}  // namespace

std::string LauncherContentWriter::PictureBytes(int width, int height, int r, int g, int b) {
    LauncherPictures::Picture picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The frame is two pixels wide, so a picture of four pixels or fewer in either
            // direction is all frame.
            const bool frame = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
            // The sum is 0 at the bottom left corner and is not negative anywhere in the picture.
            // Sums 0 to 11 are lighter, 12 to 23 plain, and so on; since the sum stays equal along
            // x - y, the stripes run from top left to bottom right.
            const bool stripe = (x + height - 1 - y) / 12 % 2 == 0;
            const auto lighter = [stripe](int c) {
                // The cap keeps bright channels from wrapping: 240 + 40 is held at 255, where a
                // plain narrowing would give 24.
                return static_cast<std::uint8_t>(stripe ? std::min(255, c + 40) : c);
            };
            picture.At(x, y) = frame ? LauncherPictures::Rgb{0, 255, 0}
                                     : LauncherPictures::Rgb{lighter(r), lighter(g), lighter(b)};
        }
    }
    return picture.Bmp();
}

// The Put calls write the 44 header bytes in file order, so their sequence is the format and must
// not change.
std::string LauncherContentWriter::SoundBytes(int frequency, int milliseconds) {
    constexpr int kRate = 22050;
    // Multiplying first keeps the fraction of a second: 100 ms gives 2205 samples, or 4410 data
    // bytes. At the 10000 ms that Write allows, the product is 220,500,000 and still fits an int.
    const int count = kRate * milliseconds / 1000;
    std::string bytes = "RIFF";
    // The RIFF size leaves out the eight bytes up to its own end, hence 36 of the 44 header bytes
    // plus two bytes for a sample.
    LauncherPictures::Put32(bytes, static_cast<std::uint32_t>(36 + count * 2));
    bytes += "WAVEfmt ";
    // The format chunk: 16 bytes long, PCM, one channel, the rate, the bytes per second (22050 * 2
    // = 44100), two bytes per sample and 16 bits per sample.
    LauncherPictures::Put32(bytes, 16);
    LauncherPictures::Put16(bytes, 1);
    LauncherPictures::Put16(bytes, 1);
    LauncherPictures::Put32(bytes, kRate);
    LauncherPictures::Put32(bytes, kRate * 2);
    LauncherPictures::Put16(bytes, 2);
    LauncherPictures::Put16(bytes, 16);
    bytes += "data";
    LauncherPictures::Put32(bytes, static_cast<std::uint32_t>(count * 2));
    // The fixed seed gives the same noise in each run, so the file's bytes can be reproduced.
    std::uint32_t noise = 12345;
    for (int i = 0; i < count; ++i) {
        // Falls in a straight line from 1 towards 0. A count of 0 would not enter the loop, so the
        // division is never by zero.
        const double fade = 1.0 - static_cast<double>(i) / count;
        double wave;
        if (frequency > 0) {
            wave = std::sin(2.0 * std::numbers::pi * frequency * i / kRate);
        } else {
            // Unsigned arithmetic wraps on overflow by definition, which this generator relies on.
            // Bits 16 to 30 are taken and mapped from 0..32767 to -1 up to just below 1.
            noise = noise * 1103515245u + 12345u;
            wave = static_cast<double>((noise >> 16) & 0x7fff) / 16384.0 - 1.0;
        }
        // The peak of 8000 lies well inside 16 bits. Going through the signed type first keeps the
        // bit pattern of negative samples; converting a negative double straight to an unsigned
        // type is undefined.
        LauncherPictures::Put16(
            bytes, static_cast<std::uint16_t>(static_cast<std::int16_t>(8000.0 * fade * wave)));
    }
    return bytes;
}

// Level and mission share a base name and must both exist. They are tested before either is read,
// so that the failure names the line of the list that asked for them. The mission's text is
// returned through `mission`.
LevelPlan LauncherContentWriter::LevelAndMission(const fs::path& data, const SourceLine& line,
                                                 const std::string& base, std::string& mission) {
    const std::string levelFile = (data / "levels" / (base + ".level")).string();
    const std::string missionFile = (data / "missions" / (base + ".RAI")).string();
    if (!fs::is_regular_file(levelFile) || !fs::is_regular_file(missionFile)) {
        line.Fail("no level " + levelFile + " with its mission " + missionFile);
    }
    mission = SourceFile::ReadBytes(missionFile);
    return LevelParser::Parse(SourceFile::Read(levelFile), levelFile);
}

std::string LauncherContentWriter::PictureOf(const fs::path& data, const SourceLine& line,
                                             int width, int height) {
    // A word that is not one of the three kinds is passed to Channel as the red value, so a
    // placeholder needs no keyword.
    const std::string kind = line.Word(3, "a colour channel, view, map or lettering");
    if (kind == "lettering") {
        // The words after the kind become one line of lettering apiece.
        std::vector<std::string> lines;
        for (size_t i = 4; i < line.words.size(); ++i) {
            lines.push_back(line.words[i]);
        }
        if (lines.empty()) {
            line.Fail("lettering needs at least one line of text");
        }
        return LauncherPictures::Lettering(lines, width, height).Bmp();
    }
    if (kind != "view" && kind != "map") {
        line.ExpectAtMost(6);
        return PictureBytes(width, height, Channel(line, 3), Channel(line, 4), Channel(line, 5));
    }
    line.ExpectAtMost(kind == "view" ? 6 : 5);
    const std::string base = line.Word(4, "a level's base name");
    std::string mission;
    const LevelPlan level = LevelAndMission(data, line, base, mission);
    const std::vector<LauncherPictures::Soldier> soldiers = LauncherPictures::SoldiersOf(mission);
    if (kind == "map") {
        return WithCaptionBand(
                   LauncherPictures::LevelMap(level, textures_, soldiers, width, height))
            .Bmp();
    }
    // The room may be left out, be the word "objective" for the room of the mission's first
    // objective that has one, or be a room's name.
    const std::string which = line.words.size() > 5 ? line.words[5] : std::string("start");
    int room = which == "objective" ? LauncherPictures::ObjectiveRoom(mission) : 0;
    // The search runs for "objective" as well, so a room of that very name takes precedence over
    // the mission's. Of several rooms with the same name the last one wins. Adding 1 turns the
    // index into the room number that RoomView expects.
    for (size_t i = 0; i < level.rooms.size(); ++i) {
        if (level.rooms[i].name == (which == "start" ? level.startRoom : which)) {
            room = static_cast<int>(i) + 1;
        }
    }
    // Catches a name that matched nothing and a mission without an objective room, both of which
    // leave 0, as well as a number in the mission beyond the level's rooms.
    if (room < 1 || room > static_cast<int>(level.rooms.size())) {
        line.Fail("the level " + base + " has no room " + which);
    }
    return WithCaptionBand(
               LauncherPictures::RoomView(level, room, textures_, soldiers, width, height))
        .Bmp();
}

void LauncherContentWriter::Write(const fs::path& data, RunFolder& out) {
    const fs::path root = data / "launcher";
    const fs::path files = root / "files";
    if (!fs::is_directory(files)) {
        throw ZelError("The data folder has no launcher/files/ folder: " + files.string());
    }
    // Directory iteration has no fixed order. Collecting and sorting the paths first makes the
    // files be written in the same order in each run.
    std::vector<fs::path> copied;
    for (const auto& entry : fs::recursive_directory_iterator(files)) {
        if (entry.is_regular_file()) {
            copied.push_back(entry.path());
        }
    }
    std::sort(copied.begin(), copied.end());
    for (const fs::path& file : copied) {
        out.WriteFile(fs::relative(file, files).generic_string(),
                      SourceFile::ReadBytes(file.string()), file.string());
    }
    out.WriteFile("roster0.ini", SourceFile::ReadBytes((data / "files" / "Roster1.ini").string()),
                  "the neutral roster (files/Roster1.ini)");

    for (const SourceLine& line : SourceFile::Read((root / "pictures.txt").string())) {
        const int width = line.Integer(1, "a width");
        const int height = line.Integer(2, "a height");
        // Checked before PictureOf because the pixel and byte counts are computed as int: at 2048
        // by 2048 the pixels take 12,582,912 bytes, far below the limit.
        if (width < 1 || height < 1 || width > 2048 || height > 2048) {
            line.Fail("a picture is 1 to 2048 pixels wide and high");
        }
        out.WriteFile("BMP/" + line.Word(0, "a picture name"), PictureOf(data, line, width, height),
                      line.file + ":" + std::to_string(line.number));
    }
    for (const SourceLine& line : SourceFile::Read((root / "briefings.txt").string())) {
        line.ExpectAtMost(3);
        // Filled by LevelAndMission, so that call has to stay ahead of the one that writes the
        // briefing.
        std::string mission;
        const LevelPlan level =
            LevelAndMission(data, line, line.Word(1, "a level's base name"), mission);
        out.WriteFile(line.Word(0, "a briefing file"),
                      LauncherBriefing::Text(line.Word(2, "a title"), mission, level),
                      line.file + ":" + std::to_string(line.number));
    }
    for (const SourceLine& line : SourceFile::Read((root / "sounds.txt").string())) {
        line.ExpectAtMost(3);
        const int frequency = line.Integer(1, "a frequency in Hz (0 for noise)");
        const int milliseconds = line.Integer(2, "a length in milliseconds");
        // 11025 Hz is half the sample rate of 22050 Hz, the highest frequency such samples can
        // carry.
        if (frequency < 0 || frequency > 11025 || milliseconds < 1 || milliseconds > 10000) {
            line.Fail("a sound has a frequency of 0..11025 Hz and lasts 1..10000 ms");
        }
        out.WriteFile("WAV/" + line.Word(0, "a sound name"), SoundBytes(frequency, milliseconds),
                      line.file + ":" + std::to_string(line.number));
    }

    // The player's description: the troop description of the soldier model with weapon 1, which
    // the launcher replaces by the weapon chosen for a mission.
    const fs::path troop = out.Staging() / kPlayerSource;
    if (!fs::is_regular_file(troop)) {
        throw ZelError(std::string("The player's description needs ") + kPlayerSource);
    }
    std::string player = SourceFile::ReadBytes(troop.string());
    // The 1= line has to follow the header directly, with a bare line feed between them. Another
    // key first, or a carriage return, counts as not found and raises the error below.
    const std::string weapons = "[Weapons]\n1=";
    const size_t at = player.find(weapons);
    if (at == std::string::npos) {
        throw ZelError(std::string(kPlayerSource) + " has no [Weapons] line 1=");
    }
    const size_t valueStart = at + weapons.size();
    // Replaces the value up to the end of its line and leaves the rest alone. If the text ends
    // without a line feed, find returns npos and the count becomes huge, which replace limits to
    // the end of the text.
    player.replace(valueStart, player.find('\n', valueStart) - valueStart, "UNRifle.rof");
    out.WriteFile("SampleVXANCO.rof", player,
                  std::string("the troop description ") + kPlayerSource);

    const fs::path model = out.Staging() / kWalkerSource;
    if (!fs::is_regular_file(model)) {
        throw ZelError(std::string("The walker models need the soldier model ") + kWalkerSource);
    }
    const std::string modelBytes = SourceFile::ReadBytes(model.string());
    for (const char* walker : kWalkerModels) {
        out.WriteFile(walker, modelBytes, std::string("the soldier model ") + kWalkerSource);
    }

    // The launcher's settings dialog edits "Preferencez.ini"; the game reads "Preferences.ini".
    if (!out.Has("Preferences.ini")) {
        throw ZelError("The launcher's settings need Preferences.ini in the run folder");
    }
    std::error_code error;
    // The bare target name is resolved against the folder of the link itself, so the link still
    // holds after the folder is moved as a whole. An existing file of the link's name makes the
    // call fail.
    fs::create_symlink("Preferences.ini", out.Staging() / "Preferencez.ini", error);
    if (error) {
        throw ZelError("Cannot make the link Preferencez.ini: " + error.message());
    }
}
