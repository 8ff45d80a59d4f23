/*
 * Builds the window's widgets and ties them to a Launcher that receives the window itself as its
 * host. Mouse, key, show and check box events go to the launcher, which answers through the host
 * methods by changing the memo, label and boxes or opening dialogs. The dialogs run modally, so
 * those calls return only once the dialog has closed. Closing the window ends the launcher once
 * and shows the errors it returns.
 */
#include "launcher/front/MainWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>

#include "launcher/front/AboutDialog.h"
#include "launcher/front/CanvasView.h"
#include "launcher/front/ErrorBox.h"
#include "launcher/front/Look.h"
#include "launcher/front/SettingsDialog.h"
#include "launcher/front/WeaponDialog.h"

namespace {

constexpr const char* kLimeOnBlack = "color: #00ff00; background: black;";

using Look::Arial;

}  // namespace

MainWindow::MainWindow(const std::string& folder, const std::string& settingsFile,
                       SoundPlayer& sounds, ProcessRunner& runner, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint), painter_(638, 479) {
    setWindowTitle("Quarrytide launcher");
    setFixedSize(642, 483);
    Look::BlackBackground(*this, "mainWindow");
    setFocusPolicy(Qt::StrongFocus);

    canvas_ = new CanvasView(painter_, this);
    // The 638 by 479 picture sits 2 pixels in, leaving an even 2-pixel border in the 642 by 483
    // window.
    canvas_->move(2, 2);
    // The handlers look up launcher_ when they run, so they can be set before the launcher exists;
    // no mouse event arrives during construction.
    canvas_->onPress = [this](int x, int y) { launcher_->MouseDown(x, y); };
    canvas_->onRelease = [this](int x, int y) { launcher_->MouseUp(x, y); };

    label_ = new QLabel("press any button...", this);
    label_->setGeometry(192, 376, 289, 25);
    label_->setAlignment(Qt::AlignCenter);
    label_->setFont(Arial(19));
    label_->setStyleSheet("color: #00ff00; background: transparent;");
    // The label lies over the canvas; with this attribute, clicks on it reach the canvas beneath.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);

    memo_ = new QPlainTextEdit(this);
    memo_->setGeometry(40, 136, 295, 273);
    memo_->setFrameShape(QFrame::NoFrame);
    memo_->setReadOnly(true);
    memo_->setFont(Arial(11));
    memo_->setStyleSheet(kLimeOnBlack);
    // The memo and both check boxes refuse focus so that key presses keep going to the window's
    // keyPressEvent.
    memo_->setFocusPolicy(Qt::NoFocus);
    memo_->hide();

    maximizeBox_ = new QCheckBox("Maximize", this);
    maximizeBox_->setGeometry(504, 2, 105, 17);
    maximizeBox_->setFont(Arial(12));
    maximizeBox_->setStyleSheet(kLimeOnBlack);
    Look::FitText(*maximizeBox_);
    maximizeBox_->setFocusPolicy(Qt::NoFocus);
    maximizeBox_->setEnabled(false);
    maximizeBox_->hide();

    soundsBox_ = new QCheckBox("Sounds in menu", this);
    soundsBox_->setGeometry(16, 8, 97, 17);
    soundsBox_->setFont(Arial(12));
    soundsBox_->setStyleSheet(kLimeOnBlack);
    Look::FitText(*soundsBox_);
    soundsBox_->setFocusPolicy(Qt::NoFocus);
    soundsBox_->hide();
    connect(soundsBox_, &QCheckBox::toggled, this,
            [this](bool on) { launcher_->SetSoundInMenu(on); });

    // The launcher is given *this as its host, so the widgets that the host methods touch are
    // created before it. The title picture has to wait for it, since the launcher supplies the
    // path.
    launcher_ =
        std::make_unique<Launcher>(folder, settingsFile, Launcher::Services{*this, sounds, runner});
    painter_.LoadPicture(launcher_->PicturePath("title.bmp"));

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

MainWindow::~MainWindow() = default;

void MainWindow::ClearLabel() {
    label_->clear();
    label_->setEnabled(false);
}

void MainWindow::SetMemoText(const std::string& text) {
    // Going through c_str() means the text is read as UTF-8 up to its first null byte.
    memo_->setPlainText(QString::fromUtf8(text.c_str()));
}

void MainWindow::SetMemoVisible(bool visible) {
    memo_->setVisible(visible);
}

void MainWindow::ScrollMemoToStart() {
    memo_->moveCursor(QTextCursor::Start);
    memo_->verticalScrollBar()->setValue(0);
}

void MainWindow::ScrollMemoToEnd() {
    memo_->moveCursor(QTextCursor::End);
    // Each call adds one space to the memo's text; read-only mode bars only edits by the user, not
    // this insert.
    memo_->insertPlainText(" ");
    memo_->verticalScrollBar()->setValue(memo_->verticalScrollBar()->maximum());
}

void MainWindow::SetMaximizeShown(bool shownAndEnabled) {
    maximizeBox_->setEnabled(shownAndEnabled);
    maximizeBox_->setVisible(shownAndEnabled);
}

bool MainWindow::MaximizeTicked() const {
    return maximizeBox_->isChecked();
}

void MainWindow::SetSoundsBox(bool visible, bool ticked) {
    soundsBox_->setVisible(visible);
    // Blocks the toggled signal until the method ends, so a tick set by the launcher doesn't come
    // back to it as SetSoundInMenu.
    const QSignalBlocker quiet(soundsBox_);
    soundsBox_->setChecked(ticked);
}

void MainWindow::ShowAboutDialog() {
    AboutDialog dialog(*launcher_, this);
    dialog.exec();
}

void MainWindow::ShowSettingsDialog() {
    SettingsDialog dialog(*launcher_, this);
    dialog.exec();
}

void MainWindow::ShowWeaponDialog() {
    WeaponDialog dialog(*launcher_, this);
    dialog.exec();
}

void MainWindow::SetWindowVisible(bool visible) {
    setVisible(visible);
}

void MainWindow::CloseWindow() {
    close();
}

void MainWindow::ShowError(const std::string& message) {
    ErrorBox::Show(this, message);
}

void MainWindow::keyPressEvent(QKeyEvent*) {
    launcher_->KeyPress();
    // Key presses don't pass through the CanvasView, which repaints itself after mouse events, so
    // the repaint is requested here.
    canvas_->update();
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs at every show event, so also when SetWindowVisible(true) brings a hidden window back,
    // not just at the start.
    launcher_->Activate();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!closed_) {
        // Set before Close() runs, so a close event arriving during that call or later doesn't end
        // the launcher a second time. Errors are shown but don't stop the window from closing.
        closed_ = true;
        for (const std::string& error : launcher_->Close()) {
            ShowError(error);
        }
    }
    event->accept();
}
