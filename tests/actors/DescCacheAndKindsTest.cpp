// The description cache and the keys of each description kind, read from small ini texts.
#include <gtest/gtest.h>

#include <string>

#include "actors/DestroyableDesc.h"
#include "actors/DoorDesc.h"
#include "actors/ImpactDesc.h"
#include "actors/LaserDesc.h"
#include "actors/TroopDesc.h"
#include "actors/WeaponDesc.h"
#include "core/ZelError.h"
#include "tests/actors/DescFixture.h"
#include "tests/support/RecordingRenderer.h"

namespace {

// Compares the components one by one within gtest's float tolerance of 4 ULPs, so decimal literals
// such as 0.2f match computed values. A mismatch is non-fatal and is reported at the lines in
// here, not at the caller, so loops over cases rely on SCOPED_TRACE to tell which case failed.
void ExpectVertex(const Vertex3& actual, const Vertex3& expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

// Keeps what the weapon view and the default bolt hand to the renderer.
class ViewRenderer : public RecordingRenderer {
public:
    // The overrides store the value in their own fields and do not call the base class. Just the
    // latest value survives, so a test reads the fields after the one call it is interested in.
    void SetFocal(float value) override { focal = value; }
    void SetNearFar(float n, float f) override {
        nearDistance = n;
        farDistance = f;
    }
    void SetColor(const Vertex3& rgb) override { colour = rgb; }

    float focal = 0, nearDistance = 0, farDistance = 0;
    Vertex3 colour;
};

using DescCache = DescFixture;

// The cache key is the name exactly as the caller passed it, while the file name is derived from
// it by upper-casing and adding the extension. Two spellings therefore give two separate objects
// built from one file, and code that compares description pointers must use one spelling
// throughout.
TEST_F(DescCache, OneDescriptionPerExactNameFromTheUpperCaseFile) {
    roomfix::WriteTextFile("laser.rof", "[Info]\nType=Laser\n");
    ObjDesc* lower = game_->Assets().GetDescription("laser");
    ObjDesc* upper = game_->Assets().GetDescription("LASER");
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    EXPECT_NE(lower, upper) << "both read LASER.ROF but are cached under their own names";
    EXPECT_EQ(game_->Assets().GetDescription("laser"), lower);
    EXPECT_EQ(game_->Assets().FindDescription("laser"), lower);
    // A third spelling of the same file has not been requested yet, so the lookup finds no entry
    // even though a load under that name would succeed.
    EXPECT_EQ(game_->Assets().FindDescription("Laser"), nullptr) << "the cache never reads a file";
    EXPECT_EQ(lower->GetType(), kDescLaser);
}

TEST_F(DescCache, UnknownTypesGiveNullAndAreReadAgainLater) {
    // The three ways to have no usable type: right word in the wrong case (the match is
    // case-sensitive), no Type key at all, and a word that is not a known kind. Each gives null
    // rather than an exception.
    for (const char* text : {"[Info]\nType=troop\n", "[Info]\nWidth=3\n", "[Info]\nType=Car\n"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Load("thing.rof", text), nullptr);
        EXPECT_EQ(game_->Assets().FindDescription("thing.rof"), nullptr);
    }
    // Reuses the name that has just failed three times. Had the null result been cached, the
    // corrected text would not be read and this would still be null.
    ObjDesc* troop = Load("thing.rof", "[Info]\nType=Troop\n");
    ASSERT_NE(troop, nullptr);
    EXPECT_EQ(troop->GetType(), kDescTroop);
}

TEST_F(DescCache, AMissingFileNamesTheFileItLookedFor) {
    try {
        // The name exercises both parts of the file name rule: the extension given is replaced,
        // and the directory is upper-cased along with the base name, so sub/nowhere.txt becomes
        // SUB/NOWHERE.ROF.
        game_->Assets().GetDescription("sub/nowhere.txt");
        FAIL() << "a missing description file is an error";
    } catch (const ZelError& error) {
        EXPECT_STREQ(error.what(), "Can't open file for input: SUB/NOWHERE.ROF");
    }
    // The exception leaves no half-made entry behind under the requested name.
    EXPECT_EQ(game_->Assets().FindDescription("sub/nowhere.txt"), nullptr);
}

using DescKinds = DescFixture;

TEST_F(DescKinds, MissingKeysGiveTheirDefaults) {
    // The text holds nothing but the type, so every value checked below comes from the
    // description's defaults, not from the file.
    const auto& laser = LoadAs<LaserDesc>("l.rof", "[Info]\nType=Laser\n");
    EXPECT_EQ(laser.GetBounceCount(), 0);
    EXPECT_EQ(laser.GetDamage(), 10);
    EXPECT_FLOAT_EQ(laser.GetSpeed(), 0.5f);
    EXPECT_EQ(laser.GetLifeTime(), 10000);
    EXPECT_FALSE(laser.ImpactOnTimeout());
    EXPECT_TRUE(laser.HasImpact());
    EXPECT_EQ(laser.GetImpactFile(), "LaserImpact.rof");
    EXPECT_FLOAT_EQ(laser.GetTimeScale(), 1.0f);
    ExpectVertex(laser.GetColour(), {1, 1, 1});
    EXPECT_EQ(laser.GetDrawModel(), nullptr);
    EXPECT_EQ(laser.GetShootSound(), nullptr);
    ExpectVertex(laser.GetEyeOffset(), {0, 0, 5.2f});
    EXPECT_EQ(laser.GetWidth(), 0.0f);

    const auto& impact = LoadAs<ImpactDesc>("i.rof", "[Info]\nType=Impact\n");
    EXPECT_EQ(impact.GetShardCount(), 6);
    ASSERT_EQ(impact.GetShardTypeCount(), 1);
    EXPECT_EQ(impact.GetShardTypeName(0), "Spark.rof");
    EXPECT_EQ(impact.GetDispersion(), 0);
    EXPECT_EQ(impact.GetTypeSelection(), 0);

    const auto& door = LoadAs<DoorDesc>("d.rof", "[Info]\nType=Door\n");
    // The Rest key is multiplied by 1000 when read, so this default equals Rest=0.5.
    EXPECT_EQ(door.GetRestTime(), 500);
    EXPECT_FLOAT_EQ(door.GetRange(), 5.0f);
    EXPECT_EQ(door.GetDoorType(), 1);

    const auto& destroyable = LoadAs<DestroyableDesc>("x.rof", "[Info]\nType=Destroyable\n");
    EXPECT_FLOAT_EQ(destroyable.GetHits(), 20.0f);
    EXPECT_FALSE(destroyable.LeavesCorpse());
    EXPECT_FLOAT_EQ(destroyable.GetWidth(), 2.5f);
    EXPECT_FLOAT_EQ(destroyable.GetHeight(), 6.5f);
    EXPECT_EQ(destroyable.GetBulletFile(), "laser.rof");

    const auto& weapon = LoadAs<WeaponDesc>("w.rof", "[Info]\nType=Weapon\n");
    EXPECT_FLOAT_EQ(weapon.GetFocal(), 200.0f);
    EXPECT_FLOAT_EQ(weapon.GetNear(), 1.0f);
    EXPECT_FLOAT_EQ(weapon.GetFar(), 10.0f);
    EXPECT_EQ(weapon.GetModeCount(), 0);
    EXPECT_EQ(weapon.GetLaunchCount(), 0);
    // Modes are numbered from 1. With no modes even the first number is out of range and gives
    // null, so callers must check the pointer.
    EXPECT_EQ(weapon.GetMode(1), nullptr);

    // The default weapon file does not exist here: the troop is unarmed.
    const auto& troop = LoadAs<TroopDesc>("t.rof", "[Info]\nType=Troop\n");
    EXPECT_FLOAT_EQ(troop.GetWalkSpeed(), 0.012f);
    EXPECT_FLOAT_EQ(troop.GetJogSpeed(), 0.018f);
    EXPECT_FLOAT_EQ(troop.GetRunSpeed(), 0.025f);
    // The file name is kept although the file could not be loaded. A non-empty name is thus no
    // sign that the troop is armed; the description pointer is.
    EXPECT_EQ(troop.GetWeaponFile(), "VXAn17.rof");
    EXPECT_EQ(troop.GetWeaponDesc(), nullptr);
    EXPECT_EQ(troop.GetMainHud(), "Main.rsc");
    EXPECT_EQ(troop.GetAllowedPostures(), 1 | 2 | 4 | 8);
    // Postures are numbered 1 to 4 here, unlike the allowed-postures mask above, which uses the
    // bits 1, 2, 4 and 8. The two must not be mixed up: posture 3 is not a mask value.
    ExpectVertex(troop.GetPostureEyeOffset(1), {0, 0, 5.25f});
    ExpectVertex(troop.GetPostureEyeOffset(2), {0, 0, 3.5f});
    ExpectVertex(troop.GetPostureEyeOffset(3), {0, 0, 1.5f});
    ExpectVertex(troop.GetPostureEyeOffset(4), {0, 0, 5.2f});
    EXPECT_EQ(troop.GetConstantA(), 2.0f);
    EXPECT_EQ(troop.GetConstantB(), 1.5f);
}

TEST_F(DescKinds, WithoutModelsNothingIsDrawnAndTheBoxIsAnError) {
    auto& troop = LoadAs<TroopDesc>("t.rof", "[Info]\nType=Troop\n[Stats]\nNumAnims=0\n");
    auto& destroyable = LoadAs<DestroyableDesc>("x.rof", "[Info]\nType=Destroyable\n");
    // The casts give both list elements the same type, which a braced list in a range-for needs in
    // order to be deduced.
    for (AnimObjDesc* desc :
         {static_cast<AnimObjDesc*>(&troop), static_cast<AnimObjDesc*>(&destroyable)}) {
        EXPECT_EQ(desc->GetRoomCount(), 0);
        EXPECT_EQ(desc->GetAnimCount(), 0);
        EXPECT_EQ(desc->GetAnimLength(0x11000), 0);
        RecordingRenderer renderer;
        // Drawing without a model is a silent no-op, whereas asking for a box throws, since there
        // is no geometry to derive one from.
        desc->DrawAnim(renderer, Matrix(), 0, 0x11000, 0);
        EXPECT_TRUE(renderer.calls.empty());
        try {
            desc->GetAnimBox(0x11000);
            FAIL() << "no model, no box";
        } catch (const ZelError& error) {
            EXPECT_STREQ(error.what(), "No Rooms in AnimObjDesc.");
        }
        EXPECT_THROW(desc->GetModelBounds(), ZelError);
    }
}

TEST_F(DescKinds, OnlyAnExactNoneDisablesTheImpact) {
    // The comparison is case-sensitive, so "none" and "NONE" count as ordinary file names. The
    // stored file name is the raw text even for "None", so callers have to ask HasImpact before
    // using it.
    const struct {
        const char* value;
        bool hasImpact;
    } cases[] = {{"None", false}, {"none", true}, {"NONE", true}, {"Boom.rof", true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Each case needs a fresh file name, because the cache would otherwise hand back the
        // description loaded for the first case.
        const auto& laser = LoadAs<LaserDesc>("l" + std::to_string(++n) + ".rof",
                                              std::string("[Info]\nType=Laser\n[Stats]\nImpact=") +
                                                  c.value + "\nColorR=51\nColorB=0\n");
        EXPECT_EQ(laser.HasImpact(), c.hasImpact);
        EXPECT_EQ(laser.GetImpactFile(), c.value);
        // Colour keys are scaled from 0..255 to 0..1: 51 / 255 = 0.2. Green is absent from the
        // text and falls back to full intensity, while an explicit 0 for blue is kept.
        ExpectVertex(laser.GetColour(), {0.2f, 1.0f, 0.0f});
    }
}

TEST_F(DescKinds, TroopWeaponIsKeptOnlyWhenItIsAWeapon) {
    roomfix::WriteTextFile("gun.rof", "[Info]\nType=Weapon\n");
    roomfix::WriteTextFile("bolt.rof", "[Info]\nType=Laser\n");
    // The three cases are a real weapon, a file that loads but is of another kind, and a file that
    // does not exist. The last two both leave the troop unarmed without an error.
    const struct {
        const char* weapon;
        bool armed;
    } cases[] = {{"gun.rof", true}, {"bolt.rof", false}, {"absent.rof", false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weapon);
        // "no" and "0" both read as false. Standing and prone are not mentioned in the text and so
        // stay allowed, which shows that each key affects its own bit alone.
        const auto& troop = LoadAs<TroopDesc>(
            "t" + std::to_string(++n) + ".rof",
            std::string("[Info]\nType=Troop\nKneel=no\nFly=0\n[Weapons]\n1=") + c.weapon + "\n");
        EXPECT_EQ(troop.GetWeaponDesc() != nullptr, c.armed);
        EXPECT_TRUE(troop.Allows(TroopDesc::kAllowStand));
        EXPECT_FALSE(troop.Allows(TroopDesc::kAllowKneel));
        EXPECT_TRUE(troop.Allows(TroopDesc::kAllowProne));
        EXPECT_FALSE(troop.Allows(TroopDesc::kAllowFly));
    }
    // The first case was saved as t1.rof. Its weapon pointer is the cache's own object, so troops
    // naming the same weapon share one description instead of holding copies.
    EXPECT_EQ(static_cast<TroopDesc*>(game_->Assets().FindDescription("t1.rof"))->GetWeaponDesc(),
              game_->Assets().FindDescription("gun.rof"))
        << "the weapon is the cached one";
}

// An absent weapon file is tolerated, but one that exists and fails while loading is not: its
// exception passes out through the loading of the troop.
TEST_F(DescKinds, ABrokenWeaponFileIsAnErrorOfItsOwn) {
    roomfix::WriteTextFile("gun.rof",
                           "[Info]\nType=Weapon\n[Stats]\nNumRooms=1\n[Room1]\nRoom=gone.zel\n");
    try {
        Load("t.rof", "[Info]\nType=Troop\n[Weapons]\n1=gun.rof\n");
        FAIL() << "the weapon's model is missing";
    } catch (const ZelError& error) {
        // The model's name appears as written in the ini text, without the upper-casing applied to
        // description files.
        EXPECT_STREQ(error.what(), "Can't open file for input: gone.zel");
    }
    // The troop was abandoned midway, so it must not be found in the cache afterwards.
    EXPECT_EQ(game_->Assets().FindDescription("t.rof"), nullptr);
}

TEST_F(DescKinds, WeaponViewModesAndLaunches) {
    auto& focalOnly = LoadAs<WeaponDesc>("f.rof", "[Info]\nType=Weapon\nFocal=30\n");
    EXPECT_FLOAT_EQ(focalOnly.GetFocal(), 30.0f);
    EXPECT_FLOAT_EQ(focalOnly.GetNear(), 1.0f);
    EXPECT_FLOAT_EQ(focalOnly.GetFar(), 30.0f) << "the far distance is read from Focal too";
    ViewRenderer renderer;
    focalOnly.ApplyView(renderer);
    EXPECT_FLOAT_EQ(renderer.focal, 30.0f);
    EXPECT_FLOAT_EQ(renderer.nearDistance, 1.0f);
    EXPECT_FLOAT_EQ(renderer.farDistance, 30.0f);

    // Four launches are declared but just the third has a section, and the first mode leaves out
    // its launch keys, so the text mixes given and default values.
    const auto& weapon = LoadAs<WeaponDesc>(
        "w.rof",
        "[Info]\nType=Weapon\nNear=0.25\nHUD=gun.hud\n"
        "[Stats]\nNumModes=2\nNumLaunchs=4\n"
        "[Mode1]\nHUD=single.hud\n"
        "[Mode2]\nLaunch=3\nNumLaunchs=2\n"
        "[Launch3]\nOffsetRight=0.5\nOffsetDown=-1\nOffsetOut=2\nBullet=heavy.rof\nTime=40\n");
    EXPECT_FLOAT_EQ(weapon.GetNear(), 0.25f);
    EXPECT_EQ(weapon.GetHud(), "gun.hud");
    ASSERT_EQ(weapon.GetModeCount(), 2);
    ASSERT_EQ(weapon.GetLaunchCount(), 4);
    // Without keys a mode fires one launch starting at number 1. The second mode starts at 3 with
    // a count of 2, so it covers launches 3 and 4, the last one declared.
    EXPECT_EQ(weapon.GetMode(1)->firstLaunch, 1);
    EXPECT_EQ(weapon.GetMode(1)->launchCount, 1);
    EXPECT_EQ(weapon.GetMode(1)->hud, "single.hud");
    EXPECT_EQ(weapon.GetMode(2)->firstLaunch, 3);
    EXPECT_EQ(weapon.GetMode(2)->launchCount, 2);
    EXPECT_EQ(weapon.GetMode(3), nullptr);
    const WeaponLaunch* third = weapon.GetLaunch(3);
    ASSERT_NE(third, nullptr);
    ExpectVertex(third->offset, {0.5f, -1.0f, 2.0f});
    EXPECT_EQ(third->bullet, "heavy.rof");
    EXPECT_EQ(third->time, 40);
    // The launch exists because the count says so, even without a section of its own, and takes
    // the default bullet.
    EXPECT_EQ(weapon.GetLaunch(4)->bullet, "laser.rof");
    // Valid launch numbers run from 1 to 4, so both neighbours of the range give null.
    EXPECT_EQ(weapon.GetLaunch(0), nullptr);
    EXPECT_EQ(weapon.GetLaunch(5), nullptr);
}

TEST_F(DescKinds, CountsBeyondReasonAreRefusedAndNegativeOnesAreEmpty) {
    try {
        Load("w.rof", "[Info]\nType=Weapon\n[Stats]\nNumModes=2000000000\n");
        FAIL() << "an absurd count is refused";
    } catch (const ZelError& error) {
        // Checks just that the message names the offending key, leaving the rest of the wording
        // free to change.
        EXPECT_NE(std::string(error.what()).find("NumModes"), std::string::npos) << error.what();
    }
    const auto& impact =
        LoadAs<ImpactDesc>("i.rof", "[Info]\nType=Impact\n[Stats]\nShardTypes=-3\n");
    // A negative count becomes 0, not the default of 1 that a missing key would give.
    EXPECT_EQ(impact.GetShardTypeCount(), 0);
}

TEST_F(DescKinds, DoorAndDestroyableKeys) {
    const auto& door =
        LoadAs<DoorDesc>("d.rof", "[Info]\nType=Door\nRest=1.25\nRange=7.5\nDoorType=2\n");
    // Rest is written in seconds and held in milliseconds: 1.25 * 1000 = 1250.
    EXPECT_EQ(door.GetRestTime(), 1250);
    EXPECT_FLOAT_EQ(door.GetRange(), 7.5f);
    EXPECT_EQ(door.GetDoorType(), 2);
    const auto& crate =
        LoadAs<DestroyableDesc>("c.rof", "[Info]\nType=Destroyable\nHits=3.5\nCorpse=yes\n");
    EXPECT_FLOAT_EQ(crate.GetHits(), 3.5f);
    EXPECT_TRUE(crate.LeavesCorpse());
}

TEST_F(DescKinds, EachKindNamesItsAnimationsByItsOwnRule) {
    auto& troop = LoadAs<TroopDesc>("t.rof", "[Info]\nType=Troop\n");
    auto& weapon = LoadAs<WeaponDesc>("w.rof", "[Info]\nType=Weapon\n");
    auto& door = LoadAs<DoorDesc>("d.rof", "[Info]\nType=Door\n");
    auto& crate = LoadAs<DestroyableDesc>("c.rof", "[Info]\nType=Destroyable\n");
    // A name that the kind cannot interpret gives 0. Doors accept whole words in either case, so
    // "Clo" is refused; destroyables take a plain decimal number. For weapons the digits fill the
    // low byte from its high half: "S12" ends in 0x12, "F2" in 0x20, and "L" in 0x00.
    const struct {
        AnimObjDesc* desc;
        const char* name;
        int code;
    } cases[] = {
        {&troop, "SYXX", 0x15000}, {&troop, "pixx", 0x34000}, {&troop, "12", 0},
        {&weapon, "S12", 0x612},   {&weapon, "L", 0x100},     {&weapon, "F2", 0x420},
        {&door, "Open", 1},        {&door, "Opening", 3},     {&door, "closed", 2},
        {&door, "CLOSING", 4},     {&door, "Clo", 0},         {&crate, "12", 12},
        {&crate, "Open", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.desc->AnimTypeFromName(c.name), c.code);
    }
}

TEST_F(DescKinds, DefaultBoltIsFourTrianglesInItsColourCarriedByThePlacement) {
    auto& laser = LoadAs<LaserDesc>("l.rof", "[Info]\nType=Laser\n[Stats]\nColorG=0\n");
    ViewRenderer renderer;
    // A distinctive value, compared again at the end, to show that drawing leaves the renderer's
    // frame time as it was.
    renderer.SetFrameTime(700);
    Matrix placement;
    placement.SetTranslation(10, 20, 30);
    laser.Draw(renderer, placement, 0);
    // This has to be a fatal assertion, because the call list is indexed from its back below and
    // must not be empty.
    ASSERT_EQ(renderer.Count("DrawTriangle"), 4);
    ExpectVertex(renderer.colour, {1, 0, 1});
    // The tip of the bolt is three units ahead along its own y axis.
    ExpectVertex(renderer.calls.back().corners[0], {10, 23, 30});
    EXPECT_EQ(renderer.GetFrameTime(), 700);
}

}  // namespace
