/*
 * Writes pictures of views as PNG files below the build directory and reports whether each one
 * shows anything. The window and item overloads only obtain an image and pass it to the image
 * overload, which creates the folder, saves the file and then looks at the pixels. Failures are
 * logged with qWarning and returned as false.
 */
#include "Screenshot.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtDebug>

namespace quorv::test {

namespace {

// A null image counts as one colour. Converting to 32-bit ARGB first makes every pixel one QRgb,
// so that rows can be read directly.
bool oneColour(const QImage& image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    if (pixels.isNull())
        return true;
    const QRgb first = pixels.pixel(0, 0);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            if (row[x] != first)
                return false;
    }
    return true;
}

} // namespace

QString screenshotFolder(const QString& area)
{
    return QDir(QStringLiteral(QUORV_BUILD_DIR "/screenshots")).filePath(area);
}

bool saveScreenshot(const QImage& image, const QString& area, const QString& name)
{
    const QDir folder(screenshotFolder(area));
    if (!QDir().mkpath(folder.path())) {
        qWarning() << "cannot create" << folder.path();
        return false;
    }
    const QString file = folder.filePath(name + QStringLiteral(".png"));
    if (!image.save(file, "PNG")) {
        qWarning() << "cannot write" << file;
        return false;
    }
    if (oneColour(image)) {
        qWarning() << "screenshot of one colour:" << file;
        return false;
    }
    return true;
}

bool saveScreenshot(QQuickWindow& window, const QString& area, const QString& name)
{
    return saveScreenshot(window.grabWindow(), area, name);
}

bool saveScreenshot(QQuickItem& item, const QString& area, const QString& name)
{
    const QSharedPointer<QQuickItemGrabResult> grab = item.grabToImage();
    if (!grab) {
        qWarning() << "cannot grab" << name;
        return false;
    }
    // The grab finishes asynchronously, and the wait runs the event loop meanwhile.
    QSignalSpy ready(grab.data(), &QQuickItemGrabResult::ready);
    if (!ready.wait(5000)) {
        qWarning() << "grab did not finish:" << name;
        return false;
    }
    return saveScreenshot(grab->image(), area, name);
}

} // namespace quorv::test
