#pragma once
// The launcher's look shared by its windows: the Arial faces at pixel sizes, black backgrounds
// that take effect on our own widget classes, and controls as wide as their texts.
#include <QFont>

class QWidget;

namespace Look {

QFont Arial(int pixels);
// A black background for the widget (named, so that the style rule reaches it) and the colour
// of the texts of its labels, check boxes and buttons unless they set their own.
void BlackBackground(QWidget& widget, const char* name);
// Widens the widget to its text where the text needs more than the widget's width.
void FitText(QWidget& widget);

}  // namespace Look
