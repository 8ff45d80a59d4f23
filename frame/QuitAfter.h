#pragma once
// The test seams that make the game close itself: ZEL_QUIT_AFTER_MS and ZEL_QUIT_AFTER_FRAMES.

// The value of the environment variable `name` as a count from 0 to 2^31 - 1; -1 when it is not
// set, empty or not such a count.
int QuitAfterFromEnv(const char* name);
