/*
 * Draws into one image in memory, black at first, which a widget must copy to the screen. Pen and
 * font settings are kept in fields, and each drawing call opens a short-lived QPainter and sets it
 * up from them. A changed pen or font therefore affects later calls only.
 */
#include "launcher/front/QtPainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <cmath>

namespace {

QColor ToQt(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

QPolygon ToPolygon(std::span<const Point> points) {
    QPolygon polygon;
    for (Point p : points) {
        polygon << QPoint(p.x, p.y);
    }
    return polygon;
}

QString ToQString(std::string_view text) {
    // The length is passed along because a string_view need not end in a null byte.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QFont MakeFont(int pixels, bool bold) {
    QFont font("Arial");
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

}  // namespace

QtPainter::QtPainter(int width, int height) : image_(width, height, QImage::Format_RGB32) {
    image_.fill(Qt::black);
}

// Converts points to pixels: 12 points give 12 * 96 / 72 = 16, and 8 points give 10.67, rounded to
// 11. The minimum of 1 is there because Qt rejects pixel sizes of zero or less.
void QtPainter::SetFont(int pointSize, bool bold, Rgb colour) {
    // Canvas sizes are points of a 96-dpi screen.
    fontPixels_ = std::max(1, static_cast<int>(std::lround(pointSize * 96.0 / 72.0)));
    bold_ = bold;
    textColour_ = colour;
}

void QtPainter::Line(Point from, Point to) {
    QPainter painter(&image_);
    // Width 0 makes a cosmetic pen, one pixel wide under any scaling.
    painter.setPen(QPen(ToQt(pen_), 0));
    painter.drawLine(from.x, from.y, to.x, to.y);
}

void QtPainter::Outline(std::span<const Point> points) {
    QPainter painter(&image_);
    painter.setPen(QPen(ToQt(pen_), 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(ToPolygon(points));
}

void QtPainter::FillPolygon(std::span<const Point> points, Rgb colour) {
    QPainter painter(&image_);
    // The edge takes the current pen's colour; the colour passed in fills only the inside.
    painter.setPen(QPen(ToQt(pen_), 0));
    painter.setBrush(ToQt(colour));
    painter.drawPolygon(ToPolygon(points));
}

void QtPainter::Rectangle(int left, int top, int right, int bottom) {
    QPainter painter(&image_);
    painter.setPen(QPen(ToQt(pen_), 0));
    painter.setBrush(Qt::NoBrush);
    // Right and bottom are exclusive, while drawRect's outline reaches one pixel past the given
    // width. Rectangle(1, 1, 10, 10) becomes drawRect(1, 1, 8, 8), covering pixels 1 to 9.
    painter.drawRect(left, top, right - left - 1, bottom - top - 1);
}

TextExtent QtPainter::MeasureText(std::string_view text) {
    // Uses the same font as Text, so measured widths match what is drawn.
    const QFontMetrics metrics(MakeFont(fontPixels_, bold_));
    return {metrics.horizontalAdvance(ToQString(text)), metrics.height()};
}

void QtPainter::Text(int x, int y, std::string_view text) {
    QPainter painter(&image_);
    const QFont font = MakeFont(fontPixels_, bold_);
    painter.setFont(font);
    painter.setPen(ToQt(textColour_));
    // Callers give the top of the text, but drawText wants the baseline, hence the added ascent.
    painter.drawText(x, y + QFontMetrics(font).ascent(), ToQString(text));
}

bool QtPainter::DrawBitmap(const std::string& path, int x, int y) {
    QImage picture;
    if (!picture.load(QString::fromStdString(path))) {
        return false;
    }
    // This format has an alpha channel and 32 bits a pixel, which the row access as QRgb below
    // relies on.
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < picture.height(); ++row) {
        auto* pixels = reinterpret_cast<QRgb*>(picture.scanLine(row));
        for (int column = 0; column < picture.width(); ++column) {
            // The mask ignores alpha: opaque black 0xff000000 becomes fully transparent, while
            // 0xff010101 is kept.
            if ((pixels[column] & 0x00ffffffu) == 0) {
                pixels[column] = 0;
            }
        }
    }
    QPainter painter(&image_);
    painter.drawImage(x, y, picture);
    return true;
}

bool QtPainter::LoadPicture(const std::string& path) {
    QImage picture;
    if (!picture.load(QString::fromStdString(path))) {
        return false;
    }
    // Cleared only after a successful load, so a failure keeps the old picture. The image keeps
    // its size: a smaller picture leaves black around it, and a larger one is cut off.
    image_.fill(Qt::black);
    QPainter painter(&image_);
    painter.drawImage(0, 0, picture);
    return true;
}
