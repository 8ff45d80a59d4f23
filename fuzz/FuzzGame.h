#pragma once
// The game that the world targets keep for their whole run: made in the process's working
// folder with no dialogs, its room cache holding the model room "cube.zel".
#include <cstdlib>
#include <memory>
#include <string>

#include "frame/AssetCache.h"
#include "frame/Game.h"
#include "fuzz/CubeModel.h"
#include "fuzz/FuzzInput.h"

namespace fuzzinput {

// Enters the folder of `tag` (see EnterWorkDir), writes the model room of `cubeFrames` frames
// there and makes the game, which reads it into its cache. The file stays in the folder.
inline std::unique_ptr<Game> MakeGameWithCube(const std::string& tag, int cubeFrames) {
    EnterWorkDir(tag);
    setenv("ZEL_NO_DIALOGS", "1", 1);
    WriteCubeModel(cubeFrames);
    auto game = std::make_unique<Game>();
    Check(game->Assets().LoadRoomFile("cube.zel") != nullptr);
    return game;
}

}  // namespace fuzzinput
