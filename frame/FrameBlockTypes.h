#pragma once
// The block types of the frame layer: the recorded commands.

// Registers them and those of every layer below: the whole game program's block types.
// Repeated calls change nothing.
void RegisterFrameBlockTypes();
