// FileThumbnail in a window (offscreen): the placeholder, loading through the provider,
// crop and fit, and paths that need encoding.
#include "StillFiles.h"
#include "ThumbnailScene.h"

#include <QQuickItemGrabResult>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorv;
using namespace quorv::test;

namespace {

// The grab completes on a later frame, so the helper waits for its ready signal. A refused grab,
// or one that takes over five seconds, gives a null image, and the caller's colour checks then run
// on that.
QImage grab(QQuickItem& item)
{
    const QSharedPointer<QQuickItemGrabResult> result = item.grabToImage();
    if (!result)
        return {};
    QSignalSpy ready(result.data(), &QQuickItemGrabResult::ready);
    if (!ready.wait(5000))
        return {};
    return result->image();
}

QQuickItem* child(QQuickItem& item, const char* name)
{
    return item.findChild<QQuickItem*>(QString::fromLatin1(name));
}

bool showsPicture(QQuickItem& thumbnail)
{
    return child(thumbnail, "thumbnailPicture")->isVisible() && !child(thumbnail, "thumbnailPlaceholder")->isVisible();
}

} // namespace

class FileThumbnailTests : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;

    // The still is 16:9, so a square thumbnail has to crop or letterbox it. A file that cannot be
    // written aborts the whole run, since no picture test means anything without it.
    QUrl still(const QString& name, QColor colour = Qt::red)
    {
        const QString path = folder_.filePath(name);
        if (!writeStill(path, {960, 540}, colour))
            qFatal("cannot write %s", qPrintable(path));
        return QUrl::fromLocalFile(path);
    }

private slots:
    void withoutURLShowsThePlaceholderAndAsksNothing()
    {
        ThumbnailScene scene;
        QQuickItem* thumbnail = scene.add("FileThumbnail { width: 200; height: 200 }");
        QVERIFY(thumbnail);
        QVERIFY(child(*thumbnail, "thumbnailPlaceholder")->isVisible());
        QTRY_COMPARE(child(*thumbnail, "thumbnailPlaceholder")->property("status").toInt(), 1); // Image.Ready
        QCOMPARE(scene.loader().statistics().requests, 0);
        QVERIFY(scene.missingSymbols().isEmpty());
    }

    void urlChangeShowsThePlaceholderThenThePicture()
    {
        ThumbnailScene scene;
        QQuickItem* thumbnail = scene.add("FileThumbnail { width: 200; height: 200 }");
        thumbnail->setProperty("url", still("red.jpg", Qt::red));
        QTRY_VERIFY(showsPicture(*thumbnail));
        QVERIFY(near(grab(*thumbnail).pixelColor(150, 150), Qt::red));

        thumbnail->setProperty("url", still("blue.jpg", Qt::blue));
        // No event loop runs between the assignment and this check, so the red picture has to be
        // gone at once rather than stand in for the blue one.
        QVERIFY(!showsPicture(*thumbnail));
        QTRY_VERIFY(showsPicture(*thumbnail));
        QVERIFY(near(grab(*thumbnail).pixelColor(150, 150), Qt::blue));
        QCOMPARE(scene.loader().statistics().decodes, 2);
    }

    void fillCropsAndFitLetterboxes()
    {
        ThumbnailScene scene;
        QQuickItem* thumbnail = scene.add("FileThumbnail { width: 200; height: 200 }");
        thumbnail->setProperty("url", still("landscape.jpg", Qt::red));
        QTRY_VERIFY(showsPicture(*thumbnail));
        const QImage filled = grab(*thumbnail);
        QCOMPARE(filled.size(), QSize(200, 200));
        // Filling scales 540 rows to 200, which makes the picture about 356 wide and cuts some 78
        // pixels from either side.
        QVERIFY(near(filled.pixelColor(150, 4), Qt::red));   // top edge covered
        QVERIFY(near(filled.pixelColor(150, 195), Qt::red)); // bottom edge covered
        QVERIFY(near(filled.pixelColor(4, 195), Qt::red));   // cropped at the sides

        const std::int64_t requests = scene.loader().statistics().requests;
        thumbnail->setProperty("fit", true);
        QVERIFY(showsPicture(*thumbnail));
        const QImage fitted = grab(*thumbnail);
        QVERIFY(near(fitted.pixelColor(150, 4), Qt::black));   // bar above
        QVERIFY(near(fitted.pixelColor(150, 195), Qt::black)); // bar below
        QVERIFY(near(fitted.pixelColor(150, 100), Qt::red));
        // Fitting scales 960 columns to 200, so the picture is 112.5 high and starts at y 43.75.
        // The point (4, 50) is about (19, 30) in the still, a white spot that the crop had cut
        // away.
        QVERIFY(near(fitted.pixelColor(4, 50), Qt::white)); // the whole width shows
        // An unchanged count shows that switching to fit reuses the picture already loaded.
        QCOMPARE(scene.loader().statistics().requests, requests);
    }

    void pathsThatNeedEncoding()
    {
        ThumbnailScene scene;
        QQuickItem* thumbnail = scene.add("FileThumbnail { width: 200; height: 200 }");
        // Unencoded in a URL, # would start a fragment, ? a query, and %25 would decode to a
        // single %. The file is found only if its name survives encoding and decoding unchanged.
        thumbnail->setProperty("url", still(QStringLiteral("a b#%25 é?.jpg"), Qt::green));
        QTRY_VERIFY(showsPicture(*thumbnail));
        QVERIFY(near(grab(*thumbnail).pixelColor(150, 150), Qt::green));
    }
};

QTEST_MAIN(FileThumbnailTests)
#include "FileThumbnailTests.moc"
