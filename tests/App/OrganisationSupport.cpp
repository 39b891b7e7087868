/*
 * Helpers that change the catalogue behind the model's back, read clips from its snapshot, and
 * wait for its queued actions to show. Apart from settle(), which returns false, they end the
 * program on failure.
 */
#include "OrganisationSupport.h"

#include <QTest>

#include <sqlite3.h>

namespace quorv::test {

void executeSQL(const std::filesystem::path& storage, const std::string& sql)
{
    sqlite3* db = nullptr;
    if (sqlite3_open((storage / "catalogue.sqlite").c_str(), &db) != SQLITE_OK)
        qFatal("cannot open the catalogue");
    // The application may be writing (a scan's batch): wait for its lock as it would.
    sqlite3_busy_timeout(db, 30'000);
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
        qFatal("%s", error);
    sqlite3_close(db);
}

Clip snapshotClip(AppModel& model, const std::string& id)
{
    const Clip* clip = model.snapshot().clip(id);
    if (!clip)
        qFatal("no clip %s in the snapshot", id.c_str());
    // Returned by value, so the caller's clip does not depend on the snapshot that the pointer
    // leads into.
    return *clip;
}

bool settle(AppModel& model)
{
    // The editor is closed first, so that seeing it open proves that this request has run.
    model.setShowCollectionEditor(false);
    model.editCollection();
    const bool ran = QTest::qWaitFor([&] { return model.showCollectionEditor(); }, 10'000);
    model.setShowCollectionEditor(false);
    return ran;
}

std::string openNewShotlist(AppModel& model)
{
    // Remembered so that a shotlist selected earlier is not taken for the new one; the wait also
    // needs its contents, not just the id.
    const std::optional<QString> before = model.selectedShotlistID();
    model.newShotlist();
    const bool opened = QTest::qWaitFor(
        [&] { return model.selectedShotlistID() && model.selectedShotlistID() != before && model.selectedShotlist(); },
        10'000);
    if (!opened)
        qFatal("no shotlist opened");
    return model.selectedShotlistID()->toStdString();
}

} // namespace quorv::test
