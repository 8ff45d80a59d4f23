#pragma once
// The drawing operations that the launcher's screens and dialogs are made of.
#include <string>
#include <string_view>

#include "launcher/core/LauncherTables.h"
#include "launcher/core/Painter.h"

namespace Drawing {

// v rounded to the nearest integer, halves to even.
int Nearest(double v);

void DrawButton(const TKqZelButton& button, bool pressed, Painter& painter);
void DrawCutFrame(int x, int y, int width, int height, int cut, Painter& painter);
void DrawCentredFrame(int y, int width, int height, int cut, Painter& painter);
// Draws the file when it exists (name matched through the data-file resolver); else nothing.
void DrawBitmapFile(const std::string& path, int x, int y, Painter& painter);
void DrawCentredText(int size, std::string_view text, int x, int y, Painter& painter);
void DrawMissionList(int top, int width, int height, int rowHeight, int count, int selected,
                     Painter& painter);
void DrawScrollArrow(int x, int y, int size, bool down, Painter& painter);
void DrawAboutBox(int x, int y, int width, int height, bool pressed, Painter& painter);
void DrawSettingsBox(int x, int y, int width, int height, bool pressed, Painter& painter);
void DrawArrowPanel(int x, int y, int height, int d, bool pointsLeft, bool pressed,
                    Painter& painter);
void DrawCaptionBox(int x, int y, int width, int height, std::string_view caption, bool pressed,
                    Painter& painter);

}  // namespace Drawing
