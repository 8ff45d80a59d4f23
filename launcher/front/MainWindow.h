/*
 * Joins two roles in one object: a Qt widget that receives the user's events, and the LauncherHost
 * through which the launcher acts on the screen. Both sides share one painter, which the launcher
 * draws into and the view displays.
 */
#pragma once
// The launcher's borderless main window: the picture surface with the title, the mission menu and
// the briefings, the label, the briefing memo and the two check boxes.
#include <QWidget>
#include <memory>
#include <string>

#include "launcher/core/Launcher.h"
#include "launcher/core/LauncherHost.h"
#include "launcher/front/QtPainter.h"

class CanvasView;
class QCheckBox;
class QLabel;
class QPlainTextEdit;

class MainWindow : public QWidget, public LauncherHost {
public:
    MainWindow(const std::string& folder, const std::string& settingsFile, SoundPlayer& sounds,
               ProcessRunner& runner, QWidget* parent = nullptr);
    ~MainWindow() override;

    Launcher& Behaviour() { return *launcher_; }
    QtPainter& Picture() { return painter_; }
    CanvasView* View() const { return canvas_; }
    QCheckBox* SoundsBox() const { return soundsBox_; }
    QCheckBox* MaximizeBox() const { return maximizeBox_; }
    QPlainTextEdit* Memo() const { return memo_; }

    // Drawing here changes only the image in memory; it becomes visible when the view next
    // repaints.
    Painter& Canvas() override { return painter_; }
    void ClearLabel() override;
    void SetMemoText(const std::string& text) override;
    void SetMemoVisible(bool visible) override;
    void ScrollMemoToStart() override;
    void ScrollMemoToEnd() override;
    void SetMaximizeShown(bool shownAndEnabled) override;
    bool MaximizeTicked() const override;
    void SetSoundsBox(bool visible, bool ticked) override;
    void ShowAboutDialog() override;
    void ShowSettingsDialog() override;
    void ShowWeaponDialog() override;
    void SetWindowVisible(bool visible) override;
    void CloseWindow() override;
    void ShowError(const std::string& message) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QtPainter painter_;
    // These widgets are children of the window and are deleted by QWidget's destructor, so nothing
    // here deletes them.
    CanvasView* canvas_ = nullptr;
    QLabel* label_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QCheckBox* maximizeBox_ = nullptr;
    QCheckBox* soundsBox_ = nullptr;
    // Declared after the painter, so it is destroyed first, while the painter and the child
    // widgets it reaches through the host still exist.
    std::unique_ptr<Launcher> launcher_;
    // Set by the first close event, so that the launcher's Close() runs once.
    bool closed_ = false;
};
