/*
 * Draws the picture and the OK box into the dialog's own painter, shows them through a CanvasView,
 * and accepts the dialog on a release inside the box.
 */
#include "launcher/front/AboutDialog.h"

#include "launcher/core/Drawing.h"
#include "launcher/front/CanvasView.h"
#include "launcher/front/Look.h"

namespace {

// The comparisons are strict, so the hit area is x 391 to 489 and y 281 to 309, just inside the
// drawn edge.
bool InOkBox(int x, int y) {
    return 390 < x && x < 490 && 280 < y && y < 310;
}

}  // namespace

AboutDialog::AboutDialog(Launcher& launcher, QWidget* parent)
    : QDialog(parent), launcher_(launcher), painter_(523, 344) {
    setWindowTitle("About");
    setFixedSize(523, 344);
    Look::BlackBackground(*this, "aboutDialog");
    painter_.LoadPicture(launcher_.PicturePath("about.bmp"));
    // The box comes after the picture, because loading a picture repaints the whole image and
    // would wipe it out.
    Drawing::DrawCaptionBox(390, 280, 100, 30, "OK", false, painter_);
    canvas_ = new CanvasView(painter_, this);
    canvas_->onPress = [this](int x, int y) {
        if (InOkBox(x, y)) {
            launcher_.PlayClickSound();
            Drawing::DrawCaptionBox(390, 280, 100, 30, "OK", true, painter_);
        }
    };
    canvas_->onRelease = [this](int x, int y) {
        if (InOkBox(x, y)) {
            Drawing::DrawCaptionBox(390, 280, 100, 30, "OK", false, painter_);
            accept();
        }
    };
}
