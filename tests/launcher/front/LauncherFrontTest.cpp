// The Qt front of the launcher: the main window, the dialogs, the menu sounds and RUN.
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>

#include "launcher/core/ForkExecRunner.h"
#include "launcher/front/AboutDialog.h"
#include "launcher/front/CanvasView.h"
#include "launcher/front/MainWindow.h"
#include "launcher/front/SdlSoundPlayer.h"
#include "launcher/front/SettingsDialog.h"
#include "launcher/front/WeaponDialog.h"
#include "tests/launcher/LauncherFolder.h"

namespace {

// A short silent 8-bit mono wave file.
std::string SilentWave() {
    // Emits the low byte first, as RIFF files need: 11025 is 0x2B11 and becomes 11 2B 00 00. The
    // braces build the string from four characters, so zero bytes stay in it.
    const auto u32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                           static_cast<char>((v >> 16) & 0xff), static_cast<char>(v >> 24)};
    };
    const auto u16 = [](std::uint16_t v) {
        return std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    };
    // Unsigned 8-bit samples have their middle at 0x80, so silence is 0x80 and not 0. The
    // parentheses ask for 64 copies of that byte, about 6 ms at 11025 Hz.
    const std::string samples(64, static_cast<char>(0x80));
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk, 8 of the
    // data header and the samples, so 36 + 64 = 100. The format fields are PCM, one channel, 11025
    // samples and 11025 bytes a second, one byte a frame and 8 bits a sample.
    return "RIFF" + u32(36 + static_cast<std::uint32_t>(samples.size())) + "WAVEfmt " + u32(16) +
           u16(1) + u16(1) + u32(11025) + u32(11025) + u16(1) + u16(8) + "data" +
           u32(static_cast<std::uint32_t>(samples.size())) + samples;
}

// Runs the game for real and notes whether the launcher's window was visible meanwhile.
struct WatchingRunner : ProcessRunner {
    // The visibility is noted before the request goes on to the real runner, while the launcher is
    // in the state it chose for the game. The request and the result pass through unchanged.
    bool RunAndWait(const ProcessRequest& request) override {
        ++runs;
        visibleDuringRun = window && window->isVisible();
        return real.RunAndWait(request);
    }
    ForkExecRunner real;
    // Not owned. MakeWindow sets it; while it is null, a run is noted as not visible.
    QWidget* window = nullptr;
    // Starts as true, so a test that expects a hidden window can't pass because no run took place.
    bool visibleDuringRun = true;
    int runs = 0;
};

// Renders the window with its children and takes one pixel in the window's own coordinates. The
// tests add 2 to picture coordinates, so (300, 420) of the picture is read at (302, 422).
QRgb PixelAt(QWidget& window, int x, int y) {
    return window.grab().toImage().pixel(x, y);
}

// The relative luminance of WCAG: each sRGB channel is made linear, then weighted by how bright it
// looks. Black gives 0, white 1 and pure green 0.7152.
double Luminance(QRgb colour) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) +
           0.0722 * channel(qBlue(colour));
}

// Dividing the lighter by the darker makes the order of the arguments irrelevant. Equal colours
// give 1, black and white 1.05 / 0.05 = 21; the 0.05 also keeps black from dividing by zero.
double Contrast(QRgb a, QRgb b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a grabbed text: the colour most pixels have is the background, the colour
// farthest from it the text.
double TextContrast(const QImage& image) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Forcing the alpha to opaque makes pixels that differ only there count as one colour.
            ++counts[image.pixel(x, y) | 0xff000000u];
        }
    }
    QRgb background = 0;
    int most = 0;
    for (const auto& [colour, count] : counts) {
        // With equal counts the colour with the lower value wins, because the map is walked in
        // order and only a larger count replaces it.
        if (count > most) {
            most = count;
            background = colour;
        }
    }
    // An image of one colour, or an empty one, stays at 1.0 and so fails the caller's limit: text
    // that can't be told from its background is not passed over.
    double best = 1.0;
    for (const auto& [colour, count] : counts) {
        best = std::max(best, Contrast(colour, background));
    }
    return best;
}

