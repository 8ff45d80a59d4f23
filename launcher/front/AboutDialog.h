#pragma once
// The About box: its picture and an OK box that closes it.
#include <QDialog>

#include "launcher/core/Launcher.h"
#include "launcher/front/QtPainter.h"

class CanvasView;

class AboutDialog : public QDialog {
public:
    AboutDialog(Launcher& launcher, QWidget* parent);

    CanvasView* View() const { return canvas_; }

private:
    Launcher& launcher_;
    QtPainter painter_;
    CanvasView* canvas_ = nullptr;
};
