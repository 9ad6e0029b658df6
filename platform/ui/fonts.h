#pragma once
// Fonts and text colours as the screen layouts name them. The layouts ask
// for Windows families by character height in pixels at 96 dpi; here they
// become fonts that exist.

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

namespace platform::ui {

// "MS Sans Serif" becomes the system's sans font, "Arial" becomes Liberation
// Sans (same metrics); other families are kept.
QString mapFontFamily(const QString& family);

// A negative height is the character height in pixels at 96 dpi (-11 is 8 pt,
// -13 is 10 pt, rounded as the layouts' designer did); a positive one is read as points.
QFont layoutFont(const QString& family, int height, bool bold = false);

// Draws the widget's text (a label's caption) in `color`. Qt draws a label
// in the text colour of the background it inherits, which on the screens'
// button-coloured windows is the button text's black; this gives the label
// its own window-text role, so the colour holds on any background.
void setTextColor(QWidget* widget, const QColor& color);

}  // namespace platform::ui