// Every shown text of the window fits its control and reads against its background.
void ExpectTextsReadWell(QWidget& window) {
    // One picture serves all the widgets, so each text area has to be mapped to window coordinates
    // before it is cut out.
    const QImage seen = window.grab().toImage();
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // A child counts as visible only when its window is shown too, so callers must show the
        // window first; otherwise every widget is skipped and nothing is checked.
        if (!widget->isVisible()) {
            continue;
        }
        QString text;
        QRect textArea = widget->rect();
        int needed = 0;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            text = label->text();
            needed = label->fontMetrics().horizontalAdvance(text);
        } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            text = box->text();
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = text;
            // The style tells where the text begins after the check mark. Only that part is
            // measured for contrast, so the mark's own colours can't stand in for the text's.
            textArea = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
            // The space left of the text counts as well: contents starting at 20 with a text 50
            // wide need 70 pixels.
            needed = box->fontMetrics().horizontalAdvance(text) + textArea.left();
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            text = button->text();
            needed = button->fontMetrics().horizontalAdvance(text);
        }
        // Widgets of other kinds leave the text empty and end here too.
        if (text.trimmed().isEmpty()) {
            continue;
        }
        // A failed check returns from this helper only; the calling test is marked as failed but
        // goes on with its next line.
        QVERIFY2(needed <= widget->width(), qPrintable(QString("\"%1\" needs %2 pixels of %3")
                                                           .arg(text)
                                                           .arg(needed)
                                                           .arg(widget->width())));
        QVERIFY2(widget->fontMetrics().height() <= widget->height(),
                 qPrintable(QString("\"%1\" is cut in height").arg(text)));
        const double contrast = TextContrast(
            seen.copy(QRect(widget->mapTo(&window, textArea.topLeft()), textArea.size())));
        // 4.5 is the least contrast WCAG level AA asks of normal text.
        QVERIFY2(contrast >= 4.5,
                 qPrintable(QString("\"%1\" reads with contrast %2").arg(text).arg(contrast)));
    }
}

}  // namespace

// Qt Test runs each private slot as a test of its own, with init before it and cleanup after it.
// Windows and dialogs are locals of the slots, so they are gone before cleanup drops the folder
// they work in.
class LauncherFrontTest : public QObject {
    Q_OBJECT

private:
    // Set only between init and cleanup; MakeWindow relies on it.
    std::unique_ptr<LauncherFolder> folder_;
    // Unlike the folder and the runner it is not renewed by init: one player serves all the slots.
    SdlSoundPlayer sounds_;
    WatchingRunner runner_;

    // The runner learns of the window before it is shown, so any run can note its visibility.
    // Files meant for the start have to be written before this call, as the test of the menu
    // sounds does.
    std::unique_ptr<MainWindow> MakeWindow() {
        auto window = std::make_unique<MainWindow>(folder_->Path(), folder_->PathOf("launcher.ini"),
                                                   sounds_, runner_);
        runner_.window = window.get();
        window->show();
        return window;
    }

    // The title passed and mission 'row' pressed and released.
    static void OpenBriefing(MainWindow& window, int row) {
        // The key goes to the window, the click to its view. everyTextFitsAndReads calls this with
        // the title already passed, so there the Space arrives at menu level 1.
        QTest::keyClick(&window, Qt::Key_Space);
        // Twelve rows share 260 pixels from y 160, and 5 more lands inside the row: row 4 gives
        // 160 + 65 + 5 = 230. Multiplying before dividing keeps the fraction of 260 / 12 from
        // adding up over the rows.
        const QPoint point(319, 160 + 260 * (row - 1) / 12 + 5);
        QTest::mouseClick(window.View(), Qt::LeftButton, {}, point);
    }

private slots:
    void init() {
        folder_ = std::make_unique<LauncherFolder>();
        // A fresh runner sets the count back to 0 and forgets the window of the slot before.
        runner_ = WatchingRunner{};
    }
    void cleanup() { folder_.reset(); }

