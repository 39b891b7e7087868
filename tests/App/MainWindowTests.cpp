// The minimal window over a real model: it shows the library's counts and the notice, and
// its OK button clears the notice. The drawn window is written to a PNG to look at.
#include "LibraryCopy.h"
#include "ModelFixture.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace quorv {

class MainWindowTests : public QObject {
    Q_OBJECT

private slots:
    void showsTheLibraryAndClearsTheNotice();
};

namespace {

// Every text shown by a Label or Text item under the item.
QStringList shownTexts(QQuickItem* item)
{
    QStringList texts;
    const QVariant text = item->property("text");
    if (text.isValid() && item->isVisible())
        texts.append(text.toString());
    for (QQuickItem* child : item->childItems())
        texts += shownTexts(child);
    return texts;
}

} // namespace

void MainWindowTests::showsTheLibraryAndClearsTheNotice()
{
    test::LibraryCopy library;
    test::ModelFixture fixture(test::modelOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setInitialProperties({{QStringLiteral("model"), QVariant::fromValue(&model)}});
    engine.load(QUrl(QStringLiteral("qrc:/Quorvane/Main.qml")));
    QCOMPARE(engine.rootObjects().size(), 1);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    model.setMessage(QStringLiteral("Some folders or files could not be read."));
    QTRY_VERIFY(shownTexts(window->contentItem()).join('\n').contains(QStringLiteral("3 clips · 3 ready")));
    QTRY_VERIFY(shownTexts(window->contentItem()).contains(QStringLiteral("Some folders or files could not be read.")));

    const QImage image = window->grabWindow();
    QVERIFY(!image.isNull());
    const QString png = QDir(QStringLiteral(QUORV_TEST_OUTPUT_DIR)).filePath(QStringLiteral("minimal-window.png"));
    QVERIFY(image.save(png));

    auto* notice = window->findChild<QObject*>(QStringLiteral("notice"));
    QVERIFY(notice);
    QVERIFY(QMetaObject::invokeMethod(notice, "accept"));
    QTRY_COMPARE(model.message(), std::nullopt);
}

} // namespace quorv

QTEST_MAIN(quorv::MainWindowTests)
#include "MainWindowTests.moc"
