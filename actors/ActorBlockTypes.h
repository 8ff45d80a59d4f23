#pragma once
// The block types of the actors layer: the recorded events that move characters and objects.

// Registers them and those of the layers below; repeated calls change nothing.
void RegisterActorBlockTypes();
