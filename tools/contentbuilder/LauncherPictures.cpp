/*
 * Draws the launcher's pictures in memory: a room seen from inside by casting a ray through each
 * pixel, a plan of a level from above, and lines of text. A mission's text is first reduced to its
 * soldiers and an objective room, which callers then pass on with the parsed level. Both level
 * drawings take surface colours from textures that are painted on first use and kept for that one
 * call. Room numbers count from 1 and z points up. A room without a box cannot be drawn: the view
 * throws for it and the plan passes over it. Row 0 of a picture is its top until Bmp writes the
 * rows bottom first.
 */
#include "tools/contentbuilder/LauncherPictures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <sstream>

#include "core/ZelError.h"
#include "platform/TextRasteriser.h"
#include "render/Image.h"
#include "tools/contentbuilder/LevelPlan.h"
#include "tools/contentbuilder/TextureCatalogue.h"
#include "tools/contentbuilder/TexturePainter.h"

namespace {

using Rgb = LauncherPictures::Rgb;
using Soldier = LauncherPictures::Soldier;

// Lengths are in the level's units and heights are measured from the room's floor. The eye at 4 is
// below a soldier's head, whose colour starts at 6 - 1.1 = 4.9.
constexpr float kEyeHeight = 4.0f;
constexpr float kSoldierRadius = 1.2f;
constexpr float kSoldierHeight = 6.0f;

Vertex3 Add(Vertex3 a, Vertex3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Vertex3 Scale(Vertex3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}

float Dot(Vertex3 a, Vertex3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A vector of length zero becomes (0, 1, 0) in place of a division by zero, so a camera without a
// horizontal facing looks along y.
Vertex3 Unit(Vertex3 a) {
    const float length = std::sqrt(Dot(a, a));
    return length > 0.0f ? Scale(a, 1.0f / length) : Vertex3(0, 1, 0);
}

// The light has a factor for red, green and blue apiece and may exceed 1 where several sources add
// up. Clamping comes before the narrowing: 200 * 1.5 = 300 is held at 255 and does not wrap.
Rgb Shade(Rgb colour, Vertex3 light) {
    const auto channel = [](std::uint8_t c, float l) {
        return static_cast<std::uint8_t>(std::clamp(static_cast<float>(c) * l, 0.0f, 255.0f));
    };
    return {channel(colour.r, light.x), channel(colour.g, light.y), channel(colour.b, light.z)};
}

Rgb TeamColour(int team) {
    return team == 50 ? Rgb{70, 120, 230} : team == 100 ? Rgb{220, 60, 50} : Rgb{200, 200, 200};
}

// The textures a picture samples, painted once each.
class Swatches {
public:
    // Holds a reference and no copy, so the catalogue must outlive this object.
    explicit Swatches(const TextureCatalogue& catalogue) : catalogue_(catalogue) {}

    // The texture's colour at the world coordinates (u, v), or grey for a texture it lacks.
    Rgb Sample(const std::string& name, float u, float v) {
        auto found = painted_.find(name);
        if (found == painted_.end()) {
            const TexturePlan* plan = catalogue_.Find(name);
            // A texture that the catalogue lacks is stored as null. The search and the painting
            // thus happen once per name, although Sample is called for very many pixels.
            found = painted_.emplace(name, plan ? TexturePainter::Paint(*plan) : nullptr).first;
            repeat_[name] = plan ? plan->repeat : 8.0f;
        }
        const Image* image = found->second.get();
        if (!image) {
            return {128, 128, 128};
        }
        // A repeat of zero or less cannot be divided by sensibly and falls back to the 8 units
        // used for unknown textures.
        const float repeat = repeat_[name] > 0.0f ? repeat_[name] : 8.0f;
        // Turns a position counted in repeats into a pixel index, also left of zero, where % alone
        // would give a negative result. With a size of 64, t = -0.25 gives i = -16 and so pixel
        // 48.
        const auto wrap = [](float t, int size) {
            const int i = static_cast<int>(std::floor(t * static_cast<float>(size)));
            return ((i % size) + size) % size;
        };
        const int value = image->Pixels().GetPixel(wrap(u / repeat, image->Width()),
                                                   wrap(v / repeat, image->Height()));
        // The pixel value holds red in its lowest byte, then green, then blue; the narrowing cuts
        // off the bits above.
        return {static_cast<std::uint8_t>(value & 0xff), static_cast<std::uint8_t>(value >> 8),
                static_cast<std::uint8_t>(value >> 16)};
    }

private:
    const TextureCatalogue& catalogue_;
    // Sample fills both maps together under the same name, so an entry in one implies an entry in
    // the other.
    std::map<std::string, std::unique_ptr<Image>> painted_;
    std::map<std::string, float> repeat_;
};

// The nearest surface a ray meets inside a room.
struct Hit {
    // RoomView's rays have length 1, so t is a distance in the level's units and the hits of
    // different shapes can be compared directly. The nearest one is kept.
    float t = std::numeric_limits<float>::max();
    Vertex3 normal;
    Rgb colour;
    // False makes the pixel keep its bare texture colour, without LightAt.
    bool lit = true;
};

// The light at a point of a surface: the room's ambient light, its omni lights and suns.
Vertex3 LightAt(const RoomPlan& room, Vertex3 point, Vertex3 normal) {
    // A room without ambient light of its own gets a dim grey, so that faces turned away from its
    // lights do not go black. Nothing is tested between the point and a light, so blocks and
    // soldiers cast no shadows.
    Vertex3 light = room.hasAmbient ? room.ambient : Vertex3(0.35f, 0.35f, 0.35f);
    for (const LightPlan& source : room.lights) {
        // For a source that is not an omni light the vector is itself the direction towards the
        // light, and distance does not weaken it.
        Vertex3 towards = source.vector;
        float strength = 1.0f;
        if (source.kind == LightPlan::kOmni) {
            towards = {source.vector.x - point.x, source.vector.y - point.y,
                       source.vector.z - point.z};
            const float distance = std::sqrt(Dot(towards, towards));
            // Full strength up to the near distance, then a straight fall to zero at the far one:
            // with 10 and 30, a point 20 away gets (30 - 20) / 20 = 0.5. The lower bound of 1 on
            // the divisor covers near and far distances that coincide. Without a positive far
            // distance the light does not fade.
            if (source.farDistance > 0.0f) {
                strength = std::clamp((source.farDistance - distance) /
                                          std::max(source.farDistance - source.nearDistance, 1.0f),
                                      0.0f, 1.0f);
            }
        }
        // A surface turned away from the light has a negative product, which is cut to zero so
        // that the light does not darken it.
        strength *= std::max(0.0f, Dot(Unit(towards), normal));
        light = Add(light, Scale(source.colour, strength));
    }
    return light;
}

// Where a ray from inside an axis box leaves it, and through which face.
void LeaveBox(Vertex3 origin, Vertex3 direction, Vertex3 min, Vertex3 max, float& t, int& axis,
              bool& positive) {
    // On each axis only the face that the ray heads for can be its exit, and the smallest of the
    // three distances is the real one. From x = 2 with direction 0.5 in a box up to 10, that axis
    // gives (10 - 2) / 0.5 = 16. This holds only while the origin is inside the box. A unit ray
    // has at least one usable component, so axis and positive get set.
    t = std::numeric_limits<float>::max();
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    const float lo[3] = {min.x, min.y, min.z};
    const float hi[3] = {max.x, max.y, max.z};
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-6f) {
            continue;
        }
        const float leave = ((d[i] > 0 ? hi[i] : lo[i]) - o[i]) / d[i];
        if (leave < t) {
            t = leave;
            axis = i;
            positive = d[i] > 0;
        }
    }
}

// Where a ray from outside meets an axis box (slabs); false when it misses.
bool EnterBox(Vertex3 origin, Vertex3 direction, Vertex3 min, Vertex3 max, float& t,
              Vertex3& normal) {
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    const float lo[3] = {min.x, min.y, min.z};
    const float hi[3] = {max.x, max.y, max.z};
    // The ray is inside the box while it is between both faces on all three axes, so the latest
    // entry and the earliest exit decide. Spans of 2..6 and 4..9 overlap in 4..6: the hit is at 4,
    // on a face of the second axis. Starting at 0 ignores entries behind the origin.
    float enter = 0.0f, leave = std::numeric_limits<float>::max();
    int axis = -1;
    bool negative = false;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-6f) {
            // A ray parallel to these two faces stays on the same side of them: it misses if it
            // starts outside, and otherwise the axis sets no limit.
            if (o[i] < lo[i] || o[i] > hi[i]) {
                return false;
            }
            continue;
        }
        float a = (lo[i] - o[i]) / d[i], b = (hi[i] - o[i]) / d[i];
        // Entering through the low face means that the outward normal points to the negative side.
        const bool fromLow = a < b;
        if (!fromLow) {
            std::swap(a, b);
        }
        if (a > enter) {
            enter = a;
            axis = i;
            negative = fromLow;
        }
        leave = std::min(leave, b);
    }
    // The axis is still -1 when the origin is already inside the box, which therefore counts as a
    // miss.
    if (axis < 0 || enter > leave) {
        return false;
    }
    t = enter;
    normal = {axis == 0 ? (negative ? -1.0f : 1.0f) : 0.0f,
              axis == 1 ? (negative ? -1.0f : 1.0f) : 0.0f,
              axis == 2 ? (negative ? -1.0f : 1.0f) : 0.0f};
    return true;
}

