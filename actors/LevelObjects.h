#pragma once
// Places the troops and destroyable objects of a level's object file (".LOB"): each object is
// built here and enters its room when its add-object event runs on the game thread.
#include <string>

class ActorContext;
class DestroyableDesc;
class Level;
class Location4D;
class TroopDesc;
class ZelAnchor;
class fwini;

class LevelObjects {
public:
    LevelObjects(ActorContext& context, Level& level);

    // Places the objects of the file in rooms 1..roomCount. A malformed entry or a description
    // file that cannot be read throws ZelError naming `fileName`; then nothing of the file is
    // posted. Returns 1.
    int Load(const fwini& objectFile, int roomCount, const std::string& fileName);
    // Places one object by its description name; with an anchor the description's placement
    // for it replaces the placement's matrix. Descriptions neither troop nor destroyable, and
    // unknown names, place nothing.
    void PlaceObject(const std::string& descName, Location4D& placement, const ZelAnchor* anchor,
                     int targetId);
    void PlaceTroop(TroopDesc& desc, const Location4D& placement, int targetId);
    void PlaceDestroyable(DestroyableDesc& desc, const Location4D& placement, int targetId);

private:
    ActorContext& context_;
    Level& level_;
};
