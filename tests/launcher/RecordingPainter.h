/*
 * Appends one line to commands for each drawing call, in call order, so a test can search for a
 * line or count them. Sizes, text measurements and results are fixed, which makes a screen's
 * layout the same on every machine and needs no picture files.
 */
#pragma once
// A painter that records its commands as text lines, for tests of the launcher's screens.
#include <string>
#include <vector>

#include "launcher/core/Painter.h"

class RecordingPainter : public Painter {
public:
    int Width() const override { return 638; }
    int Height() const override { return 479; }
    void SetPen(Rgb c) override { Add("pen " + Colour(c)); }
    void SetFont(int size, bool bold, Rgb c) override {
        // Gives "font 12 bold red" or "font 12 red".
        Add("font " + std::to_string(size) + (bold ? " bold " : " ") + Colour(c));
    }
    void Line(Point a, Point b) override { Add("line " + P(a) + " " + P(b)); }
    // Ps starts each point with a space, so none is added here: "outline 1,2 3,4".
    void Outline(std::span<const Point> points) override { Add("outline" + Ps(points)); }
    void FillPolygon(std::span<const Point> points, Rgb c) override {
        Add("fill " + Colour(c) + Ps(points));
    }
    void Rectangle(int l, int t, int r, int b) override {
        Add("rect " + P({l, t}) + " " + P({r, b}));
    }
    // Eight pixels per character, sixteen high.
    TextExtent MeasureText(std::string_view text) override {
        // "Vietnam" has seven characters and measures 56 by 16.
        return {static_cast<int>(text.size()) * 8, 16};
    }
    void Text(int x, int y, std::string_view text) override {
        Add("text " + P({x, y}) + " " + std::string(text));
    }
    bool DrawBitmap(const std::string& path, int x, int y) override {
        // Reports success without opening the path, so callers take their normal course.
        Add("bitmap " + path + " " + P({x, y}));
        return true;
    }
    bool LoadPicture(const std::string& path) override {
        Add("picture " + path);
        return true;
    }

    std::vector<std::string> commands;

private:
    void Add(std::string command) { commands.push_back(std::move(command)); }
    static std::string P(Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    static std::string Ps(std::span<const Point> points) {
        std::string s;
        for (Point p : points) {
            s += " " + P(p);
        }
        return s;
    }
    // The five named colours make expectations readable; another one is written by its parts, such
    // as 1/2/3.
    static std::string Colour(Rgb c) {
        if (c == Colours::Lime)
            return "lime";
        if (c == Colours::Yellow)
            return "yellow";
        if (c == Colours::Red)
            return "red";
        if (c == Colours::Orange)
            return "orange";
        if (c == Colours::Black)
            return "black";
        return std::to_string(c.r) + "/" + std::to_string(c.g) + "/" + std::to_string(c.b);
    }
};