// Where a ray meets a standing soldier (an upright cylinder); false when it misses.
bool MeetSoldier(Vertex3 origin, Vertex3 direction, const Soldier& soldier, float floor, float& t,
                 Vertex3& normal) {
    // Seen from above, the cylinder is a circle around the soldier's place. Putting the ray into
    // the circle's equation gives a quadratic in the distance, with the coefficients a, b and c;
    // height is checked afterwards.
    const float ox = origin.x - soldier.place.x, oy = origin.y - soldier.place.y;
    const float a = direction.x * direction.x + direction.y * direction.y;
    const float b = 2.0f * (ox * direction.x + oy * direction.y);
    const float c = ox * ox + oy * oy - kSoldierRadius * kSoldierRadius;
    const float discriminant = b * b - 4.0f * a * c;
    // A nearly vertical ray has a close to zero, and a negative discriminant means that it passes
    // the circle. Both must be turned away before the root and the division below.
    if (a < 1e-8f || discriminant < 0.0f) {
        return false;
    }
    // As a is positive, the smaller root is the point where the ray enters the cylinder.
    const float near = (-b - std::sqrt(discriminant)) / (2.0f * a);
    const float z = origin.z + direction.z * near;
    // Refuses hits at or behind the eye and those below the floor or above the head. The cylinder
    // has no end faces, so a ray that comes down through its top is not a hit.
    if (near <= 0.0f || z < floor || z > floor + kSoldierHeight) {
        return false;
    }
    t = near;
    normal = Unit({ox + direction.x * near, oy + direction.y * near, 0.0f});
    return true;
}