    void keyLeavesTheTitleAndClicksThereDoNothing() {
        auto window = MakeWindow();
        // At menu level 1 this height belongs to row 12, which starts at 160 + 260 * 11 / 12 =
        // 398, so the title has to swallow a click that would choose a mission later.
        QTest::mouseClick(window->View(), Qt::LeftButton, {}, QPoint(319, 408));
        QCOMPARE(window->Behaviour().MenuLevel(), 0);
        QCOMPARE(window->Behaviour().SelectedMission(), 0);
        QTest::keyClick(window.get(), Qt::Key_A);
        QCOMPARE(window->Behaviour().MenuLevel(), 1);
        QVERIFY(window->SoundsBox()->isVisible());
        QVERIFY(!window->MaximizeBox()->isVisible());
        // The EXIT button's outline in lime, and no row framed yet.
        QCOMPARE(PixelAt(*window, 2 + 300, 2 + 420), qRgb(0, 255, 0));
        // The top edge of row 12, the same pixel that turns yellow in the next test once the row
        // is pressed.
        QCOMPARE(PixelAt(*window, 2 + 450, 2 + 398), qRgb(0, 255, 0));
    }

    void pressedRowIsFramedInYellowAndOpensTheBriefing() {
        auto window = MakeWindow();
        QTest::keyClick(window.get(), Qt::Key_Space);
        // Press and release are sent apart, because the press alone selects and frames the row and
        // only the release opens the briefing.
        QTest::mousePress(window->View(), Qt::LeftButton, {}, QPoint(460, 408));
        QCOMPARE(window->Behaviour().SelectedMission(), 12);
        QCOMPARE(PixelAt(*window, 2 + 450, 2 + 398), qRgb(255, 255, 0));
        QTest::mouseRelease(window->View(), Qt::LeftButton, {}, QPoint(460, 408));
        QCOMPARE(window->Behaviour().MenuLevel(), 2);
        QVERIFY(window->Memo()->isVisible());
        QVERIFY(window->MaximizeBox()->isVisible());
        QVERIFY(!window->SoundsBox()->isVisible());
    }

    void releaseActsOnTheButtonUnderIt() {
        auto window = MakeWindow();
        OpenBriefing(*window, 4);
        QTest::mousePress(window->View(), Qt::LeftButton, {}, QPoint(530, 440));    // RUN
        QTest::mouseRelease(window->View(), Qt::LeftButton, {}, QPoint(400, 440));  // RETURN
        QCOMPARE(window->Behaviour().MenuLevel(), 1);
        // The press on RUN started nothing; the place of the release decided.
        QCOMPARE(runner_.runs, 0);
        QVERIFY(!window->Memo()->isVisible());
    }

    void weaponDialogButtonsAndArrows() {
        auto window = MakeWindow();
        OpenBriefing(*window, 4);
        Launcher& launcher = window->Behaviour();
        const auto click = [](WeaponDialog& dialog, QPoint at) {
            QTest::mouseClick(dialog.View(), Qt::LeftButton, {}, at);
        };
        {
            WeaponDialog dialog(launcher, window.get());
            QCOMPARE(dialog.NameLabel()->text(), QString("UN Rifle"));
            click(dialog, QPoint(60, 100));  // left arrow on weapon 1 stays there
            QCOMPARE(launcher.CurrentWeapon(), 1);
            for (int i = 0; i < 3; ++i) {
                // Three steps from weapon 1 lead to weapon 4.
                click(dialog, QPoint(470, 100));
            }
            QCOMPARE(dialog.NameLabel()->text(), QString("UN Saw"));
            click(dialog, QPoint(100, 340));  // CANCEL
            // CANCEL also ends with Accepted, so the result doesn't tell it from ACCEPT; the
            // launcher's current weapon does.
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(launcher.CurrentWeapon(), 1);
        }
        {
            WeaponDialog dialog(launcher, window.get());
            for (int i = 0; i < 7; ++i) {
                click(dialog, QPoint(470, 100));
            }
            QCOMPARE(launcher.CurrentWeapon(), 8);
            // The dialog is never shown here, so isVisible would be false for all its labels.
            // isHidden reports the label's own state.
            QVERIFY(!dialog.NoShootLabel()->isHidden());
            QCOMPARE(dialog.NoShootLabel()->text(), QString(" (doesn't shoot)"));
            click(dialog, QPoint(470, 100));
            // The first of these two clicks goes from 8 to 9, the second stays at 9, the last
            // weapon.
            click(dialog, QPoint(470, 100));
            QCOMPARE(launcher.CurrentWeapon(), 9);
            QVERIFY(!dialog.NoShootLabel()->isHidden());
            click(dialog, QPoint(250, 340));  // SKIP keeps the dialog open
            QCOMPARE(launcher.CurrentWeapon(), 1);
            QVERIFY(dialog.NoShootLabel()->isHidden());
            click(dialog, QPoint(470, 100));
            click(dialog, QPoint(60, 100));
            click(dialog, QPoint(470, 100));
            click(dialog, QPoint(400, 340));  // ACCEPT
            QCOMPARE(launcher.CurrentWeapon(), 2);
        }
    }

