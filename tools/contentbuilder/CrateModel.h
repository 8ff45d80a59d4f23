#pragma once
// The destroyable crate that missions name as a target: six boards on the floor around the
// origin, 3 units a side. Its animations, numbered as destroyable objects number them: whole,
// dented, breaking apart (the boards fall outwards) and the wreck it leaves.
#include <memory>
#include <string>

class BoneAnim;

class CrateModel {
public:
    static constexpr const char* kModelFile = "Crate.zel";
    static constexpr const char* kDescriptionFile = "Crate.rof";
    static constexpr const char* kTexture = "CRATE";

    // The skinned mesh of all key frames.
    static std::unique_ptr<BoneAnim> MakeMesh();
    // The text of its destroyable description.
    static std::string DescriptionText();
};