// Takes a room number counted from 1. The result is null for a number outside the level and for a
// room without a box, so callers have to test it before use.
const RoomPlan* RoomAt(const LevelPlan& level, int room) {
    if (room < 1 || room > static_cast<int>(level.rooms.size()) ||
        !level.rooms[static_cast<size_t>(room - 1)].hasBox) {
        return nullptr;
    }
    return &level.rooms[static_cast<size_t>(room - 1)];
}

}  // namespace

void LauncherPictures::Put16(std::string& bytes, std::uint16_t v) {
    bytes += static_cast<char>(v & 0xff);
    bytes += static_cast<char>(v >> 8);
}

// Low half first, and low byte first in Put16, gives the little-endian order that BMP and WAV
// files use, whatever the machine's own order: 0x12345678 is stored as 78 56 34 12.
void LauncherPictures::Put32(std::string& bytes, std::uint32_t v) {
    Put16(bytes, static_cast<std::uint16_t>(v & 0xffff));
    Put16(bytes, static_cast<std::uint16_t>(v >> 16));
}

// The pixel count is multiplied as int before it is widened, so both sides must be positive and
// their product must fit an int.
LauncherPictures::Picture::Picture(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width * height)) {}

std::string LauncherPictures::Picture::Bmp() const {
    // BMP rows are padded to a multiple of four bytes: a width of 5 takes 15 bytes of colour and
    // is stored in 16.
    const int rowBytes = (width_ * 3 + 3) / 4 * 4;
    const auto size = static_cast<std::uint32_t>(rowBytes * height_);
    std::string bytes = "BM";
    // 54 is the file header of 14 bytes plus the information header of 40, and so also the offset
    // of the pixels written below.
    Put32(bytes, 54 + size);
    Put32(bytes, 0);
    Put32(bytes, 54);
    Put32(bytes, 40);
    Put32(bytes, static_cast<std::uint32_t>(width_));
    // A positive height tells readers that the rows are stored from the bottom up, which the loop
    // below must match.
    Put32(bytes, static_cast<std::uint32_t>(height_));
    Put16(bytes, 1);
    Put16(bytes, 24);
    Put32(bytes, 0);
    Put32(bytes, size);
    Put32(bytes, 2835);
    Put32(bytes, 2835);
    Put32(bytes, 0);
    Put32(bytes, 0);
    for (int y = height_ - 1; y >= 0; --y) {  // bottom row first
        for (int x = 0; x < width_; ++x) {
            const Rgb& p = At(x, y);
            // The format stores blue first and red last.
            bytes += static_cast<char>(p.b);
            bytes += static_cast<char>(p.g);
            bytes += static_cast<char>(p.r);
        }
        bytes.append(static_cast<std::size_t>(rowBytes - width_ * 3), '\0');
    }
    return bytes;
}

