/*
 * Holds the launcher's fixed data as code and hands it out by number. The mission, weapon and
 * walker tables are built once and returned by reference, while the button menus are built anew
 * for each caller. A position in a list is the number that the mouse handling and the drawing use,
 * so a row that is moved changes its meaning there. The empty first entry keeps those numbers
 * starting at 1.
 */
#include "launcher/core/LauncherTables.h"

namespace LauncherTables {

namespace {

// The three training missions share their captions and pictures; only the name, level base,
// briefing file and outside room differ, so a change to the shared texts here reaches all three.
TKqZelMission Training(const char* name, const char* base, const char* briefing,
                       const char* outside) {
    return {name,
            base,
            briefing,
            "Training Ground Layout",
            "Floating Waypoint",
            "Drill Instructor",
            "trainingA.bmp",
            "trainingB.bmp",
            "trainingC.bmp",
            outside};
}

// The place in this list is the mission number, not the number in the name: "Level1" is entry 4,
// after the three training missions, and "Level5" is entry 7. A mission added here also needs
// MissionCount raised, as the mission list is drawn with that count.
std::vector<TKqZelMission> MakeMissions() {
    return {
        {},
        Training("Training Level 1", "TR1", "TR1.txt", "VXA toutside.ZEL"),
        Training("Training Level 2", "TR2", "TR2.txt", "training-out.ZEL"),
        Training("Training Level 3", "TR6", "TR3.txt", "VXA toutside.ZEL"),
        {"Level1: Demolition mission", "L1", "mission1.txt", "1st Objective - Main Power Core",
         "2nd Objective - Computer Screens", "Complex Layout", "mission1A.bmp", "mission1B.bmp",
         "mission1C.bmp", "Com-outside.zel"},
        {"Level2: Hostage Resque", "L2", "mission2.txt", "Civilian Hostages", "Storage Sheds",
         "Complex Layout", "mission3A.bmp", "mission3B.bmp", "mission3C.bmp", "A-outside.ZEL"},
        {"Level3: Capture Enemy Outpost", "L3", "mission3.txt", "Lunar Excavation Complex",
         "Command Tower", "Belly Ramp Entrance", "mission2A.bmp", "mission2B.bmp", "mission2C.bmp",
         "bwe-outside.ZEL"},
        {"Level5: Seek and Destroy", "L5", "mission5.txt", "1st Objective - Main Generators",
         "2nd Objective - Algae Incubators", "Tertiary Targets - All Computers", "mission5A.bmp",
         "mission5B.bmp", "mission5C.bmp", "fpp-outside.ZEL"},
        {"Level6: Shuttle Crash Site", "L6", "mission6.txt", "Shuttle Crash Site", "Shuttle Inside",
         "Pilot", "mission6A.bmp", "mission6B.bmp", "mission6C.bmp", "CS-outside.zel"},
        {"Level7: UN Training Complex", "L7", "mission7.txt", "UN Complex", "Complex CPU core",
         "Information", "mission7A.bmp", "mission7c.bmp", "mission7b.bmp",
         "UNTraining-outside.ZEL"},
        {"Level8: UN Medical Center", "L8", "mission8.txt", "UN Medical Center", "Injured Soldiers",
         "Medical Equipment", "mission8A.bmp", "mission8b.bmp", "mission8d.bmp", "MS-Outside.zel"},
        {"Vietnam", "Vietnam", "mission10.txt", "Vietnam", "Palms", "G.I.", "mission10a.bmp",
         "mission10b.bmp", "mission10c.bmp", "Vietnam-Outside.ZEL"},
        {"FPP-main1.zel", "FPP_main", "mission9.txt", "Computers", "Machine", "Lower level",
         "mission9a.bmp", "mission9b.bmp", "mission9c.bmp", "fpp-main1.zel"},
    };
}

// The half height of 20 and font size of 16 are the same for all buttons. As y is the centre line,
// a button at y 440 reaches from 420 to 460.
TKqZelButton Button(int x, int y, int width, const char* caption) {
    return {x, y, width, 20, 16, caption};
}

}  // namespace

const std::vector<TKqZelMission>& MissionTable() {
    // Built at the first call and kept until the program ends, so references into the table stay
    // valid.
    static const std::vector<TKqZelMission> table = MakeMissions();
    return table;
}

const std::vector<TKqZelWeapon>& WeaponTable() {
    // The third value is Shoots: entries 8 and 9 are the two that do not shoot.
    static const std::vector<TKqZelWeapon> table = {
        {},
        {"UN Rifle", "weap1.bmp", true, "UNRifle.rof"},
        {"VXA N-17", "weap2.bmp", true, "VXAN17.rof"},
        {"Sniper Rifle", "weap3.bmp", true, "Sniper.rof"},
        {"UN Saw", "weap4.bmp", true, "UNSaw.rof"},
        {"VXA Saw", "weap5.bmp", true, "VXASaw.rof"},
        {"VXA Cannon", "weap6.bmp", true, "VXACannon.rof"},
        {"Mortar", "weap7.bmp", true, "Mortar.rof"},
        {"Hand Pad", "weap8.bmp", false, "HandPad.rof"},
        {"Disrupter", "weap9.bmp", false, "Disrupter.rof"},
    };
    return table;
}

const std::array<std::string, WalkerModelCount + 1>& WalkerModels() {
    // The array has WalkerModelCount + 1 = 23 places. One name too many does not compile, but one
    // too few leaves an empty name at the end without any message.
    static const std::array<std::string, WalkerModelCount + 1> table = {
        "",
        "VXAGunnerCollection.ZEL",
        "VXAGunnerPCollection.ZEL",
        "VXAncoCollection.ZEL",
        "VXANCOKneel.zel",
        "VXAncoPCollection.ZEL",
        "VXANCOStand.ZEL",
        "VXANCOWalk.zel",
        "VXARifleCollection.ZEL",
        "VXARifleCollection2.ZEL",
        "VXARifleKneel.ZEL",
        "VXARiflePCollection.ZEL",
        "VXARifleProne.zel",
        "VXARifleStand.zel",
        "VXATechCollection.ZEL",
        "VXATechKneel.ZEL",
        "VXATechPCollection.ZEL",
        "VXATechRun.ZEL",
        "VXATechStand.ZEL",
        "UNRifleCollection.ZEL",
        "CivutilCollection.ZEL",
        "CivCollection.ZEL",
        "9thrflmn.zel",
    };
    return table;
}

// The order of the push_back calls gives each button the number that MouseDown and MouseUp test:
// on the briefing 1 is RETURN, 2 RUN, 3 and 4 the scroll buttons and 5 WEAPONS. A level other than
// 1 or 2 gives a menu with count 0.
TKqZelMenu BuildMenu(int menuLevel) {
    TKqZelMenu menu;
    menu.buttons.emplace_back();
    if (menuLevel == 1) {
        menu.buttons.push_back(Button(275, 440, 100, "EXIT"));
    } else if (menuLevel == 2) {
        menu.buttons.push_back(Button(385, 440, 120, "RETURN"));
        menu.buttons.push_back(Button(515, 440, 80, "RUN"));
        // Buttons 3 and 4 have no caption because DrawBriefingArrows puts arrows on them, at their
        // middles: 50 + 50 / 2 = 75 and 110 + 50 / 2 = 135. Moving a button means moving its arrow
        // too.
        menu.buttons.push_back(Button(50, 440, 50, ""));
        menu.buttons.push_back(Button(110, 440, 50, ""));
        menu.buttons.push_back(Button(170, 440, 140, "WEAPONS"));
    }
    // Entry 0 is not counted: the briefing has six entries and a count of 5, so loops run from 1
    // to count inclusive.
    menu.count = static_cast<int>(menu.buttons.size()) - 1;
    return menu;
}

// The numbers do not follow the screen from left to right: SKIP, number 3, stands at x 195 between
// CANCEL at 40 and ACCEPT at 350.
TKqZelMenu WeaponButtons() {
    TKqZelMenu menu;
    menu.buttons = {{},
                    Button(40, 340, 150, "CANCEL"),
                    Button(350, 340, 150, "ACCEPT"),
                    Button(195, 340, 150, "SKIP")};
    menu.count = 3;
    return menu;
}

}  // namespace LauncherTables
