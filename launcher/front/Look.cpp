/*
 * Sets fonts, colours and widths on widgets handed in by the caller, keeping no state of its own.
 */
#include "launcher/front/Look.h"

#include <QWidget>

namespace Look {

QFont Arial(int pixels) {
    QFont font("Arial");
    font.setPixelSize(pixels);
    return font;
}

void BlackBackground(QWidget& widget, const char* name) {
    widget.setObjectName(name);
    widget.setAttribute(Qt::WA_StyledBackground);
    // The #name selector limits the rule to this widget; a bare background rule would also apply
    // to its children.
    widget.setStyleSheet(QString("#%1 { background: black; }").arg(name));
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::WindowText, QColor(0, 255, 0));
    palette.setColor(QPalette::Text, QColor(0, 255, 0));
    palette.setColor(QPalette::ButtonText, QColor(0, 255, 0));
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

// Only ever widens: a box 97 wide whose hint is 120 becomes 120, while a wider one keeps its size
// and the height stays.
void FitText(QWidget& widget) {
    const int needed = widget.sizeHint().width();
    if (needed > widget.width()) {
        widget.resize(needed, widget.height());
    }
}

}  // namespace Look
