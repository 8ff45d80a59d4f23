#pragma once
// The block types of the stream layer: the recorded event list.

// Registers them; repeated calls change nothing.
void RegisterStreamBlockTypes();
