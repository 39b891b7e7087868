// The folder panel in the window: the model asks for it, the real QtQuick.Dialogs
// FolderDialog (found by its objectName) shows the request and answers; adding a folder,
// refusing during a run and for an overlapping folder, cancelling, and locating a source
// captured when the panel was asked for.
#include "LibraryCopy.h"
#include "ModelFixture.h"

#include "App/Model/UpdateManager.h"
#include "App/Model/WindowEngine.h"
#include "QuorvCore/Catalogue/LibraryError.h"
#include "TestSupport/Fixtures.h"
#include "TestSupport/TempDir.h"

#include <QQmlApplicationEngine>
#include <QSignalSpy>
#include <QtTest>

#include <filesystem>

using namespace quorv;
using namespace quorv::test;

namespace {

QUrl folderURL(const std::filesystem::path& folder)
{
    return QUrl::fromLocalFile(QString::fromStdString(folder.string()));
}

// A folder holding one generated clip, "new.mp4".
std::filesystem::path footageFolder(const TempDir& dir, const std::string& name)
{
    const std::filesystem::path folder = dir.path() / name;
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(testPatternClip(1.0, 160, 90, "a.mp4"), folder / "new.mp4");
    return folder;
}

// Reads the model's snapshot and not the catalogue, so it turns true once the model itself has the
// prepared clip; a clip that is found but still pending does not count. The path is relative to
// the clip's source.
bool hasReadyClip(const AppModel& model, const std::string& relativePath)
{
    for (const Clip& clip : model.snapshot().snapshot().clips)
        if (clip.relativePath == relativePath && clip.status == "ready")
            return true;
    return false;
}

} // namespace

class FolderChooserTests : public QObject {
    Q_OBJECT

private slots:
    // Each test gets a fresh library, model and window. The model has finished starting before the
    // window loads, and the panel is looked up last because it exists only once Main.qml is
    // loaded.
    void init()
    {
        library_.emplace();
        fixture_.emplace(modelOptions(library_->storage()));
        QVERIFY(fixture_->waitForStartup());
        updates_.emplace(fixture_->desktop());
        window_.emplace();
        prepareWindowEngine(*window_, fixture_->thumbnails(), QUORV_RESOURCES_DIR);
        // These have to be set before load(), which hands them to the root object as it is
        // created.
        window_->setInitialProperties({{QStringLiteral("model"), QVariant::fromValue(&model())},
                                       {QStringLiteral("updates"), QVariant::fromValue(&*updates_)}});
        window_->load(QUrl(QStringLiteral("qrc:/Quorvane/Main.qml")));
        QCOMPARE(window_->rootObjects().size(), 1);
        chooser_ = window_->rootObjects().first()->findChild<QObject*>(QStringLiteral("folderChooser"));
        QVERIFY(chooser_);
        QVERIFY(!chooser_->property("visible").toBool());
    }

    // Teardown runs in reverse: the window's QML refers to the model and the update manager, the
    // manager was built on the fixture's desktop, and the model uses the library's storage.
    void cleanup()
    {
        window_.reset();
        updates_.reset();
        fixture_.reset();
        library_.reset();
    }

