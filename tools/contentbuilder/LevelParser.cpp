/*
 * Turns the split lines of a level description into a LevelPlan in one pass. The first word of a
 * line picks its handler, and the room begun last stays open, so room keywords and textures apply
 * to it, while textures given before the first room become the defaults. When the lines are used
 * up, empty textures are filled in and target ids are compared across the level. Room names in
 * doors, the start room and positions inside a box are stored unchecked, because the lines they
 * depend on may come later; their source places are kept so that LevelLayout can report them.
 */
#include "tools/contentbuilder/LevelParser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <string>

#include "tools/contentbuilder/SourceFile.h"

namespace {

// The largest side of a room's box.
constexpr float kMaxRoomSide = 1000.0f;

// Stored with the plan's entries so that checks made after parsing can still point at the
// statement.
SourcePlace PlaceOf(const SourceLine& line) {
    return {line.file, line.number};
}

Vertex3 ReadVertex(const SourceLine& line, std::size_t at, const char* expected) {
    return {line.Number(at, expected), line.Number(at + 1, expected),
            line.Number(at + 2, expected)};
}

// Both ends of the range are allowed. The line's length is left to the caller, since a light may
// have more words after its colour.
Vertex3 ReadColour(const SourceLine& line, std::size_t at) {
    const Vertex3 colour = ReadVertex(line, at, "a colour of three values from 0 to 4");
    for (float channel : {colour.x, colour.y, colour.z}) {
        if (channel < 0.0f || channel > 4.0f) {
            line.Fail("colour values run from 0 to 4");
        }
    }
    return colour;
}

// "facing DX DY" at `at`: a horizontal direction, normalised.
Vertex3 ReadFacing(const SourceLine& line, std::size_t at) {
    line.ExpectKeyword(at, "facing", "'facing DX DY'");
    const float dx = line.Number(at + 1, "a direction DX DY");
    const float dy = line.Number(at + 2, "a direction DX DY");
    const float length = std::sqrt(dx * dx + dy * dy);
    // Tested before the division below. For "facing 3 4" the length is 5 and the result (0.6, 0.8,
    // 0).
    if (length < 1e-4f) {
        line.Fail("the facing direction is zero");
    }
    // The facing closes its statement, so this also limits the whole line: a camera, with `at` 3,
    // has at most 6 words.
    line.ExpectAtMost(at + 3);
    return {dx / length, dy / length, 0.0f};
}

bool EndsWithZel(const std::string& name) {
    // Five characters at least, so that something stands before the ending; ".zel" alone is no
    // name.
    if (name.size() < 5) {
        return false;
    }
    std::string ending = name.substr(name.size() - 4);
    for (char& c : ending) {
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char may hold.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return ending == ".zel";
}

// Names that become file names of the run folder: no folders, nothing hidden.
bool PlainName(const std::string& name, bool allowBlank) {
    // Refusing a leading dot also rules out "." and "..".
    if (name.empty() || name.size() > 60 || name[0] == '.') {
        return false;
    }
    // Slashes, backslashes and colons are not in the list, so a name cannot lead into another
    // folder.
    return std::all_of(name.begin(), name.end(), [&](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-' || c == '.' || (allowBlank && c == ' ');
    });
}

class Parser {
public:
    explicit Parser(const std::string& file) { level_.place = {file, 0}; }

    LevelPlan Run(const std::vector<SourceLine>& lines) {
        for (const SourceLine& line : lines) {
            Statement(line);
        }
        if (level_.base.empty()) {
            throw SourceError(level_.place.file, 1, "the description has no 'level' line");
        }
        // Target ids are unique across the whole level, not just within a room; the map remembers
        // where each was first given, for the message.
        std::map<int, SourcePlace> targets;
        for (RoomPlan& room : level_.rooms) {
            // Left until all lines are read, because a room's own texture lines follow its 'room'
            // line.
            FillTextures(room);
            for (const ObjectPlan& object : room.objects) {
                // 0 means that the object has no target id; the parser refuses anything below 1
                // when one is written.
                if (object.targetId == 0) {
                    continue;
                }
                const auto [at, added] = targets.emplace(object.targetId, object.place);
                if (!added) {
                    throw SourceError(object.place.file, object.place.line,
                                      "target id " + std::to_string(object.targetId) +
                                          " is already given on line " +
                                          std::to_string(at->second.line));
                }
            }
        }
        // A member is not moved from implicitly, so without std::move the whole plan would be
        // copied. It leaves the parser spent: one Run per Parser.
        return std::move(level_);
    }

private:
    // Level keywords are tried first, then textures, then room keywords. Statements such as 'door'
    // or 'id' may stand between a room's lines without closing it: a 'light' after a 'door' still
    // goes to the room begun last.
    void Statement(const SourceLine& line) {
        const std::string& word = line.words[0];
        if (word == "level") {
            // A filled base name doubles as the sign that 'level' has been seen.
            if (!level_.base.empty()) {
                line.Fail("the level is named twice");
            }
            level_.base = line.Word(1, "a base name");
            // PlainName lets dots through, so they are ruled out separately here.
            if (!PlainName(level_.base, false) || level_.base.find('.') != std::string::npos) {
                line.Fail("a level's base name is letters, digits, '_' and '-'");
            }
            level_.place = PlaceOf(line);
            line.ExpectAtMost(2);
        } else if (word == "id") {
            level_.levelId = line.Integer(1, "a level id");
            line.ExpectAtMost(2);
        } else if (word == "default") {
            level_.isDefault = true;
            line.ExpectAtMost(1);
        } else if (word == "start") {
            // The room may be described further down, so the name is only looked up by
            // LevelLayout::Resolve.
            level_.startRoom = line.Word(1, "a room name");
            level_.startPlace = PlaceOf(line);
            line.ExpectAtMost(2);
        } else if (word == "room") {
            StartRoom(line);
        } else if (word == "door") {
            Door(line);
        } else if (SurfaceTextures* textures = TexturesFor(); SetTexture(*textures, line)) {
        } else if (room_ == nullptr) {
            line.Fail("'" + word + "' belongs inside a room, or the keyword is unknown");
        } else {
            RoomStatement(*room_, line);
        }
    }

    // Nothing resets room_ once a room has begun, so defaults can only be set above the first
    // room.
    SurfaceTextures* TexturesFor() { return room_ ? &room_->textures : &defaults_; }

    // Called as a condition in Statement: false means the word is no texture keyword and nothing
    // was changed, so the search for a handler goes on; true means the line is used up. Giving the
    // same surface again replaces the earlier name.
    static bool SetTexture(SurfaceTextures& textures, const SourceLine& line) {
        const std::string& word = line.words[0];
        std::string* slot = word == "walls"     ? &textures.walls
                            : word == "floor"   ? &textures.floor
                            : word == "ceiling" ? &textures.ceiling
                            : word == "trim"    ? &textures.trim
                            : word == "blocks"  ? &textures.blocks
                                                : nullptr;
        if (slot == nullptr) {
            return false;
        }
        *slot = line.Word(1, "a texture name");
        line.ExpectAtMost(2);
        return true;
    }

    void StartRoom(const SourceLine& line) {
        // The default file name below is built from the base name.
        if (level_.base.empty()) {
            line.Fail("'level' must come before the first room");
        }
        RoomPlan room;
        room.name = line.Word(1, "a room name");
        // The third word is an optional file name. Without it, room "hall" of level "depot" gets
        // "depot_hall.zel".
        room.file = line.words.size() > 2 ? line.words[2] : level_.base + "_" + room.name + ".zel";
        line.ExpectAtMost(3);
        // Covers the built name as well, so a room name with characters unfit for a file is
        // refused here unless a file name is given.
        if (!PlainName(room.file, true) || !EndsWithZel(room.file)) {
            line.Fail(
                "room file names are letters, digits, blanks, '_', '-' and '.', ending in "
                "\".zel\"");
        }
        room.place = PlaceOf(line);
        for (const RoomPlan& other : level_.rooms) {
            if (other.name == room.name) {
                line.Fail("room '" + room.name + "' is defined twice");
            }
        }
        // Adding a room may move the earlier ones in memory, so room_ is set anew right after it.
        // Do not keep other pointers or references to a room across this call.
        level_.rooms.push_back(std::move(room));
        room_ = &level_.rooms.back();
    }

    void RoomStatement(RoomPlan& room, const SourceLine& line) {
        const std::string& word = line.words[0];
        if (word == "box") {
            room.min = ReadVertex(line, 1, "the corners X0 Y0 Z0 X1 Y1 Z1");
            room.max = ReadVertex(line, 4, "the corners X0 Y0 Z0 X1 Y1 Z1");
            line.ExpectAtMost(7);
            // Corners given in the wrong order make a side negative, so the minimum below catches
            // them too.
            const Vertex3 size = room.max - room.min;
            if (size.x < 8.0f || size.y < 8.0f || size.z < 8.0f) {
                line.Fail("a room is at least 8 units in each direction (X1 > X0 and so on)");
            }
            // Surfaces are cut into cells a few units wide: a room miles across would take
            // the builder's memory and time without end.
            if (size.x > kMaxRoomSide || size.y > kMaxRoomSide || size.z > kMaxRoomSide) {
                line.Fail("a room is at most " + std::to_string(static_cast<int>(kMaxRoomSide)) +
                          " units in each direction");
            }
            room.hasBox = true;
        } else if (word == "ambient") {
            room.ambient = ReadColour(line, 1);
            room.hasAmbient = true;
            line.ExpectAtMost(4);
        } else if (word == "sound") {
            room.sound = line.Word(1, "a sound file");
            if (!PlainName(room.sound, false)) {
                line.Fail("sound file names are letters, digits, '_', '-' and '.'");
            }
            // The range is optional; without it soundRange keeps its default.
            if (line.words.size() > 2) {
                line.ExpectKeyword(2, "range");
                room.soundRange = line.Number(3, "a range");
                if (room.soundRange < 1.0f) {
                    line.Fail("a sound's range is at least 1");
                }
                line.ExpectAtMost(4);
            }
        } else if (word == "light") {
            LightPlan light;
            light.vector = ReadVertex(line, 1, "a position X Y Z");
            light.colour = ReadColour(line, 4);
            // Seven words are the plain form: keyword, position and colour. The longer one reads
            // "light 5 5 7 1 1 1 range 2 20", ten words, and its far distance must exceed the near
            // one.
            if (line.words.size() > 7) {
                line.ExpectKeyword(7, "range");
                light.nearDistance = line.Number(8, "the distances NEAR FAR");
                light.farDistance = line.Number(9, "the distances NEAR FAR");
                if (light.nearDistance < 0.0f || light.farDistance <= light.nearDistance) {
                    line.Fail("the range needs 0 <= NEAR < FAR");
                }
                line.ExpectAtMost(10);
            }
            room.lights.push_back(light);
        } else if (word == "sun") {
            LightPlan light;
            // A sun shares LightPlan with the lamps, but its `vector` is a direction of length 1
            // instead of a position.
            light.kind = LightPlan::kSun;
            light.vector = ReadVertex(line, 1, "a direction DX DY DZ");
            const float length = light.vector.Length();
            if (length < 1e-4f) {
                line.Fail("the sun's direction is zero");
            }
            light.vector = light.vector / length;
            light.colour = ReadColour(line, 4);
            line.ExpectAtMost(7);
            room.lights.push_back(light);
        } else if (word == "camera") {
            // Not compared with the box, which may come later in the room; LevelLayout tests the
            // place once the plan is complete. A second 'camera' line replaces the first.
            room.cameraX = line.Number(1, "a position X Y");
            room.cameraY = line.Number(2, "a position X Y");
            room.cameraFacing = ReadFacing(line, 3);
            room.cameraPlace = PlaceOf(line);
            room.hasCamera = true;
        } else if (word == "anchor") {
            AnchorPlan anchor;
            anchor.id = line.Integer(1, "an anchor number");
            if (anchor.id < 1) {
                line.Fail("anchor numbers start at 1");
            }
            // Numbers need only differ within one room; another room may use the same ones.
            for (const AnchorPlan& other : room.anchors) {
                if (other.id == anchor.id) {
                    line.Fail("anchor " + std::to_string(anchor.id) + " is defined twice");
                }
            }
            anchor.x = line.Number(2, "a position X Y");
            anchor.y = line.Number(3, "a position X Y");
            anchor.facing = ReadFacing(line, 4);
            anchor.place = PlaceOf(line);
            room.anchors.push_back(anchor);
        } else if (word == "pillar" || word == "crate") {
            BlockPlan block;
            block.x0 = line.Number(1, "the corners X0 Y0 X1 Y1");
            block.y0 = line.Number(2, "the corners X0 Y0 X1 Y1");
            block.x1 = line.Number(3, "the corners X0 Y0 X1 Y1");
            block.y1 = line.Number(4, "the corners X0 Y0 X1 Y1");
            // Also refuses corners in the wrong order, whose difference is negative.
            if (block.x1 - block.x0 < 0.5f || block.y1 - block.y0 < 0.5f) {
                line.Fail("a block is at least 0.5 units wide (X1 > X0, Y1 > Y0)");
            }
            // Only a crate gives a height; a pillar leaves BlockPlan's default and its line ends
            // one word sooner.
            if (word == "crate") {
                block.height = line.Number(5, "a height");
                if (block.height < 0.5f) {
                    line.Fail("a crate is at least 0.5 units high");
                }
                line.ExpectAtMost(6);
            } else {
                line.ExpectAtMost(5);
            }
            block.place = PlaceOf(line);
            room.blocks.push_back(block);
        } else if (word == "object") {
            ObjectPlan object;
            object.description = line.Word(1, "a description file");
            object.x = line.Number(2, "a position X Y");
            object.y = line.Number(3, "a position X Y");
            if (line.words.size() > 4) {
                line.ExpectKeyword(4, "target");
                object.targetId = line.Integer(5, "a target id");
                // Keeps 0 free to mean "no target", as Run relies on.
                if (object.targetId < 1) {
                    line.Fail("target ids start at 1");
                }
                line.ExpectAtMost(6);
            }
            object.place = PlaceOf(line);
            room.objects.push_back(object);
        } else {
            line.Fail("unknown keyword '" + word + "'");
        }
    }

    // Stores the two names as written, since either room may be described later; LevelLayout looks
    // them up and finds the wall.
    void Door(const SourceLine& line) {
        DoorPlan door;
        door.roomA = line.Word(1, "two room names");
        door.roomB = line.Word(2, "two room names");
        door.place = PlaceOf(line);
        // Options are pairs of name and value in any order. In "door hall yard width 6 at 15" the
        // pairs begin at words 3 and 5. A repeated option overrides the earlier one.
        for (std::size_t i = 3; i < line.words.size(); i += 2) {
            const std::string& option = line.words[i];
            // Handled before the number is read, because the value of 'with' is text.
            if (option == "with") {
                door.description = line.Word(i + 1, "a door description after 'with'");
                continue;
            }
            const float value = line.Number(i + 1, "a value after its option");
            if (option == "width") {
                door.width = value;
            } else if (option == "height") {
                door.height = value;
            } else if (option == "at") {
                door.centre = value;
                door.hasCentre = true;
            } else {
                line.Fail("unknown door option '" + option + "' (width, height, at, with)");
            }
        }
        if (door.width < 3.0f || door.height < 7.0f) {
            line.Fail("a doorway is at least 3 units wide and 7 high");
        }
        // Applies only to doorways with a door in them; an empty one may have any size above the
        // minimum. Writing out the default size is accepted, as the values are compared and not
        // whether they were given.
        if (!door.description.empty() &&
            (door.width != DoorPlan::kDoorWidth || door.height != DoorPlan::kDoorHeight)) {
            line.Fail("a door fits a doorway of the default size, 5 wide and 8 high");
        }
        level_.doors.push_back(door);
    }

    void FillTextures(RoomPlan& room) const {
        // The room's own texture wins, then the level's default. If both are empty the error
        // points at the 'room' line.
        const auto fill = [&](std::string& slot, const std::string& fallback, const char* what) {
            if (slot.empty()) {
                slot = fallback;
            }
            if (slot.empty()) {
                throw SourceError(room.place.file, room.place.line,
                                  "room '" + room.name + "' has no " + what + " texture");
            }
        };
        fill(room.textures.walls, defaults_.walls, "walls");
        fill(room.textures.floor, defaults_.floor, "floor");
        fill(room.textures.ceiling, defaults_.ceiling, "ceiling");
        fill(room.textures.trim, defaults_.trim, "trim");
        // Blocks never fail: they fall back to the default and then to the room's walls. This has
        // to follow the fill of the walls, or a room relying on default walls would pass on an
        // empty name.
        if (room.textures.blocks.empty()) {
            room.textures.blocks =
                defaults_.blocks.empty() ? room.textures.walls : defaults_.blocks;
        }
    }

    LevelPlan level_;
    // Written while no room is open, read by FillTextures at the end.
    SurfaceTextures defaults_;
    RoomPlan* room_ = nullptr;  // the room being described; rooms_ only grows at its end
};

}  // namespace

// A new Parser for each call, so no open room or default texture carries over from one description
// to the next.
LevelPlan LevelParser::Parse(const std::vector<SourceLine>& lines, const std::string& file) {
    return Parser(file).Run(lines);
}
