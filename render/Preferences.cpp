/*
 * Fills the settings from an ini file and hands them out by index. Construction sets the values
 * for a missing file; Load opens and parses the file and passes it to Read, which walks three key
 * tables, limits some of the numbers and finally derives the nav parameters from the results.
 * Values live in arrays of atomics, so single settings can be read while another thread changes
 * them, but the strings and nav parameters have no such protection and must be in place before
 * other threads use them.
 */
#include "render/Preferences.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/InputFile.h"
#include "core/fwini.h"
#include "render/PreferenceBounds.h"

namespace {

// Ties a key in the file to its slot in flags_. fileDefault applies when a file was read but lacks
// the key; SetMissingFileDefaults holds the other set. Shadows, for example, is off when its key
// is absent, yet on when there is no file.
struct FlagKey {
    const char* section;
    const char* key;
    int index;
    bool fileDefault;
};

// As FlagKey, for slots of ints_, which count from 0.
struct IntKey {
    const char* section;
    const char* key;
    int index;
    int32_t fileDefault;
};

// As FlagKey, for slots of doubles_, which count from 1.
struct DoubleKey {
    const char* section;
    const char* key;
    int index;
    double fileDefault;
};

// Flags in the order they are read.
constexpr FlagKey kFlagKeys[] = {
    {"Graphics", "MipMap", kPrefMipMap, false},
    {"Graphics", "Linear", kPrefLinear, false},
    {"Graphics", "Shadows", kPrefShadows, false},
    {"Graphics", "24bpp", kPref24bpp, false},
    {"Graphics", "32bz", kPref32bz, false},
    {"Graphics", "ShadowMaps", kPrefShadowMaps, false},
    {"Graphics", "Lightmaps", kPrefLightmaps, false},
    {"Graphics", "ShowNodes", kPrefShowNodes, false},
    {"Graphics", "CreateNodes", kPrefCreateNodes, false},
    {"Graphics", "NoLights", kPrefNoLights, false},
    {"Portals", "Culling", kPrefCulling, true},
    {"Portals", "Bounding", kPrefBounding, false},
    {"Portals", "Clipping", kPrefClipping, false},
    {"Portals", "ZBuffer", kPrefZBuffer, false},
    {"Portals", "Overlap", kPrefOverlap, false},
    {"Portals", "ClipFlip", kPrefClipFlip, false},
    {"Graphics", "SkipNoTexture", kPrefSkipNoTexture, false},
    {"Graphics", "SoftwareXForm", kPrefSoftwareXForm, false},
    {"Graphics", "ShowFloors", kPrefShowFloors, false},
    {"Graphics", "BBoxCull", kPrefBBoxCull, false},
    {"Graphics", "CreateTopLinks", kPrefCreateTopLinks, false},
    {"Nodes", "HexNodeGrid", kPrefHexNodeGrid, false},
    {"Nodes", "AdjPortalNodes", kPrefAdjPortalNodes, false},
    {"Sounds", "Enable", kPrefEnable, false},
    {"Physics", "Collision", kPrefCollision, false},
    {"Sounds", "UseWaveOut", kPrefUseWaveOut, false},
    {"Sounds", "Talking", kPrefTalking, false},
    {"Graphics", "Display2D", kPrefDisplay2D, true},
    {"Graphics", "DisplayTalk", kPrefDisplayTalk, true},
    {"Nodes", "EdgeNodes", kPrefEdgeNodes, false},
    {"Physics", "NoDamage", kPrefNoDamage, false},
    {"Graphics", "Force640", kPrefForce640, true},
    {"Misc", "ViewAlways", kPrefViewAlways, true},
    {"Sounds", "SampledSpeech", kPrefSampledSpeech, false},
    {"Mouse", "MouseLook", kPrefMouseLook, false},
    {"Mouse", "MouseClip", kPrefMouseClip, true},
    {"Graphics", "Fog", kPrefFog, false},
};

// A row's place does not matter for storage, as the index column picks the slot. A new integer
// needs a row here, or Read leaves its slot at the earlier value.
constexpr IntKey kIntKeys[] = {
    {"Portals", "RoomDepth", kPrefRoomDepth, 1},
    {"Graphics", "BBoxCutoff", kPrefBBoxCutoff, 8},
    {"Sounds", "CDTrack", kPrefCDTrack, 0},
    {"Sounds", "MaxSounds", kPrefMaxSounds, 16},
    {"Sounds", "TalkSpeed", kPrefTalkSpeed, 100},
    {"Graphics", "MessageTime", kPrefMessageTime, 10000},
};

// Rows are not in index order: Drag, slot 10, is read before Near, slot 6. FloorAngle is in
// degrees.
constexpr DoubleKey kDoubleKeys[] = {
    {"Graphics", "Aspect", kPrefAspect, 1.0},
    {"Nodes", "FloorAngle", kPrefFloorAngle, 30.0},
    {"Nodes", "NodeSpacing", kPrefNodeSpacing, 50.0},
    {"Physics", "Gravity", kPrefGravity, 0.0},
    {"Physics", "TimeScale", kPrefTimeScale, 1.0},
    {"Physics", "Drag", kPrefDrag, 0.004},
    {"Graphics", "Near", kPrefNear, 1.5},
    {"Graphics", "Far", kPrefFar, 40000.0},
    {"Graphics", "Focal", kPrefFocal, 26.25},
    {"Mouse", "MouseSpeed", kPrefMouseSpeed, 1.0},
    {"Graphics", "FogClose", kPrefFogClose, 2.0},
    {"Graphics", "FogFar", kPrefFogFar, 1000.0},
    {"Misc", "LowMoraleMul", kPrefLowMoraleMul, 0.2},
    {"Misc", "HighMoraleMul", kPrefHighMoraleMul, 3.0},
};

// The value within low to high; a value that is no number is low.
double Bounded(double value, double low, double high) {
    // Written as a negation because every comparison with a NaN is false: a plain value < low
    // would let it through, and the test against high would too.
    if (!(value >= low))
        return low;
    return value > high ? high : value;
}

// Slot 0 exists in the array but belongs to no flag, so the count itself is a valid index and 0 is
// not.
bool ValidFlag(int index) {
    return index >= 1 && index <= kPrefFlagCount;
}
bool ValidDouble(int index) {
    return index >= 1 && index <= kPrefDoubleCount;
}

}  // namespace

