/*
 * Copies the painter's image to the widget unscaled at 0,0, so mouse positions are picture
 * positions without conversion. The painter is held by reference and must outlive its use here.
 */
#include "launcher/front/CanvasView.h"

#include <QMouseEvent>
#include <QPainter>

CanvasView::CanvasView(QtPainter& painter, QWidget* parent) : QWidget(parent), painter_(painter) {
    resize(painter.Width(), painter.Height());
    setCursor(Qt::CrossCursor);
}

void CanvasView::paintEvent(QPaintEvent*) {
    QPainter(this).drawImage(0, 0, painter_.Image());
}

void CanvasView::mousePressEvent(QMouseEvent* event) {
    if (onPress) {
        const QPoint p = event->position().toPoint();
        onPress(p.x(), p.y());
    }
    // A handler draws only into the image; this repaint brings it to the screen.
    update();
}

void CanvasView::mouseReleaseEvent(QMouseEvent* event) {
    if (onRelease) {
        const QPoint p = event->position().toPoint();
        onRelease(p.x(), p.y());
    }
    update();
}
