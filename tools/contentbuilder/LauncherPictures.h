#pragma once
// The launcher's pictures drawn from the game's own content without a display: a view of a
// level's room from its camera (its walls, floor, ceiling, pillars and crates with their
// textures, lit by its lights, and the soldiers a mission places in it), a plan of a level's rooms
// with the soldiers, and the game's name in the HUD's font.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Vertex3.h"

struct LevelPlan;
class TextureCatalogue;

class LauncherPictures {
public:
    // Little-endian words appended to a file's bytes (BMP and WAV headers).
    static void Put16(std::string& bytes, std::uint16_t value);
    static void Put32(std::string& bytes, std::uint32_t value);

    struct Rgb {
        std::uint8_t r = 0, g = 0, b = 0;
        bool operator==(const Rgb&) const = default;
    };

    class Picture {
    public:
        Picture(int width, int height);
        int Width() const { return width_; }
        int Height() const { return height_; }
        Rgb& At(int x, int y) { return pixels_[static_cast<size_t>(y * width_ + x)]; }
        const Rgb& At(int x, int y) const { return pixels_[static_cast<size_t>(y * width_ + x)]; }
        // The picture as a 24-bit BMP file.
        std::string Bmp() const;

    private:
        int width_;
        int height_;
        std::vector<Rgb> pixels_;
    };

    // A soldier of a mission: the room (1 = the level's first) and place, and the team.
    struct Soldier {
        int room = 0;
        Vertex3 place;
        int team = 0;
    };
    // The soldiers a mission AI file places: every section with a ROOM, a LOCATION and a TEAMID.
    static std::vector<Soldier> SoldiersOf(const std::string& missionText);
    // The room (1 = the first) of the mission's first objective; 0 when none names one.
    static int ObjectiveRoom(const std::string& missionText);

    // The room (1 = the first) seen from its camera, or from a corner across to the far one.
    static Picture RoomView(const LevelPlan& level, int room, const TextureCatalogue& textures,
                            const std::vector<Soldier>& soldiers, int width, int height);
    // The level's rooms from above, each with its floor, the start room framed in yellow, and the
    // soldiers as dots in their team's colour.
    static Picture LevelMap(const LevelPlan& level, const TextureCatalogue& textures,
                            const std::vector<Soldier>& soldiers, int width, int height);
    // A black picture with the lines of text centred in the HUD's face (Arial), the first line
    // large and orange (one line alone fills most of the height), the others lime. Throws ZelError
    // when no such face can be made.
    static Picture Lettering(const std::vector<std::string>& lines, int width, int height);
};
