/*
 * Writes HUD screens as ini text on a 640 by 480 grid, with Y growing upwards. Each screen has a
 * root section of type List whose numbered entries name the other sections, so the count in Num,
 * the numbers and the section names must agree. Write finds the level names once, sorts them, and
 * uses the same list for the loading screens and the menu.
 */
#include "tools/contentbuilder/HudWriter.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "tools/contentbuilder/RunFolder.h"

namespace fs = std::filesystem;

namespace {

// Line k (1 to 4) of the message lines, from the top of the window down.
void MessageLine(std::ostringstream& text, int k) {
    text << "\n[Message" << k << "]\nType=Text\nX1=8\nY1=" << 476 - 18 * k
         << "\nWidth=624\nHeight=18\nFontSize=16\nTextFunc=sMessage" << k << "\nColorFunc=cMessage"
         << k << "\nRed=0.9\nGreen=0.95\nBlue=0.9\n";
}

}  // namespace

std::string HudWriter::LevelScreen(const std::string& level) {
    std::ostringstream text;
    // Num=7 counts the three fixed entries and the four message lines; adding a line means
    // changing it, the list and the loop below.
    text << "[Info]\nScaleX=640\nScaleY=480\n\n"
         << "[" << level << "]\nType=List\nNum=7\n1=Back\n2=Title\n3=Note\n"
         << "4=Message1\n5=Message2\n6=Message3\n7=Message4\n\n"
         << "[Back]\nType=Polygon\nNum=4\nX1=0\nY1=0\nX2=640\nY2=0\nX3=640\nY3=480\nX4=0\nY4=480\n"
         << "Red=0.04\nGreen=0.06\nBlue=0.09\n\n"
         << "[Title]\nType=Text\nX1=0\nY1=250\nWidth=640\nHeight=40\nFontSize=32\n"
         << "CenterJustify=1\nText=" << level << "\n\n"
         << "[Note]\nType=Text\nX1=0\nY1=200\nWidth=640\nHeight=24\nFontSize=20\n"
         << "CenterJustify=1\nText=Loading...\n";
    for (int k = 1; k <= 4; ++k)
        MessageLine(text, k);
    return text.str();
}

std::string HudWriter::LevelMenu(const std::vector<std::string>& levels) {
    std::ostringstream text;
    const std::size_t count = levels.size();
    // Four fixed entries and three for each level: two levels give Num=10.
    text << "[Info]\nScaleX=640\nScaleY=480\n\n[LevelMenu]\nType=List\nNum=" << 3 * count + 4
         << "\n1=Back\n2=Title\n3=Leave\n4=LeaveButton\n";
    for (std::size_t i = 0; i < count; ++i) {
        // Numbers go on after the four fixed entries: level 0 takes 5 to 7, level 1 takes 8 to 10.
        const std::size_t n = 5 + 3 * i;
        text << n << "=Box" << i + 1 << "\n"
             << n + 1 << "=Name" << i + 1 << "\n"
             << n + 2 << "=Choose" << i + 1 << "\n";
    }
    text << "\n[Back]\nType=Polygon\nNum=4\nX1=0\nY1=0\nX2=640\nY2=0\nX3=640\nY3=480\nX4=0\n"
         << "Y4=480\nRed=0.04\nGreen=0.06\nBlue=0.09\n\n"
         << "[Title]\nType=Text\nX1=0\nY1=430\nWidth=640\nHeight=36\nFontSize=28\n"
         << "CenterJustify=1\nText=Choose a level\n\n"
         << "[Leave]\nType=Text\nX1=240\nY1=20\nWidth=160\nHeight=24\nFontSize=20\n"
         << "CenterJustify=1\nText=Leave the menu\n\n"
         << "[LeaveButton]\nType=Button\nX1=240\nY1=16\nX2=400\nY2=46\nButtonFunc=bQuitMenu\n";
    for (std::size_t i = 0; i < count; ++i) {
        // Two columns of boxes from the top down.
        const int x = i % 2 == 0 ? 80 : 340;
        // Levels 0 and 1 share the row at 380, 2 and 3 the row at 332. Seven rows, 14 levels, stay
        // above the Leave button, whose top is at 46: the seventh row is at 92, an eighth would be
        // at 44. The cast keeps the sum signed.
        const int y = 380 - static_cast<int>(i / 2) * 48;
        // The box and its button use the same corners, so the whole box can be clicked; change
        // both together.
        text << "\n[Box" << i + 1 << "]\nType=Polygon\nNum=4\nX1=" << x << "\nY1=" << y
             << "\nX2=" << x + 220 << "\nY2=" << y << "\nX3=" << x + 220 << "\nY3=" << y + 36
             << "\nX4=" << x << "\nY4=" << y + 36 << "\nRed=0.15\nGreen=0.3\nBlue=0.2\n"
             << "\n[Name" << i + 1 << "]\nType=Text\nX1=" << x << "\nY1=" << y + 8
             << "\nWidth=220\nHeight=24\nFontSize=20\nCenterJustify=1\nText=" << levels[i]
             << "\n\n[Choose" << i + 1 << "]\nType=Button\nX1=" << x << "\nY1=" << y
             << "\nX2=" << x + 220 << "\nY2=" << y + 36
             << "\nButtonFunc=bChooseLevel\nString=" << levels[i] << ".lev\n";
    }
    return text.str();
}

void HudWriter::Write(const fs::path& data, RunFolder& out) {
    std::vector<std::string> levels;
    const fs::path folder = data / "levels";
    // Without a levels folder the list stays empty, and the menu is still written with just its
    // Leave button.
    if (fs::is_directory(folder)) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.is_regular_file() && entry.path().extension() == ".level")
                levels.push_back(entry.path().stem().string());
        }
    }
    // Directory order is unspecified; sorting fixes the order of the boxes in the menu.
    std::sort(levels.begin(), levels.end());
    for (const std::string& level : levels)
        out.WriteFile(level + ".hud", LevelScreen(level), "the level screens");
    out.WriteFile("LevelMenu.hud", LevelMenu(levels), "the level menu");
}