    void settingsReachTheGamePreferences() {
        folder_->Write("Preferences.ini",
                       "[Graphics]\nLinear=1\nMipMap=1\nShadows=0\nNoLights=F\nLightmaps=t\n"
                       "FogClose=t\nFog = t\nDirect3D=f\nWidth=640\n");
        // The relative target is resolved beside the link, so both names lead to one file. Saving
        // has to write through the link.
        std::filesystem::create_symlink("Preferences.ini", folder_->PathOf("Preferencez.ini"));
        auto window = MakeWindow();
        SettingsDialog dialog(window->Behaviour(), window.get());
        QVERIFY(dialog.Box(5)->isChecked());   // Fog
        // The file has a capital F here, which must be read as off like a small one.
        QVERIFY(!dialog.Box(3)->isChecked());  // No Lights
        dialog.Box(5)->setChecked(false);
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Only the switched Fog line and the NoLights line are written anew, as "Fog=f" and
        // "NoLights=f". FogClose, which starts with the same letters, the ones and zeros and the
        // Width line stay as they were.
        QCOMPARE(QString::fromStdString(folder_->Read("Preferences.ini")),
                 QString("[Graphics]\nLinear=1\nMipMap=1\nShadows=0\nNoLights=f\nLightmaps=t\n"
                         "FogClose=t\nFog=f\nDirect3D=f\nWidth=640\n"));
        // Saving by putting a new file in the link's place would fail here.
        QVERIFY(std::filesystem::is_symlink(folder_->PathOf("Preferencez.ini")));
    }

    void settingsWithoutTheirFileStayOpenOnOkAndAboutClosesOnOk() {
        auto window = MakeWindow();
        SettingsDialog settings(window->Behaviour(), window.get());
        settings.show();
        QTest::mouseClick(settings.OkButton(), Qt::LeftButton);
        QVERIFY(settings.isVisible());
        QVERIFY(!folder_->Has("Preferencez.ini"));
        QTest::mouseClick(settings.CancelButton(), Qt::LeftButton);
        QVERIFY(!settings.isVisible());
        // A dialog's result is Rejected from the start, so it is the visibility check before this
        // that proves the closing.
        QCOMPARE(settings.result(), int(QDialog::Rejected));

        AboutDialog about(window->Behaviour(), window.get());
        about.show();
        // The first click misses the OK area and must leave the dialog open; the second one hits
        // it.
        QTest::mouseClick(about.View(), Qt::LeftButton, {}, QPoint(300, 300));
        QVERIFY(about.isVisible());
        QTest::mouseClick(about.View(), Qt::LeftButton, {}, QPoint(440, 295));
        QVERIFY(!about.isVisible());
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }

    void everyTextFitsAndReads() {
        auto window = MakeWindow();
        QTest::keyClick(window.get(), Qt::Key_Space);
        ExpectTextsReadWell(*window);
        OpenBriefing(*window, 4);
        ExpectTextsReadWell(*window);
        // "Maximize" stands above the briefing's frames (their top at y 20 of the picture).
        QVERIFY(window->MaximizeBox()->geometry().bottom() < 2 + 20);

        folder_->Write("Preferencez.ini", "[Graphics]\nFog=t\n[Sounds]\nEnable=t\n");
        SettingsDialog settings(window->Behaviour(), window.get());
        settings.show();
        ExpectTextsReadWell(settings);
        QCOMPARE(PixelAt(settings, 200, 10), qRgb(0, 0, 0));

        // Weapon 8 is one that doesn't shoot. Hidden labels are skipped by the check, so a
        // shooting weapon would leave the NoShootLabel's text unmeasured.
        window->Behaviour().SetCurrentWeapon(8);
        WeaponDialog weapons(window->Behaviour(), window.get());
        weapons.show();
        ExpectTextsReadWell(weapons);
    }

