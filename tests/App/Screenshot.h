// Screenshots of views under test, for people to look at: every view test that draws
// writes its pictures through these functions to "<build dir>/screenshots/<area>/<name>.png".
// Run under Xvfb (`xvfb-run -a`): the offscreen platform draws video black.
#pragma once

#include <QImage>
#include <QString>

class QQuickItem;
class QQuickWindow;

namespace quorv::test {

// Writes the image and returns true, unless it is of one colour (a blank view): then the
// file is still written, a warning names it, and the result is false. Use as
// QVERIFY(saveScreenshot(...)).
[[nodiscard]] bool saveScreenshot(const QImage& image, const QString& area, const QString& name);

// The window's contents as drawn now.
[[nodiscard]] bool saveScreenshot(QQuickWindow& window, const QString& area, const QString& name);

// The item as drawn now (its grab finished within five seconds).
[[nodiscard]] bool saveScreenshot(QQuickItem& item, const QString& area, const QString& name);

// The folder the pictures of `area` go to.
QString screenshotFolder(const QString& area);

} // namespace quorv::test
