#pragma once
// Reads a level description (data/levels/*.level). One statement per line:
//
//   level BASE                 the level's base name (BASE.lev)
//   id N                       LevelID
//   default                    also written as default.lev
//   start ROOM                 the room the player starts in
//   walls|floor|ceiling|trim|blocks TEXTURE
//                              before the first room: the level's textures; inside a room:
//                              that room's
//   room NAME ["FILE"]         starts a room; FILE defaults to BASE_NAME.zel
//     box X0 Y0 Z0 X1 Y1 Z1    the room's inside
//     ambient R G B            ambient light (colours 0..1)
//     light X Y Z R G B [range NEAR FAR]
//     sun DX DY DZ R G B       light from a direction (DX DY DZ points at the sun)
//     sound FILE [range R]     the room's ambient sound, looping at the room's centre
//     camera X Y facing DX DY  the room's camera, 4 units above its floor
//     anchor ID X Y facing DX DY
//     pillar X0 Y0 X1 Y1       a column from floor to ceiling
//     crate X0 Y0 X1 Y1 HEIGHT
//   door ROOM ROOM [width W] [height H] [at C]
//                              a doorway in the wall the two rooms share, centred at C
//                              along it (the middle of the shared part by default)
//
// A malformed statement throws SourceError naming the file and line.
#include <string>
#include <vector>

#include "tools/contentbuilder/LevelPlan.h"

struct SourceLine;

class LevelParser {
public:
    static LevelPlan Parse(const std::vector<SourceLine>& lines, const std::string& file);
};
