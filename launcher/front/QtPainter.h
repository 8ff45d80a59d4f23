#pragma once
// The launcher's painter over a Qt image: one-pixel pens without smoothing, Arial texts with a
// clear background, bitmaps copied with black left out.
#include <QImage>

#include "launcher/core/Painter.h"

class QtPainter : public Painter {
public:
    QtPainter(int width, int height);

    QImage& Image() { return image_; }
    const QImage& Image() const { return image_; }

    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }
    void SetPen(Rgb colour) override { pen_ = colour; }
    void SetFont(int pointSize, bool bold, Rgb colour) override;
    void Line(Point from, Point to) override;
    void Outline(std::span<const Point> points) override;
    void FillPolygon(std::span<const Point> points, Rgb colour) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    TextExtent MeasureText(std::string_view text) override;
    void Text(int x, int y, std::string_view text) override;
    bool DrawBitmap(const std::string& path, int x, int y) override;
    bool LoadPicture(const std::string& path) override;

private:
    QImage image_;
    Rgb pen_ = Colours::Black;
    Rgb textColour_ = Colours::Black;
    int fontPixels_ = 21;
    bool bold_ = false;
};
