#pragma once
// The Qt platform tests draw on: offscreen (headless) where it has the
// system's fonts; on Windows, whose offscreen platform has none, the windows
// platform (under wine, on a virtual display).

#include <QByteArray>
#include <QProcessEnvironment>
#include <QtGlobal>

#include "tests/support/system_features.h"

namespace testsupport {

// For this process: offscreen unless the caller chose a platform, or
// whatever the caller chose when `always`.
inline void useTestPlatform(bool always = false) {
    if (!offscreenHasFonts()) return;
    if (always || qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

// For a program the test starts: the same rule.
inline void useTestPlatform(QProcessEnvironment& env) {
    if (offscreenHasFonts() && !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
}

}  // namespace testsupport