    void runStartsTheGameInItsFolderAndComesBack() {
        // The script plays the game: it records its folder, the number of its arguments and the
        // maximize variable, or "normal" when that is unset. It copies the prepared files to
        // staged, since default.lev must be gone once the window has closed.
        folder_->Write("run.e_",
                       "#!/bin/sh\npwd > ran.txt\necho \"$#\" >> ran.txt\n"
                       "echo \"${ZEL_WINDOW_MAXIMIZED:-normal}\" >> ran.txt\n"
                       "cp default.lev SampleVXANCO.rof UnitView.hud staged/\n");
        // Without the execute permission the system would refuse to start the script.
        std::filesystem::permissions(folder_->PathOf("run.e_"), std::filesystem::perms::owner_all);
        // cp takes several sources only when the target folder already exists.
        std::filesystem::create_directory(folder_->PathOf("staged"));
        folder_->Write("L1.lev", "level one");
        folder_->Write("SampleVXANCO.rof", "[Weapons]\n1=UNRifle.rof\n");
        folder_->Write("BriefStart1.hud", "[LevelView]\nRoom=x\n");
        folder_->Write("TargetView.hud", "target");
        auto window = MakeWindow();
        OpenBriefing(*window, 4);
        window->Behaviour().SetCurrentWeapon(3);
        window->MaximizeBox()->setChecked(true);
        QTest::mouseClick(window->View(), Qt::LeftButton, {}, QPoint(530, 440));
        QCOMPARE(runner_.runs, 1);
        QVERIFY(!runner_.visibleDuringRun);
        QVERIFY(window->isVisible());
        // Three lines are expected: the launcher's folder as working directory, no arguments, and
        // 1 for the checked Maximize box.
        QCOMPARE(QString::fromStdString(folder_->Read("ran.txt")),
                 QString::fromStdString(folder_->Path() + "\n0\n1\n"));
        // The mission of row 4 takes its level from L1.lev, which the game finds as default.lev.
        QCOMPARE(QString::fromStdString(folder_->Read("staged/default.lev")), QString("level one"));
        // Weapon 3 replaces the UNRifle.rof entry the file held before the run.
        QCOMPARE(QString::fromStdString(folder_->Read("staged/SampleVXANCO.rof")),
                 QString("[Weapons]\n1=Sniper.rof\n"));
        QCOMPARE(QString::fromStdString(folder_->Read("staged/UnitView.hud")), QString("target"));
        window->close();
        QVERIFY(!folder_->Has("run.exe"));
        QVERIFY(!folder_->Has("default.lev"));
    }

    void menuSoundsPlayAndAFailingPlayerTurnsThemOff() {
        folder_->Write("launcher.ini", "[SETTINGS]\nSound=1\n");
        for (const char* name : {"WAV/start.wav", "WAV/unrchange.wav", "WAV/xrik.wav"}) {
            folder_->Write(name, SilentWave());
        }
        folder_->Write("WAV/splash.wav", SilentWave());
        auto window = MakeWindow();
        QVERIFY(window->Behaviour().SoundInMenu());  // the splash played
        QTest::keyClick(window.get(), Qt::Key_Space);
        // The press gives its sound, but the release away from EXIT keeps the window open for the
        // checks that follow.
        QTest::mousePress(window->View(), Qt::LeftButton, {}, QPoint(300, 440));  // EXIT
        QTest::mouseRelease(window->View(), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(window->Behaviour().SoundInMenu());
        QVERIFY(window->SoundsBox()->isChecked());

        // The file is spoiled after it has served as a good one, so the next press must notice the
        // change and turn the menu sounds off.
        folder_->Write("WAV/start.wav", "not a wave");
        QTest::mousePress(window->View(), Qt::LeftButton, {}, QPoint(610, 450));
        QVERIFY(!window->Behaviour().SoundInMenu());
        QTest::keyClick(window.get(), Qt::Key_Space);
        QVERIFY(!window->SoundsBox()->isChecked());
    }
};

// Supplies main with a QApplication, which widgets need. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(LauncherFrontTest)
#include "LauncherFrontTest.moc"
