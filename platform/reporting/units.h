#pragma once
// Everything the engine lays out is in millimetres; other units only enter at the edges.

namespace platform::reporting {

enum class Unit { Millimetre, Inch, Point };

constexpr double kMmPerInch = 25.4;
constexpr double kMmPerPoint = 25.4 / 72.0;

constexpr double toMm(double value, Unit unit) {
    switch (unit) {
        case Unit::Inch: return value * kMmPerInch;
        case Unit::Point: return value * kMmPerPoint;
        case Unit::Millimetre: break;
    }
    return value;
}

constexpr double fromMm(double mm, Unit unit) {
    switch (unit) {
        case Unit::Inch: return mm / kMmPerInch;
        case Unit::Point: return mm / kMmPerPoint;
        case Unit::Millimetre: break;
    }
    return mm;
}

}  // namespace platform::reporting
