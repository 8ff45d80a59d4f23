/*
 * Writes small HUD files into a scratch folder and loads them through GetScreen, to see which
 * texts give an element tree and which give null. Each test builds its own ScreenFixture, so
 * neither files nor loaded screens carry over from one test to the next. A file has to be written
 * before the GetScreen call that is to find it. The trees are then examined by casting to HudList,
 * HudLines or HudPoints and reading their children, offsets and points.
 */
#include "ui/HudScreenCache.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/ScopedWorkDir.h"
#include "tests/ui/HudTestSupport.h"
#include "ui/HudBindings.h"
#include "ui/HudContext.h"
#include "ui/HudLines.h"
#include "ui/HudList.h"

namespace {

using hudtest::WriteFile;

// Members are destroyed in reverse order: the cache goes before the context, bindings and
// rasteriser it was built with, and the scratch folder goes last. Keep that order when adding
// members.
struct ScreenFixture {
    ScreenFixture() {
        context.bindings = &bindings;
        context.rasteriser = &rasteriser;
        // The lambda holds this, so the fixture must stay where it was built; a moved fixture
        // would still report into the old object.
        context.report = [this](const std::string& text) { reports.push_back(text); };
        // The context is filled in completely before the cache receives it.
        cache = std::make_unique<HudScreenCache>(context);
    }

    testsupport::ScopedWorkDir dir{"hud_screens"};
    HudBindings bindings;
    hudtest::FakeRasteriser rasteriser;
    std::vector<std::string> reports;
    HudContext context;
    std::unique_ptr<HudScreenCache> cache;
};

// The body of the smallest section that loads. It has no header, so callers put "[Name]\n" in
// front of it.
const char* const kEmptyList = "Type=List\nNum=0\n";

}  // namespace

TEST(HudScreenFile, TheRootIsTheSectionNamedAfterTheFilesBaseName) {
    struct Case {
        const char* name;
        const char* base;
    };
    // The base name starts after the last slash, backslash or colon and ends before the last dot,
    // so "Menu.x.hud" gives "Menu.x". Without a dot in that last part it is empty; the dot of
    // "dir.d/Menu" belongs to the folder and does not count.
    for (const Case& c : {Case{"Menu.hud", "Menu"}, Case{"hud\\Menu.hud", "Menu"},
                          Case{"a/b.c/Menu.x.hud", "Menu.x"}, Case{"d:Menu.hud", "Menu"},
                          Case{"Menu", ""}, Case{"dir.d/Menu", ""}}) {
        EXPECT_EQ(HudScreenParser::BaseName(c.name), c.base) << c.name;
    }

    ScreenFixture f;
    std::filesystem::create_directory("hud");
    // Another section may stand ahead of the root one.
    WriteFile("Menu.hud", std::string("[Other]\n") + kEmptyList + "[Menu]\n" + kEmptyList);
    WriteFile("hud/Menu.hud", std::string("[Menu]\n") + kEmptyList);
    // This file exists and has a [Menu] section, so the null expected for "Menu" below comes from
    // its empty base name and not from a file that cannot be opened.
    WriteFile("Menu", std::string("[Menu]\n") + kEmptyList);
    EXPECT_NE(f.cache->GetScreen("Menu.hud"), nullptr);
    EXPECT_NE(f.cache->GetScreen("hud\\Menu.hud"), nullptr);
    EXPECT_EQ(f.cache->GetScreen("Menu"), nullptr) << "no extension, no root section";
    EXPECT_EQ(f.cache->GetScreen(""), nullptr);
    EXPECT_EQ(f.cache->GetScreen("Menu.hud"), f.cache->GetScreen("Menu.hud")) << "cached";
}

TEST(HudScreenFile, KindNamesKeepTheirCaseKeyNamesDoNot) {
    ScreenFixture f;
    WriteFile("Lower.hud", "[Lower]\nType=list\nNum=0\n");
    WriteFile("Keys.hud", "[Keys]\ntype = List\nnum = 0\n");
    WriteFile("NoType.hud", "[NoType]\nNum=0\n");
    WriteFile("Unknown.hud", "[Unknown]\nType=Dial\n");
    EXPECT_EQ(f.cache->GetScreen("Lower.hud"), nullptr);
    // The cast gives null both for a failed load and for an element of another kind, so one check
    // covers both.
    EXPECT_NE(dynamic_cast<HudList*>(f.cache->GetScreen("Keys.hud")), nullptr);
    EXPECT_EQ(f.cache->GetScreen("NoType.hud"), nullptr);
    EXPECT_EQ(f.cache->GetScreen("Unknown.hud"), nullptr);
}

TEST(HudScreenFile, ScalesDivideCoordinatesAndListsKeepTheirPlaces) {
    ScreenFixture f;
    // Keys count from 1 and places from 0: X3 and Y3 belong to place 2. Expected values are the
    // coordinate over the scale: 64/640 and 48/480 give 0.1, 320/640 and 240/480 give 0.5, and the
    // dot's 120/480 gives 0.25.
    WriteFile("Scaled.hud",
              "[Info]\nScaleX=640\nScaleY=480\n"
              "[Scaled]\nType=List\nNum=3\n1=Dot\n3=Dot\nX1=64\nY1=48\nX3=320\nY3=240\n"
              "[Dot]\nType=Points\nNum=1\nX1=320\nY1=120\n");
    auto* list = dynamic_cast<HudList*>(f.cache->GetScreen("Scaled.hud"));
    ASSERT_NE(list, nullptr);
    // Num alone sets the number of places; only two children are named here.
    ASSERT_EQ(list->GetChildCount(), 3u);
    EXPECT_NE(list->GetChild(0), nullptr);
    EXPECT_EQ(list->GetChild(1), nullptr) << "no key 2: an empty place";
    ASSERT_NE(list->GetChild(2), nullptr);
    EXPECT_EQ(list->GetOffset(0), Vertex2(0.1f, 0.1f));
    EXPECT_EQ(list->GetOffset(2), Vertex2(0.5f, 0.5f));
    const auto* dot = dynamic_cast<HudPoints*>(list->GetChild(2));
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->GetPoints().at(0), Vertex2(0.5f, 0.25f));
}

