#pragma once
// The settings of a run, read once from "Preferences.ini".
//
// Each key has two defaults: the value used when the key is absent from the file, and the value
// used when the file is missing (or reading stopped on an error). Flags and doubles are indexed
// as the rest of the game names them (kPref... below). The few values that keys change while
// the game runs (TimeScale, Display2D, ShowNodes) are atomic, so every value is.
#include <array>
#include <atomic>
#include <cstdint>
#include <istream>
#include <string>

#include "render/NavParameters.h"

class fwini;

// Indices of the flag preferences.
enum PrefFlag : int {
    kPrefMipMap = 1,
    kPrefLinear = 2,
    kPrefShadows = 3,
    kPref24bpp = 4,
    kPref32bz = 5,
    kPrefShadowMaps = 6,
    kPrefShowNodes = 7,
    kPrefCreateNodes = 8,
    kPrefCulling = 9,
    kPrefBounding = 10,
    kPrefClipping = 11,
    kPrefZBuffer = 12,
    kPrefOverlap = 13,
    kPrefClipFlip = 14,
    kPrefNoLights = 15,
    kPrefSkipNoTexture = 16,
    kPrefSoftwareXForm = 17,
    kPrefShowFloors = 18,
    kPrefBBoxCull = 19,
    kPrefCreateTopLinks = 20,
    kPrefHexNodeGrid = 21,
    kPrefAdjPortalNodes = 22,
    kPrefEnable = 23,
    kPrefCollision = 24,
    kPrefUseWaveOut = 25,
    kPrefTalking = 26,
    kPrefLightmaps = 27,
    kPrefDisplay2D = 28,
    kPrefDisplayTalk = 29,
    kPrefEdgeNodes = 30,
    kPrefNoDamage = 31,
    kPrefForce640 = 32,
    kPrefViewAlways = 33,
    kPrefSampledSpeech = 34,
    kPrefMouseLook = 35,
    kPrefMouseClip = 36,
    kPrefFog = 37,
};
inline constexpr int kPrefFlagCount = 37;

// Indices of the integer preferences.
enum PrefInt : int {
    kPrefRoomDepth = 0,
    kPrefBBoxCutoff = 1,
    kPrefCDTrack = 2,
    kPrefMaxSounds = 3,
    kPrefTalkSpeed = 4,
    kPrefMessageTime = 5,
};
inline constexpr int kPrefIntCount = 6;

// Indices of the double preferences.
enum PrefDouble : int {
    kPrefAspect = 1,
    kPrefFloorAngle = 2,
    kPrefNodeSpacing = 3,
    kPrefGravity = 4,
    kPrefTimeScale = 5,
    kPrefNear = 6,
    kPrefFar = 7,
    kPrefFocal = 8,
    kPrefMouseSpeed = 9,
    kPrefDrag = 10,
    kPrefFogClose = 11,
    kPrefFogFar = 12,
    kPrefLowMoraleMul = 13,
    kPrefHighMoraleMul = 14,
};
inline constexpr int kPrefDoubleCount = 14;

// The deepest RoomDepth a file can set: every frame of a level draws in time up to it.
inline constexpr int32_t kMaxRoomDepth = 8;

class Preferences {
public:
    // The values of a missing file.
    Preferences() { SetMissingFileDefaults(); }
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // Every value to the "file missing" column.
    void SetMissingFileDefaults();

    // Reads "Preferences.ini" from the working directory (or the given name). A file that
    // cannot be opened leaves the "file missing" values; returns whether every key was read.
    bool Load(const std::string& fileName = "Preferences.ini");
    // Reads every key, in the order of the table, with the "key absent" defaults.
    void Read(const fwini& ini);

    bool Flag(int index) const;
    void SetFlag(int index, bool value);
    int32_t Int(int index) const;
    double Double(int index) const;
    void SetDouble(int index, double value);
    // The nav parameters of the last complete read; those of 30 degrees and spacing 50 before.
    const NavParameters& Nav() const { return nav_; }

    // Strings: written during construction (and SpeechGrammar by the game thread, which
    // completes it with the working directory before any other thread reads it).
    std::string dll = "Tacmind.dll";
    std::string speechGrammar;
    std::string loadingHud;
    std::string statsHud;
    std::string briefingHud;
    std::string startGameHud;
    std::string gameListHud;

private:
    std::array<std::atomic<bool>, kPrefFlagCount + 1> flags_{};
    std::array<std::atomic<int32_t>, kPrefIntCount> ints_{};
    std::array<std::atomic<double>, kPrefDoubleCount + 1> doubles_{};
    NavParameters nav_;  // written only by Read, before the threads that read it start
};
