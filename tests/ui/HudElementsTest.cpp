/*
 * Draws, clicks and scrolls single HUD elements loaded from small screen files, and checks the
 * geometry, textures and text bitmaps that result. A recording renderer and a fake rasteriser
 * stand where the window and the fonts would be, so a test can see both what was drawn and whether
 * work was repeated. Most tests load an element through the display's screen cache, draw it twice,
 * and expect loading, rendering or error reports to happen once. Live values come from the display
 * itself: gauges follow its frame rate, and texts and images its first message line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "render/Image.h"
#include "render/TgaFile.h"
#include "stream/Event.h"
#include "stream/EventQueue.h"
#include "tests/support/ScopedClock.h"
#include "tests/support/ScopedWorkDir.h"
#include "tests/ui/HudTestSupport.h"
#include "ui/DisplayManager.h"
#include "ui/HudButton.h"
#include "ui/HudContext.h"
#include "ui/HudList.h"
#include "ui/HudScreenCache.h"
#include "ui/HudText.h"
#include "ui/TextBitmap.h"

namespace {

using hudtest::WriteFile;

// A display manager without a game, on a clock the test moves, with a recording rasteriser.
struct DisplayFixture {
    // The display takes ownership of the rasteriser. The raw pointer is kept first, so that tests
    // can read its records or make it refuse fonts, and is valid as long as the display lives.
    DisplayFixture() {
        auto fake = std::make_unique<hudtest::FakeRasteriser>();
        rasteriser = fake.get();
        display = std::make_unique<DisplayManager>(nullptr, "", "", std::move(fake));
    }

    // Writes a screen file and returns its root element from the cache, which keeps owning it.
    // This does not make it the main or overlay screen, so tests draw the element themselves.
    HudElement* Screen(const std::string& name, const std::string& text) {
        WriteFile(name, text);
        return display->GetScreenCache().GetScreen(name);
    }
    // Sets the frame rate to frames per 1020 ms.
    void FrameRate(int frames) {
        // All frames but the last are counted before the clock moves, and the last one closes the
        // interval, which must be longer than a second. With 51 frames this gives 51 / 1020 * 1000
        // = 50.
        for (int i = 1; i < frames; ++i)
            display->CountFrame();
        now += 1020;
        display->CountFrame();
    }

    testsupport::ScopedWorkDir dir{"hud_elements"};
    uint32_t now = 5000;
    testsupport::ScopedClock clock{now};
    hudtest::FakeRasteriser* rasteriser = nullptr;
    std::unique_ptr<DisplayManager> display;
    hudtest::HudRenderer renderer;
};

// A texture file as the game finds it: tga\NAME.TGA.
void WriteTexture(const std::string& name) {
    // The path is relative, so a fixture with its work folder must exist before this is called. A
    // folder left by an earlier call is no error.
    std::filesystem::create_directory("tga");
    Image image(4, 4, 24, 0);
    std::ofstream out("tga/" + name, std::ios::binary);
    WriteTga(out, image, name);
}

}  // namespace

// X2 and Y2 are the far corner of a gauge, not its size, and its value is a percentage of the
// distance between the corners. The three gauges share one live value and differ in texture and
// direction.
TEST(HudElements, AGaugeFillsByItsValueUnclampedAndCutsItsTexture) {
    DisplayFixture f;
    WriteTexture("BAR.TGA");
    HudElement* plain = f.Screen("Plain.hud",
                                 "[Plain]\nType=Gauge\nX1=0.1\nY1=0.1\nX2=0.2\nY2=0.3\n"
                                 "ValueFunc=vFrameRate\n");
    HudElement* textured = f.Screen("Tex.hud",
                                    "[Tex]\nType=Gauge\nX1=0.1\nY1=0.1\nX2=0.2\nY2=0.3\n"
                                    "ValueFunc=vFrameRate\nTexture=bar.tga\n");
    HudElement* across = f.Screen("Across.hud",
                                  "[Across]\nType=Gauge\nX1=0\nY1=0\nX2=0.4\nY2=0.1\n"
                                  "Vertical=0\nValueFunc=vFrameRate\n");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(textured, nullptr);
    ASSERT_NE(across, nullptr);

    f.FrameRate(51);  // 50 frames a second
    ASSERT_FLOAT_EQ(f.display->GetFramesPerSecond(), 50.0f);
    plain->Draw(f.renderer, Vertex2(0, 0));
    const hudtest::Drawn* bar = f.renderer.Last("Polygon");
    ASSERT_NE(bar, nullptr);
    // Half of the height from 0.1 to 0.3 ends at 0.1 + 0.5 * 0.2 = 0.2.
    EXPECT_FLOAT_EQ(bar->points[2].y, 0.2f);
    EXPECT_FLOAT_EQ(bar->points[3].x, 0.1f);

    textured->Draw(f.renderer, Vertex2(0, 0));
    const hudtest::Drawn* cut = f.renderer.Last("Textured");
    ASSERT_NE(cut, nullptr);
    EXPECT_FLOAT_EQ(cut->texCoords[2].y, 0.5f) << "v from 0 to 0.5, not stretched";
    EXPECT_FLOAT_EQ(cut->texCoords[3].y, 0.5f);

    across->Draw(f.renderer, Vertex2(0, 0));
    // With Vertical=0 the width is filled instead: half of 0.4.
    EXPECT_FLOAT_EQ(f.renderer.Last("Polygon")->points[1].x, 0.2f);

    // 153 frames in 1020 ms. The bar then runs past its box, to 0.1 + 1.5 * 0.2 = 0.4.
    f.FrameRate(153);  // 150 frames a second overshoots
    plain->Draw(f.renderer, Vertex2(0, 0));
    EXPECT_FLOAT_EQ(f.renderer.Last("Polygon")->points[2].y, 0.4f);
}

TEST(HudElements, AMissingTextureIsReportedOnceAndTheBarDrawnPlain) {
    DisplayFixture f;
    HudElement* gauge = f.Screen("G.hud", "[G]\nType=Gauge\nX2=1\nY2=1\nTexture=no_such_bar.tga\n");
    ASSERT_NE(gauge, nullptr);
    gauge->Draw(f.renderer, Vertex2(0, 0));
    gauge->Draw(f.renderer, Vertex2(0, 0));
    EXPECT_EQ(f.display->GetMessageCount(), 1);
    // The file asks for the name in lower case, but the message carries it in capitals, as texture
    // names are looked up.
    EXPECT_NE(f.display->GetMessage(1).find("NO_SUCH_BAR.TGA"), std::string::npos);
    EXPECT_EQ(f.renderer.CountDrawn("Polygon"), 2);
    EXPECT_EQ(f.renderer.CountDrawn("Textured"), 0);
}

// Uses the bindings, an event queue and a screen cache without a display manager, so that the test
// can take the event that ends a flash from the queue and run it itself.
TEST(HudElements, AButtonClickOnItsBorderFlashesFor250Ms) {
    testsupport::ScopedWorkDir dir("hud_button");
    uint32_t now = 1000;
    const testsupport::ScopedClock clock(now);
    HudBindings bindings;
    EventQueue queue;
    HudContext context;
    // The context is filled in before the cache gets it, since the elements need the bindings to
    // find their button function and the queue to end their flash.
    context.bindings = &bindings;
    context.realTimeQueue = &queue;
    HudScreenCache cache(context);
    WriteFile("B.hud",
              "[B]\nType=List\nNum=2\n1=Button\n2=Picture\nX2=0.5\n"
              "[Button]\nType=Button\nX1=0.4\nY1=0.4\nX2=0.2\nY2=0.2\nButtonFunc=bFlashBorder\n"
              "[Picture]\nType=Image\nX1=0\nY1=0\nX2=0.1\nY2=0.1\nButtonFunc=bFlashBorder\n");
    auto* list = dynamic_cast<HudList*>(cache.GetScreen("B.hud"));
    ASSERT_NE(list, nullptr);
    auto* button = dynamic_cast<HudButton*>(list->GetChild(0));
    auto* picture = dynamic_cast<HudButton*>(list->GetChild(1));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(picture, nullptr);

    list->Click(Vertex2(0.41f, 0.3f));
    EXPECT_FALSE(button->IsFlashing()) << "outside the box";
    // The button's corners are given in reverse, from 0.4 down to 0.2, yet the box works. This
    // click lies exactly on one of its corners.
    list->Click(Vertex2(0.2f, 0.4f));
    EXPECT_TRUE(button->IsFlashing()) << "the corner counts";
    EXPECT_FALSE(picture->IsFlashing());
    // The list moves its second child by X2=0.5, so this click is at 0.05, 0.05 in the picture's
    // own coordinates, inside its box.
    list->Click(Vertex2(0.55f, 0.05f));
    EXPECT_TRUE(picture->IsFlashing()) << "an image is a button, moved by its offset";

    hudtest::HudRenderer renderer;
    list->Draw(renderer, Vertex2(0, 0));
    const hudtest::Drawn* outline = renderer.Last("LineStrip");
    ASSERT_NE(outline, nullptr);
    // Four corners, and the first one again to close the outline.
    EXPECT_EQ(outline->points.size(), 5u);
    EXPECT_EQ(outline->colour.y, 1.0f);
    EXPECT_EQ(outline->colour.x, 0.0f);

    EXPECT_EQ(queue.PopDue(static_cast<int32_t>(now + 250)), nullptr) << "not due before 250 ms";
    // Both flashes end at the same time, and the button's end comes out first because it was
    // clicked first.
    auto end = queue.PopDue(static_cast<int32_t>(now + 251));
    ASSERT_NE(end, nullptr);
    end->Execute();
    EXPECT_FALSE(button->IsFlashing());
}

TEST(HudElements, TextBitmapsFollowTheWindowAlignmentAndScroll) {
    DisplayFixture f;
    // With scales of 640 and 480, the positions and sizes in the file come out below as the same
    // numbers of pixels.
    HudElement* screen =
        f.Screen("T.hud",
                 "[Info]\nScaleX=640\nScaleY=480\n"
                 "[T]\nType=List\nNum=3\n1=Both\n2=Scrolled\n3=Other\n"
                 "[Both]\nType=Text\nX1=64\nY1=48\nWidth=100\nHeight=20\nFontSize=12\nText=hi\n"
                 "RightJustify=1\nCenterJustify=1\nFont=Courier\n"
                 "[Scrolled]\nType=Text\nText=a\nID=3\n"
                 "[Other]\nType=Text\nText=x\nID=4\n");
    ASSERT_NE(screen, nullptr);
    auto* list = dynamic_cast<HudList*>(screen);
    auto* both = dynamic_cast<HudText*>(list->GetChild(0));
    auto* scrolled = dynamic_cast<HudText*>(list->GetChild(1));
    auto* other = dynamic_cast<HudText*>(list->GetChild(2));
    ASSERT_NE(both, nullptr);

    both->Draw(f.renderer, Vertex2(0, 0));
    ASSERT_NE(both->GetBitmap(), nullptr);
    EXPECT_EQ(both->GetBitmap()->GetWidth(), 100);
    // One bit per pixel: 100 bits are rounded up to 128, which makes rows of 16 bytes. The width
    // of the text area itself stays 100.
    EXPECT_EQ(both->GetBitmap()->GetBitmapWidth(), 128) << "rows padded to 32 bits";
    EXPECT_EQ(both->GetBitmap()->GetStride(), 16);
    EXPECT_EQ(f.rasteriser->fonts.back(), (std::pair<std::string, int>("Courier", 12)));
    EXPECT_EQ(f.rasteriser->renders.back().align, platform::TextAlign::kRight)
        << "right wins over centre";
    const hudtest::Drawn* bitmap = f.renderer.Last("Bitmap");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_FLOAT_EQ(bitmap->points[0].x, 64.0f);
    EXPECT_FLOAT_EQ(bitmap->points[0].y, 48.0f);
    EXPECT_EQ(bitmap->width, 128);

    // Unchanged text is not rendered again; a resize makes a new bitmap.
    const std::size_t renders = f.rasteriser->renders.size();
    both->Draw(f.renderer, Vertex2(0, 0));
    EXPECT_EQ(f.rasteriser->renders.size(), renders);
    // The screen has to be shown for OnResize to reach it. The cache returns the same tree, so the
    // element pointers taken above remain valid.
    f.display->SetMainScreen("T.hud");
    f.display->OnResize();
    // The resize only drops the bitmap; the next draw makes it again and renders the text.
    EXPECT_EQ(both->GetBitmap(), nullptr);
    both->Draw(f.renderer, Vertex2(0, 0));
    EXPECT_EQ(f.rasteriser->renders.size(), renders + 1);

    // Scrolls reach the elements of their id, or all for 0.
    f.display->ScrollDown(3);
    EXPECT_EQ(scrolled->GetFirstLine(), 1);
    EXPECT_EQ(other->GetFirstLine(), 0);
    f.display->ScrollDown(0);
    EXPECT_EQ(other->GetFirstLine(), 1);
    f.display->ScrollUp(4);
    f.display->ScrollUp(4);
    EXPECT_EQ(other->GetFirstLine(), 0) << "never above the first line";
}

TEST(HudElements, ATextScrolledPastItsLinesShowsNothing) {
    hudtest::FakeRasteriser rasteriser;
    TextBitmap bitmap(rasteriser, 40, 10);
    bitmap.SetFont("Arial", 8);
    for (int first : {0, 1, 2}) {
        bitmap.Render("a\nb\nc", false, false, first);
        // Each line is one letter and a line feed, so line n starts at character 2n. The
        // rasteriser gets only the text from the first visible line on.
        EXPECT_EQ(rasteriser.renders.back().text, std::string("a\nb\nc").substr(first * 2u));
    }
    const std::size_t renders = rasteriser.renders.size();
    // There are three lines, so starting at index 3 leaves no text. The rasteriser is not called,
    // and the rows must be blank instead of keeping the last picture.
    bitmap.Render("a\nb\nc", false, false, 3);
    EXPECT_EQ(rasteriser.renders.size(), renders) << "nothing left to draw";
    for (uint8_t byte : bitmap.GetRows())
        EXPECT_EQ(byte, 0);

    TextBitmap empty(rasteriser, 0, 10);
    hudtest::HudRenderer renderer;
    empty.SetFont("Arial", 8);
    empty.Render("text", false, false, 0);
    empty.Draw(renderer, 0, 0, Vertex4());
    // A negative height must be harmless too, here without a font or a rendered text.
    TextBitmap negative(rasteriser, 50, -3);
    negative.Draw(renderer, 0, 0, Vertex4());
    EXPECT_EQ(renderer.CountDrawn("Bitmap"), 0) << "a bitmap of no size draws nothing";
}

TEST(HudElements, LiveTextsRenderOnChangeAndFailedFontsAreReportedOnce) {
    DisplayFixture f;
    HudElement* line = f.Screen("M.hud", "[M]\nType=Text\nTextFunc=sMessage1\n");
    ASSERT_NE(line, nullptr);
    f.display->AddMessage("No gun.", 0, 0, 0, -1, -1);
    line->Draw(f.renderer, Vertex2(0, 0));
    line->Draw(f.renderer, Vertex2(0, 0));
    EXPECT_EQ(f.rasteriser->renders.size(), 1u) << "an unchanged text is not rendered again";
    f.display->AddMessage("Bang! No gun.", 0, 0, 0, -1, -1);
    f.display->AddMessage("x", 0, 0, 0, -1, -1);
    f.display->AddMessage("y", 0, 0, 0, -1, -1);
    f.display->AddMessage("z", 0, 0, 0, -1, -1);
    line->Draw(f.renderer, Vertex2(0, 0));
    ASSERT_EQ(f.rasteriser->renders.size(), 2u);
    EXPECT_EQ(f.rasteriser->renders.back().text, "Bang! No gun.");

    // From here on the fake rasteriser fails to create fonts. The element still loads; the failure
    // appears when it is drawn.
    f.rasteriser->refuse = true;
    HudElement* broken = f.Screen("F.hud", "[F]\nType=Text\nText=x\nFont=Nothing\n");
    ASSERT_NE(broken, nullptr);
    const int before = f.renderer.CountDrawn("Bitmap");
    broken->Draw(f.renderer, Vertex2(0, 0));
    broken->Draw(f.renderer, Vertex2(0, 0));
    EXPECT_EQ(f.renderer.CountDrawn("Bitmap"), before);
    // The report pushed out the oldest line and took number 4. A second report would have moved z
    // down to number 2.
    EXPECT_EQ(f.display->GetMessage(4), "Can't create font. (Nothing)");
    EXPECT_EQ(f.display->GetMessage(3), "z") << "reported once";
}

TEST(HudElements, ATextFileWithWindowsLineEndsShowsItsLines) {
    DisplayFixture f;
    WriteFile("brief.txt", "one\r\ntwo\r\n");
    auto* text =
        dynamic_cast<HudText*>(f.Screen("W.hud", "[W]\nType=Text\nText=x\nTextFile=brief.txt\n"));
    ASSERT_NE(text, nullptr);
    // The carriage returns are removed, and the file's contents replace the Text entry.
    EXPECT_EQ(text->GetText(), "one\ntwo\n");

    auto* missing =
        dynamic_cast<HudText*>(f.Screen("N.hud", "[N]\nType=Text\nText=kept\nTextFile=no.txt\n"));
    ASSERT_NE(missing, nullptr);
    // When the file cannot be read, the Text entry stays as the fallback and the reason goes to a
    // message line.
    EXPECT_EQ(missing->GetText(), "kept");
    EXPECT_EQ(f.display->GetMessage(1), "Can't open file for input: no.txt");

    // A file without end is not read for ever.
    auto* endless = dynamic_cast<HudText*>(
        f.Screen("Z.hud", "[Z]\nType=Text\nText=kept\nTextFile=/dev/zero\n"));
    ASSERT_NE(endless, nullptr);
    // Reading /dev/zero would not reach an end, so it is refused for not being a regular file, and
    // the text falls back in the same way.
    EXPECT_EQ(endless->GetText(), "kept");
    EXPECT_EQ(f.display->GetMessage(2),
              "Can't open file for input: /dev/zero (not a regular file)");
}

TEST(HudElements, AnImageLoadsItsTextureOnceUntilItsNameChanges) {
    DisplayFixture f;
    WriteTexture("BAR.TGA");
    WriteTexture("DOT.TGA");
    // The image takes its texture name from the first message line, so the test changes the
    // picture by changing that line. The name has neither folder nor extension; BAR finds
    // tga/BAR.TGA.
    f.display->AddMessage("BAR", 0, 0, 0, -1, -1);
    HudElement* image = f.Screen(
        "I.hud", "[I]\nType=Image\nX1=0.1\nY1=0.1\nX2=0.3\nY2=0.2\nU2=0.5\nImageFunc=sMessage1\n");
    ASSERT_NE(image, nullptr);
    image->Draw(f.renderer, Vertex2(0, 0));
    image->Draw(f.renderer, Vertex2(0, 0));
    EXPECT_EQ(f.renderer.uploads.size(), 1u) << "the same name every frame: loaded once";
    const hudtest::Drawn* quad = f.renderer.Last("Textured");
    ASSERT_NE(quad, nullptr);
    // Point 1 is at X1, Y2 and point 2 at the far corner, where U2=0.5 cuts the texture to half
    // its width; V2 is not given and counts as 1.
    EXPECT_EQ(quad->points[1], Vertex2(0.1f, 0.2f));
    EXPECT_EQ(quad->texCoords[2], Vertex2(0.5f, 1.0f));

    f.display->ClearMessages();
    f.display->AddMessage("DOT", 0, 0, 0, -1, -1);
    image->Draw(f.renderer, Vertex2(0, 0));
    EXPECT_EQ(f.renderer.uploads.size(), 2u) << "a new name loads again";

    f.display->ClearMessages();
    f.display->AddMessage("NONE", 0, 0, 0, -1, -1);
    const int textured = f.renderer.CountDrawn("Textured");
    image->Draw(f.renderer, Vertex2(0, 0));
    image->Draw(f.renderer, Vertex2(0, 0));
    EXPECT_EQ(f.renderer.CountDrawn("Textured"), textured) << "a missing image draws nothing";
    // The two lines are NONE itself and a single report, although the image was drawn twice.
    EXPECT_EQ(f.display->GetMessageCount(), 2) << "and is reported once";
}
