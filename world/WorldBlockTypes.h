#pragma once
// The block types of the world layer: meshes, lights, textures, images, bones and animation,
// doors, portals, anchors, cameras, room files and the nodes of nav files.

// Registers them and those of the layers below; repeated calls change nothing.
void RegisterWorldBlockTypes();
