#pragma once
// A widget that shows a painter's picture and reports mouse presses and releases in picture
// coordinates.
#include <QWidget>
#include <functional>

#include "launcher/front/QtPainter.h"

class CanvasView : public QWidget {
public:
    CanvasView(QtPainter& painter, QWidget* parent);

    std::function<void(int x, int y)> onPress;
    std::function<void(int x, int y)> onRelease;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QtPainter& painter_;
};