TEST(HudScreenFile, AChildFileIsReadWithItsOwnScaleAndCachedToo) {
    ScreenFixture f;
    WriteFile("Main.hud", "[Info]\nScaleX=640\n[Main]\nType=List\nNum=1\n1=Other.hud\n");
    // With its own scale of 2 the points lie at 1/2 = 0.5 and 2/2 = 1. Under the parent's 640 the
    // first would be 1/640.
    WriteFile("Other.hud", "[Info]\nScaleX=2\n[Other]\nType=Lines\nNum=2\nX1=1\nX2=2\n");
    auto* main = dynamic_cast<HudList*>(f.cache->GetScreen("Main.hud"));
    ASSERT_NE(main, nullptr);
    const auto* child = dynamic_cast<HudLines*>(main->GetChild(0));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetPoints().at(0).x, 0.5f);
    EXPECT_EQ(child->GetPoints().at(1).x, 1.0f);
    HudElement* cached = f.cache->GetScreen("Other.hud");
    ASSERT_NE(cached, nullptr);
    EXPECT_NE(cached, main->GetChild(0)) << "the list holds a tree of its own";
}

TEST(HudScreenFile, AFileThatFailsIsTriedAgainLater) {
    ScreenFixture f;
    // The file does not exist yet. This null must not be remembered, or the second call would
    // never see the file.
    EXPECT_EQ(f.cache->GetScreen("Later.hud"), nullptr);
    WriteFile("Later.hud", std::string("[Later]\n") + kEmptyList);
    EXPECT_NE(f.cache->GetScreen("Later.hud"), nullptr);

    // A list child file that cannot be opened fails the whole screen, until it exists.
    WriteFile("Parent.hud", "[Parent]\nType=List\nNum=1\n1=Missing.hud\n");
    EXPECT_EQ(f.cache->GetScreen("Parent.hud"), nullptr);
    WriteFile("Missing.hud", std::string("[Missing]\n") + kEmptyList);
    EXPECT_NE(f.cache->GetScreen("Parent.hud"), nullptr);
}

TEST(HudScreenFile, ListsThatNameThemselvesOrAnAncestorEnd) {
    ScreenFixture f;
    WriteFile("Self.hud",
              "[Self]\nType=List\nNum=3\n1=Self.hud\n2=Self\n3=Inner\n"
              "[Inner]\nType=List\nNum=2\n1=Self\n2=Inner\n");
    // Each file names the other twice, so the load must cut the cycle in both places; otherwise
    // every level would double the work without end.
    WriteFile("A.hud", "[A]\nType=List\nNum=2\n1=B.hud\n2=B.hud\n");
    WriteFile("B.hud", "[B]\nType=List\nNum=2\n1=A.hud\n2=A.hud\n");

    auto* self = dynamic_cast<HudList*>(f.cache->GetScreen("Self.hud"));
    ASSERT_NE(self, nullptr);
    // Unlike Missing.hud in the test above, which fails its whole screen, a child that is already
    // being loaded further up only leaves its own place null.
    EXPECT_EQ(self->GetChild(0), nullptr) << "the file itself counts as a missing child";
    EXPECT_EQ(self->GetChild(1), nullptr);
    auto* inner = dynamic_cast<HudList*>(self->GetChild(2));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetChild(0), nullptr) << "an ancestor counts as a missing child";
    EXPECT_EQ(inner->GetChild(1), nullptr);

    auto* a = dynamic_cast<HudList*>(f.cache->GetScreen("A.hud"));
    ASSERT_NE(a, nullptr);
    auto* b = dynamic_cast<HudList*>(a->GetChild(0));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetChild(0), nullptr);
    // B.hud was an inner file of A.hud before; it must still load as a screen of its own.
    EXPECT_NE(f.cache->GetScreen("B.hud"), nullptr);
}

TEST(HudScreenFile, ValuesThatMakeNoScreenFailTheLoad) {
    ScreenFixture f;
    struct Case {
        const char* name;
        const char* text;
    };
    // The scales are divisors, so zero is refused. In Child.hud the bad count sits in a nested
    // section, and the failure passes up to the whole screen.
    for (const Case& c : {
             Case{"NegList.hud", "[NegList]\nType=List\nNum=-1\n"},
             Case{"NegLines.hud", "[NegLines]\nType=Lines\nNum=-5\n"},
             Case{"ZeroX.hud", "[Info]\nScaleX=0\n[ZeroX]\nType=List\nNum=0\n"},
             Case{"ZeroY.hud", "[Info]\nScaleY=0.0\n[ZeroY]\nType=List\nNum=0\n"},
             Case{"Child.hud", "[Child]\nType=List\nNum=1\n1=Bad\n[Bad]\nType=Points\nNum=-2\n"},
         }) {
        WriteFile(c.name, c.text);
        EXPECT_EQ(f.cache->GetScreen(c.name), nullptr) << c.name;
    }
    // Num is cut to 16 bits: 65537 is 1.
    WriteFile("Wrap.hud", "[Wrap]\nType=List\nNum=65537\n1=X\n[X]\nType=List\nNum=0\n");
    auto* wrap = dynamic_cast<HudList*>(f.cache->GetScreen("Wrap.hud"));
    ASSERT_NE(wrap, nullptr);
    EXPECT_EQ(wrap->GetChildCount(), 1u);
}
