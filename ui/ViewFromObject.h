#pragma once
// The view placement from a character's eyes, shared by the display's 3D view and the HUD's
// view windows.
class Game;
class Room;
class ViewCamera;
class WorldObject;

// One shared view, overwritten by every call (use it before the next call). It becomes a copy
// of the game's camera; with a room it looks from that room's camera block; else, with an
// object (or, for n > 0, the player's teammate n), from that object's eyes at the frame's game
// time, following it. Null without a room and without an object. Game thread only.
ViewCamera* ViewFromObject(Game& game, WorldObject* object, Room* room, int n);