// Clears every slot and then sets the few that differ from zero. The strings are left as they are.
void Preferences::SetMissingFileDefaults() {
    for (auto& flag : flags_)
        flag = false;
    for (auto& value : ints_)
        value = 0;
    for (auto& value : doubles_)
        value = 0.0;
    flags_[kPrefShadows] = true;
    flags_[kPrefCulling] = true;
    flags_[kPrefViewAlways] = true;
    ints_[kPrefRoomDepth] = 1;
    ints_[kPrefBBoxCutoff] = 8;
    doubles_[kPrefAspect] = 1.0;
    // Not computed from doubles_, where FloorAngle and NodeSpacing are now 0; the struct's own
    // initialisers supply 30 degrees and a spacing of 50.
    nav_ = NavParameters{};
}

// Turns any standard exception from opening, parsing or reading into false. It does not reset
// first: after an earlier successful Load, a failing one leaves the earlier values wherever it did
// not get to, so call SetMissingFileDefaults before it if those are unwanted.
bool Preferences::Load(const std::string& fileName) {
    try {
        InputFile file(fileName, std::ios_base::binary, InputFile::kMaxTextBytes);
        fwini ini(file);
        Read(ini);
        return true;
    } catch (const std::exception&) {
        // A missing file, or one that cannot be read, leaves the keys not yet read at their
        // "file missing" values.
        return false;
    }
}