namespace {

using Section = std::map<std::string, std::string>;

// The key lines of each section of a mission AI file, in the file's order.
std::vector<Section> SectionsOf(const std::string& missionText) {
    // The list starts with one section for keys ahead of the first header, so back() is valid from
    // the start. Header names are not kept, and sections that share a name stay apart, so that
    // soldiers or objectives under equal headers are not merged.
    std::vector<Section> sections(1);
    std::istringstream in(missionText);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line.front() == '[') {
            sections.emplace_back();
        } else if (const size_t equals = line.find('='); equals != std::string::npos) {
            sections.back()[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return sections;
}

}  // namespace

// A section describes a soldier when it has all three keys. LOCATION is read as three numbers with
// one character between them, such as "12,-3.5,0"; which character it is does not matter.
std::vector<Soldier> LauncherPictures::SoldiersOf(const std::string& missionText) {
    std::vector<Soldier> soldiers;
    for (Section& keys : SectionsOf(missionText)) {
        if (keys.count("ROOM") && keys.count("LOCATION") && keys.count("TEAMID")) {
            Soldier soldier;
            soldier.room = std::atoi(keys["ROOM"].c_str());
            soldier.team = std::atoi(keys["TEAMID"].c_str());
            std::istringstream place(keys["LOCATION"]);
            char comma = 0;
            place >> soldier.place.x >> comma >> soldier.place.y >> comma >> soldier.place.z;
            // The stream is in a failed state if one of the numbers could not be read, and the
            // soldier is then left out.
            if (place) {
                soldiers.push_back(soldier);
            }
        }
    }
    return soldiers;
}

// Takes the first section in file order that has both keys. atoi stops at the first character that
// is no digit, so a list such as "3,5" gives room 3. The result 0 means none, which cannot be
// confused with a room since their numbers start at 1.
int LauncherPictures::ObjectiveRoom(const std::string& missionText) {
    for (Section& keys : SectionsOf(missionText)) {
        if (keys.count("OBJECTIVEID") && keys.count("ROOM")) {
            return std::atoi(keys["ROOM"].c_str());
        }
    }
    return 0;
}

LauncherPictures::Picture LauncherPictures::RoomView(const LevelPlan& level, int roomNumber,
                                                     const TextureCatalogue& textures,
                                                     const std::vector<Soldier>& soldiers,
                                                     int width, int height) {
    Picture picture(width, height);
    const RoomPlan* room = RoomAt(level, roomNumber);
    if (!room) {
        throw ZelError("The level " + level.base + " has no room " + std::to_string(roomNumber) +
                       " with a box to draw");
    }
    Swatches swatches(textures);
    Vertex3 eye, forward;
    if (room->hasCamera) {
        // The camera supplies a place and a heading on the plan; the height comes from the floor,
        // and any slope of its facing is dropped.
        eye = {room->cameraX, room->cameraY, room->min.z + kEyeHeight};
        forward = Unit({room->cameraFacing.x, room->cameraFacing.y, 0.0f});
    } else {
        // From a corner across the room to the far one.
        eye = {room->min.x + 1.0f, room->min.y + 1.0f, room->min.z + kEyeHeight};
        forward = Unit({room->max.x - room->min.x, room->max.y - room->min.y, 0.0f});
    }
    // Tilts the level gaze down by about 7 degrees, as the tangent of the angle is 0.12.
    forward = Unit(Add(forward, Vertex3(0.0f, 0.0f, -0.12f)));
    // The right vector is the heading turned clockwise as seen from above. Having no z, it keeps
    // the horizon level: looking along (0, 1) gives (1, 0). The up vector is the cross product of
    // right and forward.
    const Vertex3 right = Unit({forward.y, -forward.x, 0.0f});
    const Vertex3 up = {right.y * forward.z - right.z * forward.y,
                        right.z * forward.x - right.x * forward.z,
                        right.x * forward.y - right.y * forward.x};
    const float halfWidth = std::tan(0.62f);  // about 71 degrees across
    const float aspect = static_cast<float>(height) / static_cast<float>(width);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The pixel's centre is mapped to -1..1 and then widened to the field of view: in a
            // picture 4 wide, x = 0 gives -0.75 and x = 3 gives 0.75. For v the sign is turned
            // over because rows run down, and the aspect keeps the picture from being stretched.
            const float u =
                (2.0f * (static_cast<float>(x) + 0.5f) / static_cast<float>(width) - 1.0f) *
                halfWidth;
            const float v =
                (1.0f - 2.0f * (static_cast<float>(y) + 0.5f) / static_cast<float>(height)) *
                halfWidth * aspect;
            const Vertex3 ray = Unit(Add(forward, Add(Scale(right, u), Scale(up, v))));
            Hit hit;
            int axis = 0;
            bool positive = false;
            // The room's own shell is met first and sets the distance that blocks and soldiers
            // have to beat. The eye must be inside the box for this.
            LeaveBox(eye, ray, room->min, room->max, hit.t, axis, positive);
            const Vertex3 at = Add(eye, Scale(ray, hit.t));
            if (axis == 2) {
                hit.normal = {0, 0, positive ? -1.0f : 1.0f};
                hit.colour = swatches.Sample(
                    positive ? room->textures.ceiling : room->textures.floor, at.x, at.y);
                // A ceiling whose texture name contains "SKY" is shown unshaded, as the room's
                // lights should not tint it.
                hit.lit = !positive || room->textures.ceiling.find("SKY") == std::string::npos;
            } else {
                hit.normal = {axis == 0 ? (positive ? -1.0f : 1.0f) : 0.0f,
                              axis == 1 ? (positive ? -1.0f : 1.0f) : 0.0f, 0.0f};
                // A wall that faces along x extends along y, and the other way round, so the
                // texture is laid by the coordinate that changes along the wall, and by height.
                hit.colour = swatches.Sample(room->textures.walls, axis == 0 ? at.y : at.x, at.z);
            }
            for (const BlockPlan& block : room->blocks) {
                // The plan may give a block's corners in either order, while EnterBox needs min
                // below max on each axis.
                const Vertex3 min{block.x0 < block.x1 ? block.x0 : block.x1,
                                  block.y0 < block.y1 ? block.y0 : block.y1, room->min.z};
                // A height of zero or less makes the block reach the ceiling.
                const Vertex3 max{block.x0 < block.x1 ? block.x1 : block.x0,
                                  block.y0 < block.y1 ? block.y1 : block.y0,
                                  block.height > 0 ? room->min.z + block.height : room->max.z};
                float t = 0.0f;
                Vertex3 normal;
                if (EnterBox(eye, ray, min, max, t, normal) && t < hit.t) {
                    const Vertex3 p = Add(eye, Scale(ray, t));
                    // A side that faces x is textured by y. On one that faces y, p.y is constant,
                    // so the sum p.x + p.y simply runs along the side.
                    hit = {
                        t, normal,
                        swatches.Sample(room->textures.blocks, normal.x != 0.0f ? p.y : p.x + p.y,
                                        normal.z != 0.0f ? p.y : p.z),
                        true};
                }
            }
            for (const Soldier& soldier : soldiers) {
                float t = 0.0f;
                Vertex3 normal;
                // Measured on the plan and compared as squares: 9 leaves out soldiers within 3
                // units of the eye.
                const float dx = soldier.place.x - eye.x, dy = soldier.place.y - eye.y;
                // A soldier at the eye would hide the whole room.
                if (soldier.room == roomNumber && dx * dx + dy * dy > 9.0f &&
                    MeetSoldier(eye, ray, soldier, room->min.z, t, normal) && t < hit.t) {
                    // The height above the floor picks the colour: the top 1.1 units are the head,
                    // the rest shows the team.
                    const float z = eye.z + ray.z * t - room->min.z;
                    const Rgb team = TeamColour(soldier.team);
                    const Rgb head{210, 170, 140};
                    hit = {t, normal, z > kSoldierHeight - 1.1f ? head : team, true};
                }
            }
            const Vertex3 point = Add(eye, Scale(ray, hit.t));
            picture.At(x, y) =
                hit.lit ? Shade(hit.colour, LightAt(*room, point, hit.normal)) : hit.colour;
        }
    }
    return picture;
}

