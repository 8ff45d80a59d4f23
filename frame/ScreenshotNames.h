#pragma once
// The file names of a run's screenshots: "ZelScr1.tga", "ZelScr2.tga" and so on, counted from
// one in each run. Used on the game thread only.
#include <string>

class ScreenshotNames {
public:
    // The name of the next screenshot; advances the count.
    std::string Next() { return "ZelScr" + std::to_string(++count_) + ".tga"; }

private:
    int count_ = 0;
};