// Stores each value as soon as it is read, so an exception midway keeps what came before it. The
// limits and the nav parameters come after the loops because they work on the stored values.
void Preferences::Read(const fwini& ini) {
    ini.GetString("AI", "DLL", dll, "Tacmind.dll");
    ini.GetString("AI", "SpeechGrammar", speechGrammar, "");
    ini.GetString("Misc", "LoadingHUD", loadingHud, "");
    ini.GetString("Misc", "StatsHUD", statsHud, "");
    ini.GetString("Misc", "BriefingHUD", briefingHud, "");
    ini.GetString("Misc", "StartGameHUD", startGameHud, "");
    ini.GetString("Misc", "GameListHUD", gameListHud, "");
    for (const FlagKey& k : kFlagKeys) {
        flags_[k.index] = ini.GetBool(k.section, k.key, k.fileDefault);
    }
    for (const IntKey& k : kIntKeys) {
        ints_[k.index] = ini.GetInt(k.section, k.key, k.fileDefault);
    }
    // Rooms seen through portals multiply with every level: deeper than this a frame of a
    // level with many portals no longer draws in time.
    ints_[kPrefRoomDepth] = std::clamp(ints_[kPrefRoomDepth].load(), 0, kMaxRoomDepth);
    for (const DoubleKey& k : kDoubleKeys) {
        // Read at double precision, so that "1.1" is the double 1.1.
        doubles_[k.index] = ini.GetDouble(k.section, k.key, k.fileDefault);
    }
    // load() gives clamp a plain int32_t, as its arguments must share one type. A file's 1000
    // becomes 256 and -5 becomes 0.
    ints_[kPrefMaxSounds] = std::clamp(ints_[kPrefMaxSounds].load(), 0, kMaxSoundChannels);
    // Bounded is used here instead of clamp because a double may be a NaN, which it turns into 0.
    doubles_[kPrefTimeScale] = Bounded(doubles_[kPrefTimeScale], 0.0, kMaxTimeScale);
    doubles_[kPrefLowMoraleMul] = Bounded(doubles_[kPrefLowMoraleMul], 0.0, kMaxMoraleMul);
    doubles_[kPrefHighMoraleMul] = Bounded(doubles_[kPrefHighMoraleMul], 0.0, kMaxMoraleMul);

    // Degrees to radians in single precision: 30 gives about 0.5236, whose cosine 0.866 and sine
    // 0.5 are the defaults in NavParameters.
    const float radians =
        static_cast<float>(Double(kPrefFloorAngle)) * 3.1415927f * (1.0f / 180.0f);
    // Done last, so a read that throws leaves the previous nav parameters whole. They are a
    // snapshot: a later SetDouble or SetFlag on FloorAngle, NodeSpacing or HexNodeGrid does not
    // change them.
    nav_.floorCos = std::cos(radians);
    nav_.floorSin = std::sin(radians);
    nav_.spacing = static_cast<float>(Double(kPrefNodeSpacing));
    nav_.hexGrid = Flag(kPrefHexNodeGrid);
}

bool Preferences::Flag(int index) const {
    // The index is tested first, so an invalid one gives false without touching the array.
    return ValidFlag(index) && flags_[index];
}

// An index outside 1 to 37 is ignored.
void Preferences::SetFlag(int index, bool value) {
    if (ValidFlag(index))
        flags_[index] = value;
}

int32_t Preferences::Int(int index) const {
    // Integers use slot 0, so the range is 0 to 5 here; any other index gives 0. There is no
    // setter for them.
    return index >= 0 && index < kPrefIntCount ? ints_[index].load() : 0;
}

double Preferences::Double(int index) const {
    return ValidDouble(index) ? doubles_[index].load() : 0.0;
}

// An invalid index is ignored. TimeScale alone is limited here; other doubles are stored as given.
void Preferences::SetDouble(int index, double value) {
    if (!ValidDouble(index))
        return;
    // The game clock never runs backwards, nor faster than its integers allow.
    if (index == kPrefTimeScale)
        value = Bounded(value, 0.0, kMaxTimeScale);
    doubles_[index] = value;
}