LauncherPictures::Picture LauncherPictures::LevelMap(const LevelPlan& level,
                                                     const TextureCatalogue& textures,
                                                     const std::vector<Soldier>& soldiers,
                                                     int width, int height) {
    Picture picture(width, height);
    Swatches swatches(textures);
    // The bounds start out reversed, so the first box replaces them all. If they are still
    // reversed after the loop, no room has a box and the picture is returned without a plan.
    float x0 = std::numeric_limits<float>::max(), y0 = x0;
    float x1 = std::numeric_limits<float>::lowest(), y1 = x1;
    for (const RoomPlan& room : level.rooms) {
        if (room.hasBox) {
            x0 = std::min(x0, room.min.x), y0 = std::min(y0, room.min.y);
            x1 = std::max(x1, room.max.x), y1 = std::max(y1, room.max.y);
        }
    }
    if (x0 > x1) {
        return picture;
    }
    const float margin = 6.0f;
    // One scale serves both directions so that the plan keeps its proportions, and the smaller one
    // makes it fit. A level of 100 by 100 in a picture of 212 by 112 gets min(200 / 100, 100 /
    // 100) = 1; the offsets 56 and 6 then centre it.
    const float scale = std::min((static_cast<float>(width) - 2 * margin) / (x1 - x0),
                                 (static_cast<float>(height) - 2 * margin) / (y1 - y0));
    const float offsetX = (static_cast<float>(width) - (x1 - x0) * scale) / 2;
    const float offsetY = (static_cast<float>(height) - (y1 - y0) * scale) / 2;
    // Picture rows run down while the level's y runs up (north at the top).
    const auto column = [&](float x) { return static_cast<int>(offsetX + (x - x0) * scale); };
    const auto row = [&](float y) { return static_cast<int>(offsetY + (y1 - y) * scale); };
    const auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < width && y < height; };
    for (const RoomPlan& room : level.rooms) {
        if (!room.hasBox) {
            continue;
        }
        const bool start = room.name == level.startRoom;
        const int left = column(room.min.x), right = column(room.max.x);
        // The largest y gives the top row, since rows count downwards.
        const int top = row(room.max.y), bottom = row(room.min.y);
        // Both ends are included, so rooms that share a wall draw it on the same pixels, and the
        // room later in the level's list decides the colour there.
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                if (!inside(x, y)) {
                    continue;
                }
                const bool edge = x == left || x == right || y == top || y == bottom;
                // Undoes column and row to get back to the level's coordinates, so that floor
                // textures keep their scale and run on from room to room.
                const float wx = x0 + (static_cast<float>(x) - offsetX) / scale;
                const float wy = y1 - (static_cast<float>(y) - offsetY) / scale;
                picture.At(x, y) = edge ? (start ? Rgb{255, 255, 0} : Rgb{0, 255, 0})
                                        : swatches.Sample(room.textures.floor, wx, wy);
            }
        }
    }
    // Drawn after the rooms so that no floor or edge covers the dots.
    for (const Soldier& soldier : soldiers) {
        const int cx = column(soldier.place.x), cy = row(soldier.place.y);
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                // The limit of 5 drops just the four corners of the 5 by 5 square, where the sum
                // is 8, and leaves a round dot of 21 pixels.
                if (dx * dx + dy * dy <= 5 && inside(cx + dx, cy + dy)) {
                    picture.At(cx + dx, cy + dy) = TeamColour(soldier.team);
                }
            }
        }
    }
    return picture;
}