    void anAddedFolderIsConnectedAndPrepared()
    {
        // The selection and the filter are set so that the end of the test can show that adding a
        // folder clears them; left in place they could hide the new clips.
        model().setSelectedRootID(QStringLiteral("a root"));
        model().setSelectedDirectoryID(QStringLiteral("a folder"));
        model().setShowOnlyIssues(true);
        QSignalSpy requests(&model(), &AppModel::folderRequested);

        model().chooseFolder();
        // Visibility is read straight after the call: the request opens the panel without a turn
        // of the event loop.
        QVERIFY(chooser_->property("visible").toBool());
        QCOMPARE(chooser_->property("title").toString(),
                 QStringLiteral("Choose a footage folder or drive. Your originals stay in place."));
        QCOMPARE(chooser_->property("acceptLabel").toString(), QStringLiteral("Add to Library"));
        model().chooseFolder(); // the panel is open
        QCOMPARE(requests.size(), 1);

        // Lives until the end of the test, so the footage is still there while it is prepared.
        TempDir extra;
        accept(footageFolder(extra, "More"));
        QVERIFY(!chooser_->property("visible").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(hasReadyClip(model(), "new.mp4"), 30'000);
        QCOMPARE(model().catalogue().roots().size(), std::size_t(2));
        QCOMPARE(model().selectedRootID(), std::nullopt);
        QCOMPARE(model().selectedDirectoryID(), std::nullopt);
        QCOMPARE(model().showOnlyIssues(), false);
        QCOMPARE(model().message(), std::nullopt);
    }

    void aFolderIsRefusedDuringARunAndWhenItOverlapsASource()
    {
        TempDir extra;
        const std::filesystem::path folder = footageFolder(extra, "More");
        model().startIndexing(true);
        QVERIFY(model().progress().running);
        model().chooseFolder();
        accept(folder);
        QCOMPARE(model().message(), QStringLiteral("Pause preparation before connecting another folder."));
        QCOMPARE(model().catalogue().roots().size(), std::size_t(1));
        QTRY_VERIFY_WITH_TIMEOUT(!model().progress().running, 30'000);

        // Without clearing the first refusal, the wait below would pass on the old text.
        model().setMessage(std::nullopt);
        model().chooseFolder();
        // This folder lies inside the source already connected, so it overlaps without being the
        // same path.
        accept(LibraryCopy::footage() / "folder");
        QTRY_VERIFY(model().message().has_value());
        QCOMPARE(*model().message(), QString::fromUtf8(LibraryError(LibraryError::Code::overlappingRoot).what()));
        QCOMPARE(model().catalogue().roots().size(), std::size_t(1));
    }

    void cancellingChangesNothing()
    {
        model().chooseFolder();
        QVERIFY(QMetaObject::invokeMethod(chooser_, "reject"));
        QVERIFY(!chooser_->property("visible").toBool());
        QCOMPARE(model().message(), std::nullopt);
        QVERIFY(!model().progress().running);

        model().chooseFolder(); // asked again once closed
        QVERIFY(chooser_->property("visible").toBool());
    }

    void locatingNeedsASelectedSource()
    {
        QSignalSpy requests(&model(), &AppModel::folderRequested);
        model().reconnectRoot();
        // With nothing selected there is no source to locate, so the model emits no request and
        // the panel stays shut.
        QCOMPARE(requests.size(), 0);
        QVERIFY(!chooser_->property("visible").toBool());
    }

    void theSourceSelectedWhenAskedIsLocated()
    {
        const LibraryRoot root = model().catalogue().roots().front();
        model().selectLibrary(QVariant(QString::fromStdString(root.id)), QVariant(), false);
        model().reconnectRoot();
        QVERIFY(chooser_->property("visible").toBool());
        QCOMPARE(chooser_->property("title").toString(), QStringLiteral("Locate %1 to reconnect its original footage.")
                                                             .arg(QString::fromStdString(root.name)));
        QCOMPARE(chooser_->property("acceptLabel").toString(), QStringLiteral("Reconnect"));
        QCOMPARE(chooser_->property("modality").toInt(), int(Qt::ApplicationModal));

        model().selectLibrary(QVariant(), QVariant(), false); // the selection moves on meanwhile
        TempDir moved;
        // The footage is copied rather than moved, so the old path still exists and the source's
        // new path has to come from the chosen folder.
        std::filesystem::copy(LibraryCopy::footage(), moved.path() / "Moved", std::filesystem::copy_options::recursive);
        QList<bool> running;
        // Collects each reported state, because a short run could start and end between two polls
        // of QTRY_VERIFY and go unseen.
        connect(&model(), &AppModel::progressChanged, this, [&] { running.append(model().progress().running); });
        accept(moved.path() / "Moved");

        QTRY_COMPARE(model().catalogue().roots().front().path, (moved.path() / "Moved").string());
        QTRY_VERIFY(running.contains(true));
        QTRY_VERIFY_WITH_TIMEOUT(!model().progress().running, 30'000);
        QCOMPARE(model().message(), std::nullopt);
    }

private:
    AppModel& model() { return fixture_->model(); }

    // Stands in for the user's choice. The folder has to be set before accept(), which answers
    // with the selected one.
    void accept(const std::filesystem::path& folder)
    {
        QVERIFY(chooser_->setProperty("selectedFolder", folderURL(folder)));
        QVERIFY(QMetaObject::invokeMethod(chooser_, "accept"));
    }

    // Optionals let init() build these and cleanup() destroy them around each test. They are
    // declared in the order they depend on each other, so plain destruction would also run window
    // first, library last.
    std::optional<LibraryCopy> library_;
    std::optional<ModelFixture> fixture_;
    std::optional<UpdateManager> updates_;
    std::optional<QQmlApplicationEngine> window_;
    // Belongs to the window's object tree and is looked up again in init(), so it must not be used
    // after cleanup().
    QObject* chooser_ = nullptr;
};

QTEST_MAIN(FolderChooserTests)
#include "FolderChooserTests.moc"
