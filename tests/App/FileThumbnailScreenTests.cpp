// FileThumbnail tiles drawn on a real X server: a filled, a fitted and a placeholder tile,
// written to screenshots/thumbnails/.
#include "Screenshot.h"
#include "StillFiles.h"
#include "ThumbnailScene.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace quorv;
using namespace quorv::test;

class FileThumbnailScreenTests : public QObject {
    Q_OBJECT

private slots:
    void tiles()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("landscape.jpg");
        // A 16:9 picture in square tiles, so that filling and fitting give visibly different
        // results.
        QVERIFY(writeStill(path, {960, 540}, QColor(40, 110, 170)));

        ThumbnailScene scene({}, {700, 260});
        // Three tiles of 200 with two gaps of 20, starting at 20, end at 660 and so fit the width
        // of 700. The object names are what the lookups below go by.
        QQuickItem* row = scene.add(
            "Rectangle {\n"
            "width: 700; height: 260; color: \"#1C1C1E\"\n"
            "property alias fill: fill\n"
            "property alias fit: fit\n"
            "Row {\n"
            "x: 20; y: 20; spacing: 20\n"
            "FileThumbnail { id: fill; objectName: \"fill\"; width: 200; height: 200 }\n"
            "FileThumbnail { id: fit; objectName: \"fit\"; width: 200; height: 200; fit: true }\n"
            "FileThumbnail { objectName: \"placeholder\"; width: 200; height: 200 }\n"
            "}\n"
            "}\n");
        QVERIFY(row);
        const QUrl url = QUrl::fromLocalFile(path);
        // Only these two get a file; the third tile keeps no url and so has to show its
        // placeholder.
        for (const char* name : {"fill", "fit"})
            row->findChild<QQuickItem*>(name)->setProperty("url", url);
        QVERIFY(QTest::qWaitForWindowExposed(&scene.window()));
        // Pictures may appear some time after the url is set. Waiting for all three tiles first
        // keeps the screenshots from catching one half loaded.
        QTRY_VERIFY(row->findChild<QQuickItem*>("fill")->findChild<QQuickItem*>("thumbnailPicture")->isVisible());
        QTRY_VERIFY(row->findChild<QQuickItem*>("fit")->findChild<QQuickItem*>("thumbnailPicture")->isVisible());
        QTRY_COMPARE(row->findChild<QQuickItem*>("placeholder")
                         ->findChild<QQuickItem*>("thumbnailPlaceholder")
                         ->property("status")
                         .toInt(),
                     1);
        QVERIFY(scene.missingSymbols().isEmpty());

        QVERIFY(saveScreenshot(scene.window(), "thumbnails", "fill-fit-placeholder"));
        // Each tile is also saved alone, under its object name, after the picture of the whole
        // window.
        for (const char* name : {"fill", "fit", "placeholder"})
            QVERIFY(saveScreenshot(*row->findChild<QQuickItem*>(name), "thumbnails", name));
    }
};

QTEST_MAIN(FileThumbnailScreenTests)
#include "FileThumbnailScreenTests.moc"
