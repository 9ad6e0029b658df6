#pragma once
// Fonts as the screen layouts name them. The layouts ask for Windows families
// by character height in pixels at 96 dpi; here they become fonts that exist.

#include <QFont>
#include <QString>

namespace platform::ui {

// "MS Sans Serif" becomes the system's sans font, "Arial" becomes Liberation
// Sans (same metrics); other families are kept.
QString mapFontFamily(const QString& family);

// A negative height is the character height in pixels at 96 dpi (-11 is 8 pt,
// -13 is 10 pt, rounded as the layouts' designer did); a positive one is read as points.
QFont layoutFont(const QString& family, int height, bool bold = false);

}  // namespace platform::ui