LauncherPictures::Picture LauncherPictures::Lettering(const std::vector<std::string>& lines,
                                                      int width, int height) {
    Picture picture(width, height);
    const std::unique_ptr<platform::TextRasteriser> rasteriser =
        platform::MakeSystemTextRasteriser();
    // The text rows have one bit per pixel and are padded to four bytes: a width of 100 needs 13
    // bytes and gets 16.
    const int stride = (width + 31) / 32 * 4;
    const bool single = lines.size() == 1;
    // A single line starts a fifth down and is three fifths high, which leaves equal space above
    // and below.
    int top = single ? height / 5 : height / 4;
    for (size_t i = 0; i < lines.size(); ++i) {
        // With several lines the first is a heading. At a height of 480 it is min(72, 96) = 72
        // high and the others max(14, 21) = 21; the bounds keep headings from growing too large
        // and small print readable.
        const int cell = single   ? height * 3 / 5
                         : i == 0 ? std::min(72, height / 5)
                                  : std::max(14, height / 22);
        const std::unique_ptr<platform::TextFont> font = rasteriser->OpenFont("Arial", cell);
        if (!font) {
            throw ZelError(
                "The launcher's pictures need the HUD's face Arial, which no installed "
                "font provides");
        }
        // A fresh, zeroed buffer of one cell for each line, so that no bits of the line before
        // show through.
        std::vector<std::uint8_t> rows(static_cast<size_t>(stride * cell), 0);
        font->Render(lines[i], platform::TextAlign::kCentre, width, cell, stride, rows.data());
        const Rgb ink = i == 0 ? Rgb{255, 127, 0} : Rgb{0, 255, 0};
        for (int y = 0; y < cell; ++y) {
            // The rows are bottom first.
            const std::uint8_t* bits = rows.data() + static_cast<size_t>((cell - 1 - y) * stride);
            // Rows below the picture's lower edge are cut off, so text that does not fit is lost
            // without an error.
            for (int x = 0; x < width && top + y < height; ++x) {
                // The highest bit of a byte is its leftmost pixel: x = 10 is in byte 1 under the
                // mask 0x80 >> 2 = 0x20. Pixels without a bit keep the background.
                if (bits[x / 8] & (0x80 >> (x % 8))) {
                    picture.At(x, top + y) = ink;
                }
            }
        }
        // The gap is half a cell after the heading and a third after other lines. At a height of
        // 480 the lines start at 120, then 120 + 72 + 36 = 228, then 228 + 21 + 7 = 256.
        top += cell + (i == 0 ? cell / 2 : cell / 3);
    }
    return picture;
}
