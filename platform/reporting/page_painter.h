#pragma once
// The one paint path for every device: screen, printer, PDF and images.

#include "platform/reporting/page_model.h"

#include <QImage>
#include <QPointF>

class QPainter;

namespace platform::reporting {

// Paints the page with its top left corner at `origin` (device coordinates of
// the painter) and `scale` device units per millimetre. Fonts are sized from
// the device's resolution, so the page looks the same on every device.
void paintPage(QPainter& painter, const Page& page, double scale, QPointF origin = {});

// The page as an image at `dpi` dots per inch, on white.
QImage renderPage(const Page& page, double dpi);

}  // namespace platform::reporting
