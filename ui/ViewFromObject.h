#pragma once
// The view placement from a character's eyes, shared by the display's 3D view, the location
// functions of the HUD bindings and the HUD's view windows.
#include <optional>

#include "frame/ViewCamera.h"

class Game;
class Room;
class WorldObject;

// A copy of the game's camera placed as follows. With a room: that room's camera block, no
// object followed. Else, with an object (or, for n > 0, the player's teammate n when there is
// one): that object's eyes at the frame's game time with the walking bob, following it. None
// without a room and without an object. Game thread only.
std::optional<ViewCamera> ViewFromObject(Game& game, WorldObject* object, Room* room, int n);
