#pragma once
// The door of a default doorway (5 wide, 8 high): two leaves that meet at mid-height and part,
// the upper one into the wall above the doorway and the lower one below the floor. The model
// carries a portal of its own, made as a level makes a doorway's portal, by which the game
// places the door in every doorway it closes.
#include <memory>
#include <string>

class BoneAnim;
class DrawableList;

class DoorModel {
public:
    static constexpr const char* kModelFile = "Door.zel";
    static constexpr const char* kDescriptionFile = "Door.rof";
    static constexpr const char* kTexture = "MACHINE";

    // The skinned mesh of all key frames: closed, opening, open, closing.
    static std::unique_ptr<BoneAnim> MakeMesh();
    // The model's portal list: the doorway's portal, centred at the origin in the plane y = 0.
    static std::unique_ptr<DrawableList> MakePortals();
    // The text of its door description.
    static std::string DescriptionText();
};
