#pragma once
// The block types of the AI link: the texts its characters speak.

// Registers them and those of the layers below; repeated calls change nothing.
void RegisterLinkBlockTypes();
