// The Shotlists page, the shotlist editor, its shot row (tiles, drop zones) and the shot
// inspector, offscreen over a prepared library (see ShotlistFootage.h), with drags made of
// synthetic drag events; and the C++ behind them: the shot row's list model, the candidate
// filter, the summary and the move targets.
#include "EditedClips.h"
#include "ModelFixture.h"
#include "OrganisationSupport.h"
#include "ShotlistFootage.h"
#include "ShotlistWindow.h"

#include "App/Model/ListEdits.h"
#include "App/Model/ShotCandidates.h"
#include "App/Model/ShotMoves.h"
#include "App/Model/ShotRows.h"
#include "App/Model/ShotlistSummary.h"
#include "TestSupport/Fixtures.h"
#include "TestSupport/GeneratedLibrary.h"

#include <QAbstractItemModelTester>
#include <QQmlExpression>
#include <QQmlProperty>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <map>
#include <random>

namespace quorv {

// Qt Test runs the private slots in the order declared here, and a slot with a matching _data slot
// runs once for each row that one adds. The tests of summaries, move targets and list edits call
// plain functions with made-up values; the others build a ShotlistWindow or a fixture of their
// own, so no test inherits another's catalogue. A window test mostly follows one course: write
// shotlists to the catalogue, show the page, open the editor, act by click, drag or model call,
// then wait for the view. What was stored is then read from the catalogue itself, since the view
// follows it only after a reload.
class ShotlistViewsTests : public QObject {
    Q_OBJECT

private slots:
    void summaries_data();
    void summaries();
    void moveTargets_data();
    void moveTargets();
    void listEdits_data();
    void listEdits();
    void listEditsOfRandomChanges();
    void rowsFollowReloadsByMovesNotResets();
    void candidates_data();
    void candidates();

    void dropZoneAlone();
    void dropTable_data();
    void dropTable();

    void tileNumbersAndMoves();
    void tileLooks();
    void tileNotesFollowTheSource();
    void tileSelection();

    void overviewCards();
    void newShotlistButtons();
    void editorEmptyAndFilled();
    void editorDetails();
    void leavingSaves_data();
    void leavingSaves();
    void leavingDoesNotRelinkARemovedCollection();
    void canonicallyEqualTitleIsNoChange();
    void candidateClicksAddOrReplace();

    void inspectorOfAnOpenSpace();
    void inspectorOfAClipShot();
    void inspectorFieldsAndSaving();
};

namespace {

// Takes the steps as a list model would, checking that each is valid where it is taken.
std::vector<std::string> replayed(std::vector<std::string> rows, const std::vector<std::string>& next,
                                  const ListEdits& edits)
{
    // Each removal is applied to the list as the earlier removals left it, so the plan's indexes
    // have to allow for rows already gone. A range that is empty or runs past the end gives a
    // one-row marker list instead. No test uses such an id, so the caller's comparison fails and
    // its output names the bad step.
    for (const ListEdits::Range& removal : edits.removals) {
        if (!(removal.first < removal.end && removal.end <= rows.size()))
            return {"bad removal"};
        // Ranges are half open: first is removed and end stays. A range from 1 to 3 over abcd
        // leaves ad.
        rows.erase(rows.begin() + std::ptrdiff_t(removal.first), rows.begin() + std::ptrdiff_t(removal.end));
    }
    // Moves come after the removals and are taken one at a time, so the indexes of the second move
    // count in the list the first one produced.
    for (const ListEdits::Move& move : edits.moves) {
        // A row placed before itself, or before the row following it, would stay where it is. Qt's
        // beginMoveRows refuses both, so a plan holding such a move could not be carried out by a
        // list model, even though the resulting order would be right.
        if (!(move.from < rows.size() && move.before <= rows.size() && move.before != move.from
              && move.before != move.from + 1))
            return {"bad move"};
        // The id is copied out first because the erase destroys the element it is read from.
        const std::string row = rows[move.from];
        rows.erase(rows.begin() + std::ptrdiff_t(move.from));
        // The target index counts in the list with the moved row still in it, so a move towards
        // the end shifts by one once the row is out. For abcdef, moving row 0 before 6 erases a,
        // leaves bcdef and inserts at 5, giving bcdefa. Moving row 5 before 0 needs no shift and
        // gives fabcde.
        rows.insert(rows.begin() + std::ptrdiff_t(move.before > move.from ? move.before - 1 : move.before), row);
    }
    // A reordering stands for many moves at once: position i of the result takes the row that
    // stood at reordering[i]. It must cover exactly the rows left after the removals, which the
    // size check ensures. An index out of range throws at the lookup, and a repeated one shows in
    // the caller's comparison because the ids are unique.
    if (edits.reordering) {
        if (edits.reordering->size() != rows.size())
            return {"bad reordering"};
        std::vector<std::string> reordered;
        for (const std::size_t source : *edits.reordering)
            reordered.push_back(rows.at(source));
        rows = reordered;
    }
    // An insertion's range counts in the final list and serves for both lists at once: rows first
    // to end of next go in at the same index here. That works only if everything before first is
    // already final, so the ranges have to ascend. For abcdef to xbcyzf, the removals leave bcf,
    // the range 0 to 1 gives xbcf, and 3 to 5 gives xbcyzf.
    for (const ListEdits::Range& insertion : edits.insertions) {
        if (!(insertion.first < insertion.end && insertion.first <= rows.size() && insertion.end <= next.size()))
            return {"bad insertion"};
        rows.insert(rows.begin() + std::ptrdiff_t(insertion.first), next.begin() + std::ptrdiff_t(insertion.first),
                    next.begin() + std::ptrdiff_t(insertion.end));
    }
    return rows;
}

// Sets just the fields the summary and the move targets are tested with; the rest keep their
// defaults. Passing nullopt for the clip makes the entry a space.
ShotEntry entry(const std::string& id, std::optional<std::string> clip, double duration)
{
    ShotEntry shot;
    shot.id = id;
    shot.clipID = std::move(clip);
    shot.duration = duration;
    return shot;
}

// A drop zone alone, counting the calls of its two functions; `accepting` and `receiving`
// are their answers.
const char* const kCountingZone = R"(
    ShotDropZone {
        property bool accepting: true
        property bool receiving: true
        property int asked: 0
        property int received: 0
        x: 100; y: 100; width: 40; height: 200; z: 100
        accepts: function (text) { asked += 1; return accepting }
        receive: function (text) { received += 1; return receiving }
    })";

// The shown texts under the item.
QStringList textsUnder(QQuickItem* item)
{
    // isVisible also answers for the parents, so a hidden item cuts off its whole subtree. A null
    // item gives an empty list, which lets a caller pass a lookup that found nothing.
    QStringList texts;
    if (!item || !item->isVisible())
        return texts;
    // Having a text is not enough: a button has one too, and the label inside it would then be
    // counted twice. Asking for a textFormat property as well picks the items that draw the text.
    // A parent's text comes before those of its children.
    const QVariant text = item->property("text");
    if (text.isValid() && item->metaObject()->indexOfProperty("textFormat") >= 0)
        texts.append(text.toString());
    for (QQuickItem* child : item->childItems())
        texts.append(textsUnder(child));
    return texts;
}

// Reads the text whether or not the item is visible, so tests that care about visibility ask
// shownItem separately. The marker for an item that was not found keeps an absent item from
// passing as one with an empty text.
QString textOf(QQuickItem* item, const QString& objectName)
{
    QQuickItem* found = test::ShotlistWindow::child(item, objectName);
    return found ? found->property("text").toString() : QStringLiteral("<none>");
}

// Runs the item's context-menu entry of that name (its `triggered`); false when disabled.
bool trigger(QQuickItem* item, const char* objectName)
{
    // findChild follows QObject parents and not the visual tree, so the entry is found without
    // opening its menu. The item itself must not be null. An entry that does not exist also gives
    // false, so a test expecting false relies on the name being right.
    QObject* entry = item->findChild<QObject*>(QString::fromLatin1(objectName));
    if (!entry || !entry->property("enabled").toBool())
        return false;
    // Invoking a signal by name emits it, so the handlers of the entry run as they would after a
    // real choice from the menu.
    return QMetaObject::invokeMethod(entry, "triggered");
}

// Null counts as not shown, so a lookup result can be passed straight in.
bool shownItem(QQuickItem* item)
{
    return item && test::WindowScene::shown(item);
}

// Waits until the commands invoked so far have run and the organisation data was read again.
bool refreshed(AppModel& model)
{
    // Settling comes first: a read started while commands are still under way could finish before
    // their changes are in. If the model does not settle, the answer is false and no read is
    // begun.
    if (!test::settle(model))
        return false;
    // The end of the read is reported through a callback, and qWaitFor keeps the event loop
    // running until it arrives or ten seconds have passed. Tests that wrote to the catalogue
    // directly also call this, so that the model has those changes before a page is opened.
    bool done = false;
    model.refreshOrganization([&done] { done = true; });
    return QTest::qWaitFor([&] { return done; }, 10'000);
}

// The shotlist as the catalogue holds it now; none once removed.
std::optional<Shotlist> storedShotlist(AppModel& model, const std::string& id)
{
    // Asks the catalogue and not the model's own list, which may still be waiting for a reload.
    // The shotlist is returned as a copy because the vector it was found in ends with this
    // function.
    const std::vector<Shotlist> lists = model.catalogue().shotlists();
    const auto found = std::ranges::find(lists, id, &Shotlist::id);
    return found == lists.end() ? std::nullopt : std::optional(*found);
}

// Clicks the candidate tile after scrolling the editor to the candidates.
void clickCandidate(test::ShotlistWindow& window, std::size_t index)
{
    // The candidates lie below the shot row, so the grid is scrolled to its end before the click
    // and back to its beginning afterwards. Without the way back, a following click on a shot tile
    // would aim at something scrolled out of sight.
    QQuickItem* grid = window.scene().item(QStringLiteral("candidateGrid"));
    QMetaObject::invokeMethod(grid, "positionViewAtEnd");
    // The tiles are looked up after the scroll, since scrolling can create and destroy them. The
    // index counts in the list as filtered at this moment, and one past the end throws.
    QQuickItem* tile = window.items(QStringLiteral("candidateTile")).at(index);
    window.scene().click(tile);
    QMetaObject::invokeMethod(grid, "positionViewAtBeginning");
}

// Sets the property from code: bindings to the text follow, but no key events are sent. Tests that
// need the Return key focus the field and press it themselves.
void setText(QQuickItem* field, const QString& text)
{
    field->setProperty("text", text);
}

} // namespace

void ShotlistViewsTests::summaries_data()
{
    QTest::addColumn<std::vector<ShotEntry>>("shots");
    QTest::addColumn<QString>("summary");

    QTest::newRow("empty") << std::vector<ShotEntry>{} << "0 shots \u00B7 0:00";
    // Fractions of a second are cut, not rounded up: 2.5 seconds show as 0:02. The count is
    // followed by the plural even for one.
    QTest::newRow("one shot keeps the plural") << std::vector{entry("a", "c", 2.5)} << "1 shots \u00B7 0:02";
    // The two spaces add 3 seconds each to the clip's 2.5, which makes 8.5 and shows as 0:08,
    // while the count stays at the one entry that has a clip.
    QTest::newRow("spaces add their length, not their count")
        << std::vector{entry("a", std::nullopt, 3), entry("b", std::nullopt, 3), entry("c", "c", 2.5)}
        << "1 shots \u00B7 0:08";
    // 3600 and 61 seconds make 3661, which is one hour, one minute and one second. Once there are
    // hours, the minutes are padded to two digits.
    QTest::newRow("over an hour") << std::vector{entry("a", "c", 3600), entry("b", "d", 61)} << "2 shots \u00B7 1:01:01";
}

void ShotlistViewsTests::summaries()
{
    QFETCH(std::vector<ShotEntry>, shots);
    QFETCH(QString, summary);
    QCOMPARE(shotlistSummary(shots), summary);
}

void ShotlistViewsTests::moveTargets_data()
{
    QTest::addColumn<QString>("shot");
    QTest::addColumn<bool>("later");
    // "-": no move; "end": to the end; else the id it goes before.
    QTest::addColumn<QString>("target");

    // The ends have nowhere to go: the first entry cannot move earlier nor the last one later, and
    // the answer is no move instead of a move to the same place.
    QTest::newRow("first earlier") << "a" << false << "-";
    QTest::newRow("second earlier") << "b" << false << "a";
    QTest::newRow("last earlier") << "d" << false << "c";
    // One place later for a means before c. Before b is where it already stands, so the target has
    // to skip the direct neighbour.
    QTest::newRow("first later") << "a" << true << "c";
    // With no entry after the neighbour to go before, moving c past d has to be expressed as a
    // move to the end.
    QTest::newRow("second-to-last later") << "c" << true << "end";
    QTest::newRow("last later") << "d" << true << "-";
    QTest::newRow("unknown") << "x" << true << "-";
}

void ShotlistViewsTests::moveTargets()
{
    QFETCH(QString, shot);
    QFETCH(bool, later);
    QFETCH(QString, target);
    const std::vector<ShotEntry> shots{entry("a", "c", 1), entry("b", std::nullopt, 1), entry("c", "c", 1),
                                       entry("d", "c", 1)};
    // The answer has two levels: no value at all means no move, while a value whose before is
    // empty means a move to the end. Mixing them up would turn a refused move into one to the end.
    const auto found = shotMoveTarget(shots, shot.toStdString(), later ? ShotMove::Later : ShotMove::Earlier);
    const QString described = !found ? QStringLiteral("-")
        : found->before             ? QString::fromStdString(*found->before)
                                    : QStringLiteral("end");
    QCOMPARE(described, target);
}

void ShotlistViewsTests::listEdits_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("next");
    // Moves expected, or -1 for one reordering.
    QTest::addColumn<int>("moves");

    // Each letter stands for one row id. The count of moves is part of the contract and not just
    // the final order: rows that keep their order among themselves should stay put while the
    // others move around them.
    QTest::newRow("unchanged") << "abcdef" << "abcdef" << 0;
    QTest::newRow("first to last") << "abcdef" << "bcdefa" << 1;
    QTest::newRow("last to first") << "abcdef" << "fabcde" << 1;
    // Only c changes its place relative to the others: a, b, d, e and f keep their order, so one
    // move after e is enough.
    QTest::newRow("middle to middle") << "abcdef" << "abdecf" << 1;
    // The middle bcde stays, and a and f each need a move of their own.
    QTest::newRow("swap of the ends") << "abcdef" << "fbcdea" << 2;
    // Of the old rows, b, c and f survive in their old order, so a, d and e are removed, x, y and
    // z are inserted, and nothing moves.
    QTest::newRow("removals and insertions only") << "abcdef" << "xbcyzf" << 0;
    // Dropping a, c and e leaves bdf, which has to become fbd: one move of f to the front. Then x
    // goes in before it and y at the end.
    QTest::newRow("moved, removed and inserted") << "abcdef" << "xfbdy" << 1;
    QTest::newRow("everything new") << "abc" << "xyz" << 0;
    QTest::newRow("emptied") << "abc" << "" << 0;
    QTest::newRow("filled") << "" << "abc" << 0;
    // In a full reversal no two rows keep their order, so one can stay and nine would have to
    // move. That is over the limit of four which listEdits passes, and the plan answers with one
    // reordering.
    QTest::newRow("reversed: over the move limit") << "abcdefghij" << "jihgfedcba" << -1;
}

void ShotlistViewsTests::listEdits()
{
    QFETCH(QString, current);
    QFETCH(QString, next);
    QFETCH(int, moves);
    // Turns abc into the ids a, b and c. The narrowing to char is enough because the rows use
    // plain ASCII letters.
    const auto ids = [](const QString& letters) {
        std::vector<std::string> found;
        for (const QChar letter : letters)
            found.emplace_back(1, char(letter.unicode()));
        return found;
    };
    // Few moves allowed, so that a reversal of ten exceeds them.
    const ListEdits edits = planListEdits(ids(current), ids(next), 4);
    // A plan with a reordering is reported as -1, whatever it holds in moves, so that one column
    // can state both kinds of plan.
    QCOMPARE(edits.reordering ? -1 : int(edits.moves.size()), moves);

    // The right number of moves can still lead to a wrong order. Replaying the plan shows that its
    // steps are valid in sequence and end in exactly the wanted list.
    QCOMPARE(replayed(ids(current), ids(next), edits), ids(next));
}

void ShotlistViewsTests::listEditsOfRandomChanges()
{
    // The seed is fixed so that a failing round comes back on the next run with the same build.
    std::mt19937 random(20261218);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> current;
        // The size is drawn once, in the loop's initialiser, and lies between 0 and 39, so empty
        // lists occur among the rounds too.
        for (int id = 0, size = int(random() % 40); id < size; ++id)
            current.push_back("c" + std::to_string(id));
        std::vector<std::string> next;
        // The generator is captured by reference; a copy would leave the outer one where it was,
        // and the later draws would repeat these numbers. About one row in five is dropped.
        std::copy_if(current.begin(), current.end(), std::back_inserter(next), [&random](const std::string&) {
            return random() % 5 != 0;
        });
        // New rows get another prefix than the old ones, so ids stay unique within a list, and a
        // row dropped above cannot return under its old id.
        for (int id = 0, added = int(random() % 6); id < added; ++id)
            next.push_back("n" + std::to_string(id));
        std::shuffle(next.begin(), next.end(), random);
        // Odd rounds allow far more moves than the 39 rows at most could need, so they test the
        // plan made of moves. Even rounds allow three, which pushes well-shuffled lists over to a
        // reordering.
        const ListEdits edits = planListEdits(current, next, round % 2 ? 1000 : 3);
        // Just the result is compared here, as the number of moves to expect is not known for
        // random lists.
        QCOMPARE(replayed(current, next, edits), next);
    }
}

// A view throws away its delegates when a model resets, so this test has the shot row follow
// reloads by moves, insertions, removals and changes, counted with signal spies. It runs one
// ShotRows through a move, an added space, a removal, a selection and the closing of the shotlist.
void ShotlistViewsTests::rowsFollowReloadsByMovesNotResets()
{
    test::ShotlistWindow window;
    QVERIFY(window.start());
    AppModel& model = window.model();
    const std::string list = window.makeShotlist("Rows", {"Beach_02.mov", "A001.mov", "", "Ten.mp4"});
    const std::vector<std::string> ids = window.shotIDs(list);
    model.openShotlist(QString::fromStdString(list));
    ShotRows rows;
    // The tester is attached before the model is set, so it watches the first filling as well. It
    // checks that the signals agree with the row counts and indexes, and reports a breach as a
    // test failure.
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
    rows.setModel(&model);
    QTRY_COMPARE(rows.count(), 4);
    // Reads the ids through the model's data as a view would, not from the AppModel, so the order
    // compared is the one the rows really present.
    auto order = [&rows] {
        QStringList shown;
        for (int row = 0; row < rows.rowCount(); ++row)
            shown.append(rows.data(rows.index(row), ShotRows::ShotIDRole).toString());
        return shown;
    };
    auto text = [&rows](int row, ShotRows::Role role) { return rows.data(rows.index(row), role); };
    QCOMPARE(text(0, ShotRows::NumberRole).toString(), QStringLiteral("01"));
    QCOMPARE(text(0, ShotRows::CaptionRole).toString(), QStringLiteral("Selected moment"));
    QCOMPARE(text(0, ShotRows::LengthRole).toString(), QStringLiteral("0:02"));
    QVERIFY(text(0, ShotRows::StillRole).toUrl().isLocalFile());
    QCOMPARE(text(0, ShotRows::ReasonRole).toString(), QString());
    // Row 2 was made from an empty file name, which stands for a space: it has its own caption, no
    // length and an empty still address.
    QCOMPARE(text(2, ShotRows::CaptionRole).toString(), QStringLiteral("Choose a shot"));
    QCOMPARE(text(2, ShotRows::LengthRole).toString(), QStringLiteral("0:00"));
    QCOMPARE(text(2, ShotRows::StillRole).toUrl(), QUrl());
    // Each end of the row blocks one direction. Row 2 is the second to last and can still move
    // later; row 3 cannot.
    QCOMPARE(text(0, ShotRows::CanMoveEarlierRole).toBool(), false);
    QCOMPARE(text(1, ShotRows::CanMoveEarlierRole).toBool(), true);
    QCOMPARE(text(2, ShotRows::CanMoveLaterRole).toBool(), true);
    QCOMPARE(text(3, ShotRows::CanMoveLaterRole).toBool(), false);
    // This is the text a dragged tile carries. dropTable builds the same prefix and id by hand, so
    // a change of the format has to be made in both tests.
    QCOMPARE(text(3, ShotRows::PayloadRole).toString(), QStringLiteral("quorv-shot:") + QString::fromStdString(ids[3]));

    // The spies start after the first filling, so the counts below belong to the edits made from
    // here on.
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy moves(&rows, &QAbstractItemModel::rowsMoved);
    QSignalSpy inserts(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(&rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changes(&rows, &QAbstractItemModel::dataChanged);

    // The last to the front: one move, and the numbers and move flags follow.
    model.moveShot(QString::fromStdString(ids[3]), QString::fromStdString(ids[0]));
    QTRY_COMPARE(order().first(), QString::fromStdString(ids[3]));
    QCOMPARE(order(), (QStringList{QString::fromStdString(ids[3]), QString::fromStdString(ids[0]),
                                   QString::fromStdString(ids[1]), QString::fromStdString(ids[2])}));
    // One signal for the whole step: the last row moves to the front and the other three shift
    // without being moved themselves.
    QCOMPARE(moves.size(), 1);
    QCOMPARE(text(0, ShotRows::NumberRole).toString(), QStringLiteral("01"));
    QCOMPARE(text(1, ShotRows::NumberRole).toString(), QStringLiteral("02"));
    QCOMPARE(text(0, ShotRows::CanMoveEarlierRole).toBool(), false);
    QCOMPARE(text(3, ShotRows::CanMoveLaterRole).toBool(), false);
    // Numbers and move flags follow from the position, so they also change for rows that did not
    // move. Without dataChanged a view would go on showing the old ones.
    QVERIFY(!changes.isEmpty());

    // A new space at the end, then a removal in the middle.
    model.addGap();
    QTRY_COMPARE(rows.count(), 5);
    QCOMPARE(inserts.size(), 1);
    // After the move and the added space the order is ids 3, 0, 1, 2 and the space, so index 1 is
    // the shot with ids[0]. The checks below rely on it: that id is gone, and ids[1] has taken
    // over row 1 with the number 02.
    model.removeShot(qml::ShotEntry(model.currentShots()[1]));
    QTRY_COMPARE(rows.count(), 4);
    QCOMPARE(removals.size(), 1);
    QVERIFY(!order().contains(QString::fromStdString(ids[0])));
    QCOMPARE(text(1, ShotRows::NumberRole).toString(), QStringLiteral("02"));

    // Selection changes one row's flag; the selected row reads selected.
    changes.clear();
    rows.toggleSelection(QString::fromStdString(ids[1]));
    QTRY_VERIFY(text(1, ShotRows::SelectedRole).toBool());
    // Announcing more than the one row would make a view refresh tiles whose look has not changed.
    QCOMPARE(changes.size(), 1);
    QCOMPARE(model.selectedShotID(), QString::fromStdString(ids[1]));
    // A second toggle on the same entry takes the selection back. Both checks follow without a
    // wait, so the model and the row's flag must have changed by the time the call returns.
    rows.toggleSelection(QString::fromStdString(ids[1]));
    QVERIFY(!model.selectedShotID());
    QVERIFY(!text(1, ShotRows::SelectedRole).toBool());
    QCOMPARE(resets.size(), 0);

    // Closing the shotlist empties the row by removals too.
    model.setSelectedShotlistID(std::nullopt);
    QTRY_COMPARE(rows.count(), 0);
    QCOMPARE(resets.size(), 0);
}

void ShotlistViewsTests::candidates_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("names");

    // The constant is a file name whose accented letter is stored decomposed, as a plain letter
    // and a combining mark. The last four characters, the dot and the extension, are cut off
    // because candidates are shown by their bare names.
    const QString cafe = QString::fromUtf8(test::kCafeNFD).chopped(4);
    QTest::newRow("no query: every clip read, in library order")
        << "" << QStringList{"A001", "Beach_02", cafe, "Diary", "Ten"};
    // Diary does not have the word in its name and is found by its notes. Beach_02 matches by name
    // although the case differs.
    QTest::newRow("name, else notes, ignoring case") << "beach" << QStringList{"Beach_02", "Diary"};
    // Two of the files end in .mov, so this row would list them if the filter looked at whole file
    // names.
    QTest::newRow("extensions are not part of the name") << "mov" << QStringList{};
    // Case is folded but accents are not: the plain e does not match the accented one. The next
    // two rows show that the two ways of encoding the accent do match each other.
    QTest::newRow("diacritics count") << "cafe" << QStringList{};
    QTest::newRow("composed query finds the decomposed name") << "Caf\u00E9" << QStringList{cafe};
    QTest::newRow("upper-case accented query") << "CAF\u00C9" << QStringList{cafe};
    // No name listed here has a space in it, so the match comes from the notes of Diary. A query
    // that was trimmed would be empty and list five clips.
    QTest::newRow("a space is not trimmed away") << " " << QStringList{"Diary"};
    QTest::newRow("the unread clip never") << "unread" << QStringList{};
}

void ShotlistViewsTests::candidates()
{
    QFETCH(QString, query);
    QFETCH(QStringList, names);
    test::ShotlistWindow window;
    QVERIFY(window.setup.start());
    ShotCandidates candidates;
    QAbstractItemModelTester tester(&candidates, QAbstractItemModelTester::FailureReportingMode::QtTest);
    candidates.setModel(&window.model());
    // The wait for the unfiltered list comes first. Otherwise the rows that expect no names could
    // pass simply because nothing was loaded yet.
    QTRY_COMPARE(candidates.count(), 5);
    // The result is read right after this call with no wait, so the filter has to apply at once.
    candidates.setQuery(query);
    QStringList shown;
    for (int row = 0; row < candidates.rowCount(); ++row)
        shown.append(candidates.data(candidates.index(row), ShotCandidates::NameRole).toString());
    QCOMPARE(shown, names);
    // Rows that expect no names have no first row to ask for a payload or a cover.
    if (!names.isEmpty()) {
        const QVariant payload = candidates.data(candidates.index(0), ShotCandidates::PayloadRole);
        QVERIFY(payload.toString().startsWith(QStringLiteral("quorv-clip:")));
        QVERIFY(candidates.data(candidates.index(0), ShotCandidates::CoverRole).toUrl().isLocalFile());
    }
}

// Tests the zone's own protocol apart from any shotlist. The zone asks accepts while a drag hovers
// and again at the drop, and calls receive only after a yes. The counters run on through the
// blocks, so each expected number includes the calls made before it.
void ShotlistViewsTests::dropZoneAlone()
{
    test::ShotlistWindow window;
    QVERIFY(window.start());
    test::WindowScene& scene = window.scene();
    QQuickItem* zone = scene.create(kCountingZone);
    QVERIFY(zone);
    // Only the zone judges these drags: the window's folder drop stays out of it.
    scene.item(QStringLiteral("folderDropArea"))->setEnabled(false);
    QQuickItem* fill = test::ShotlistWindow::child(zone, QStringLiteral("dropZoneFill"));
    // The colour is read afresh at each call. A value kept from the start would not show the
    // highlight going on and off.
    auto highlighted = [&] { return fill->property("color").value<QColor>() == QColor("#82E8B1"); };
    QCOMPARE(fill->property("color").value<QColor>(), QColor("#3A3A3D"));

    // Files only: no highlight, refused, no call.
    {
        test::SyntheticDrag drag(scene.window(), std::nullopt);
        drag.enter(zone);
        drag.move(zone);
        QVERIFY(!zone->property("targeted").toBool());
        QVERIFY(!drag.drop(zone));
        // A drag without text is turned away before the zone's functions are called, so accepts
        // need not cope with one.
        QCOMPARE(zone->property("asked").toInt(), 0);
        QCOMPARE(zone->property("received").toInt(), 0);
    }
    // Refused text: no highlight, refused, no receive.
    zone->setProperty("accepting", false);
    {
        test::SyntheticDrag drag(scene.window(), QStringLiteral("hello"));
        QVERIFY(!drag.enter(zone));
        QVERIFY(!highlighted());
        QVERIFY(!drag.drop(zone));
        // The lower bound leaves open how often the zone asks between entering and dropping. What
        // counts is that it asked and still did not call receive.
        QVERIFY(zone->property("asked").toInt() >= 1);
        QCOMPARE(zone->property("received").toInt(), 0);
    }
    // Accepted while hovering, refused at the drop: no receive, highlight cleared.
    zone->setProperty("accepting", true);
    {
        test::SyntheticDrag drag(scene.window(), QStringLiteral("payload"));
        QVERIFY(drag.enter(zone));
        QVERIFY(drag.move(zone));
        QVERIFY(highlighted());
        // The answer changes between the last move and the drop. The zone therefore may not rely
        // on what it heard while hovering; if it did, receive would be called here.
        zone->setProperty("accepting", false);
        QVERIFY(!drag.drop(zone));
        QCOMPARE(zone->property("received").toInt(), 0);
        QVERIFY(!highlighted());
    }
    // receive answering false: not taken, cleared; answering true: taken as a move.
    zone->setProperty("accepting", true);
    zone->setProperty("receiving", false);
    {
        test::SyntheticDrag drag(scene.window(), QStringLiteral("payload"));
        QVERIFY(drag.enter(zone));
        QVERIFY(!drag.drop(zone));
        // This is the first receive of the whole test, as the blocks above demand a count of zero.
        // The call was made and answered false, so the drop is reported as not taken.
        QCOMPARE(zone->property("received").toInt(), 1);
        QVERIFY(!highlighted());
    }
    zone->setProperty("receiving", true);
    {
        test::SyntheticDrag drag(scene.window(), QStringLiteral("payload"));
        QVERIFY(drag.enter(zone));
        QVERIFY(drag.drop(zone));
        // The move action is what tells the source of the drag how the drop was taken. A tile
        // answers with a copy instead, as dropTable checks.
        QCOMPARE(drag.dropAction(), Qt::MoveAction);
        QCOMPARE(zone->property("received").toInt(), 2);
        QVERIFY(!highlighted());
    }
    // Leaving clears at once; entering again asks again.
    {
        test::SyntheticDrag drag(scene.window(), QStringLiteral("payload"));
        QVERIFY(drag.enter(zone));
        QVERIFY(highlighted());
        drag.leave();
        QVERIFY(!highlighted());
        // The count is read after leaving, so the difference covers the second entry alone:
        // exactly one more question.
        const int asked = zone->property("asked").toInt();
        QVERIFY(drag.enter(zone));
        QCOMPARE(zone->property("asked").toInt(), asked + 1);
        drag.leave();
    }
    // A zone whose functions were never set refuses everything.
    QQuickItem* plain = scene.create("ShotDropZone { x: 300; y: 100; width: 40; height: 200; z: 100 }");
    QVERIFY(plain);
    // The text has the prefix of a real clip payload, which shows that the refusal comes from the
    // unset functions and not from an unsuitable text.
    test::SyntheticDrag drag(scene.window(), QStringLiteral("quorv-clip:anything"));
    QVERIFY(!drag.enter(plain));
    QVERIFY(!plain->property("targeted").toBool());
    QVERIFY(!drag.drop(plain));
}

// Each row gives one drop in a small notation which dropTable turns into real ids and items. The
// order column describes the whole shotlist afterwards, so a row also shows that the other entries
// were left alone.
void ShotlistViewsTests::dropTable_data()
{
    // Entries A, B, C (Beach_02, A001, Ten; B with a role and notes) in an open shotlist.
    QTest::addColumn<QString>("payload");  // "shot:<label>", "clip:<file>", or "others" (texts refused)
    QTest::addColumn<QString>("target");   // "zone:<label>", "end", "tile:<label>"
    QTest::addColumn<bool>("zoneTakes");   // a zone highlights and takes it
    QTest::addColumn<QString>("order");    // labels after the drop; "new" for a new entry, "=<file>" a replaced clip

    QTest::newRow("shot before a zone's entry") << "shot:C" << "zone:A" << true << "C A B";
    QTest::newRow("shot to the end zone") << "shot:A" << "end" << true << "B C A";
    QTest::newRow("shot before a tile, replacing nothing") << "shot:C" << "tile:A" << true << "C A B";
    // A shot dropped on itself is accepted and highlighted like any other, and the order simply
    // stays the same. The next row expects the same of its tile.
    QTest::newRow("shot on its own zone") << "shot:B" << "zone:B" << true << "A B C";
    QTest::newRow("shot on its own tile") << "shot:B" << "tile:B" << true << "A B C";
    // A clip dropped on a zone becomes an entry of its own in front of the zone's shot. Dropped on
    // a tile, as in the last of these rows, it takes over the footage of the existing entry.
    QTest::newRow("clip at a zone") << "clip:Diary.mp4" << "zone:B" << true << "A new B C";
    QTest::newRow("clip at the end zone") << "clip:Diary.mp4" << "end" << true << "A B C new";
    QTest::newRow("clip replaces a tile's footage") << "clip:Diary.mp4" << "tile:B" << true << "A B=Diary.mp4 C";
    // Every other text: a zone refuses it without a highlight, a tile takes it and nothing changes.
    for (const char* target : {"zone:B", "end", "tile:B"})
        QTest::addRow("other texts on %s", target) << "others" << target << false << "A B C";
}

void ShotlistViewsTests::dropTable()
{
    QFETCH(QString, payload);
    QFETCH(QString, target);
    QFETCH(bool, zoneTakes);
    QFETCH(QString, order);
    test::ShotlistWindow window;
    QVERIFY(window.start());
    AppModel& model = window.model();
    // The second shotlist supplies the id of a shot that exists but does not belong to the open
    // list. A zone has to refuse it all the same.
    const std::string other = window.makeShotlist("Other", {"Ten.mp4"});
    const std::string list = window.makeShotlist("Table", {"Beach_02.mov", "A001.mov", "Ten.mp4"});
    const std::vector<std::string> ids = window.shotIDs(list);
    // Role and notes are written before the page opens, so that a replacement of the clip can be
    // seen to leave them alone.
    model.catalogue().annotateShot(ids[1], "Detail", "Keep the pier");
    const std::map<QString, std::string> labels{{"A", ids[0]}, {"B", ids[1]}, {"C", ids[2]}};
    const std::map<std::string, std::string> files{{ids[0], "Beach_02.mov"}, {ids[1], "A001.mov"},
                                                   {ids[2], "Ten.mp4"}};
    QVERIFY(window.showPage());
    QVERIFY(window.openEditor(list));

    // The payload's text, with clip files and shot labels turned into ids.
    QStringList texts{payload};
    // This row stands for five texts: a clip that is not among the candidates, a shot of the other
    // shotlist, a prefix in capitals, a prefix after a space, and a plain word. The prefix thus
    // has to match exactly and at the very start.
    if (payload == QStringLiteral("others")) {
        const QString diary = QString::fromStdString(test::shotlistClip("Diary.mp4"));
        texts = QStringList{QStringLiteral("quorv-clip:") + QString::fromStdString(test::shotlistClip("Unread.mp4")),
                            QStringLiteral("quorv-shot:") + QString::fromStdString(window.shotIDs(other).front()),
                            QStringLiteral("QUORV-CLIP:") + diary, QStringLiteral(" quorv-clip:") + diary,
                            QStringLiteral("hello")};
    }
    // Taken by reference so that the branches below overwrite the list's first text. For others
    // neither branch applies and the five texts stay as built. The prefixes used in payloads and
    // targets all have five characters, which is why mid(5) fits each of them.
    QString& text = texts.front();
    if (payload.startsWith(QStringLiteral("shot:")))
        text = QStringLiteral("quorv-shot:") + QString::fromStdString(labels.at(payload.mid(5)));
    else if (payload.startsWith(QStringLiteral("clip:")))
        text = QStringLiteral("quorv-clip:") + QString::fromStdString(test::shotlistClip(payload.mid(5).toStdString()));

    QQuickItem* item = target == QStringLiteral("end") ? window.endZone()
        : target.startsWith(QStringLiteral("zone:"))   ? window.zoneBefore(labels.at(target.mid(5)))
                                                       : window.tile(labels.at(target.mid(5)));
    QVERIFY(item);
    const bool onTile = target.startsWith(QStringLiteral("tile:"));
    for (const QString& dragged : texts) {
        // A new drag is made for each text, all of them onto the same item. That is possible
        // because several texts occur only in the rows where nothing may change.
        test::SyntheticDrag drag(window.scene().window(), dragged);
        drag.enter(item);
        drag.move(item);
        if (!onTile)
            QCOMPARE(item->property("targeted").toBool(), zoneTakes);
        // A tile takes every plain text (as a copy) and decides later; a zone only what it accepts.
        QCOMPARE(drag.drop(item), onTile || zoneTakes);
        if (onTile)
            QCOMPARE(drag.dropAction(), Qt::CopyAction);
        else
            QVERIFY(!item->property("targeted").toBool());
        // The tile's drop applies on a later turn.
        bool marked = false;
        // Queued calls in one thread run in the order they were posted, so once this marker is
        // set, a call the drop queued before it has run too. Only then does refreshed, after the
        // loop, wait for the command that call started.
        QMetaObject::invokeMethod(&model, [&marked] { marked = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(marked);
    }
    QVERIFY(refreshed(model));

    QStringList shown;
    for (const ShotEntry& shot : model.currentShots()) {
        // Looks the entry up by id, not by clip, as two entries may show the same footage. An id
        // outside the three labels is the entry that the drop created, and it has to hold the
        // dropped clip.
        const auto label = std::ranges::find_if(labels, [&](const auto& pair) { return pair.second == shot.id; });
        if (label == labels.end()) {
            shown.append(QStringLiteral("new"));
            QCOMPARE(shot.clipID, test::shotlistClip("Diary.mp4"));
            continue;
        }
        QString token = label->first;
        // A known entry with another clip than it began with has been replaced. With the payload
        // clip:Diary.mp4 on B the token becomes B=Diary.mp4, and role, notes and the middle
        // position must have survived.
        if (shot.clipID != test::shotlistClip(files.at(shot.id))) {
            token += QStringLiteral("=") + QString::fromStdString(payload.mid(5).toStdString());
            QCOMPARE(shot.role, std::string("Detail"));
            QCOMPARE(shot.notes, std::string("Keep the pier"));
            QCOMPARE(shot.position, 1);
        }
        shown.append(token);
    }
    QCOMPARE(shown.join(' '), order);
    // Refused texts leave no notice either; a drop that does not fit is simply ignored.
    QVERIFY(!model.message());
}


// A hundred spaces are enough to see the numbers grow from two padded digits to three, and long
// enough that the row has to be scrolled to reach its far tiles.
void ShotlistViewsTests::tileNumbersAndMoves()
{
    test::ShotlistWindow window;
    QVERIFY(window.start());
    AppModel& model = window.model();
    const std::string list = window.makeShotlist("Hundred", std::vector<std::string>(100, ""));
    const std::vector<std::string> ids = window.shotIDs(list);
    QVERIFY(window.showPage());
    model.openShotlist(QString::fromStdString(list));
    QTRY_VERIFY(window.tile(ids[0]));
    QCOMPARE(textOf(window.tile(ids[0]), QStringLiteral("shotNumber")), QStringLiteral("01"));
    QVERIFY(!trigger(window.tile(ids[0]), "moveEarlierItem"));
    QQuickItem* row = window.scene().item(QStringLiteral("shotRow"));
    for (const auto& [index, number] : {std::pair{9, "10"}, std::pair{99, "100"}}) {
        // The row creates tiles just around its visible part, so a far one has to be scrolled to
        // before it can be looked up. Mode 0 puts the index at the beginning of the view; the 1
        // used further down centres it.
        QMetaObject::invokeMethod(row, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 0));
        QTRY_VERIFY(window.tile(ids[std::size_t(index)]));
        QCOMPARE(textOf(window.tile(ids[std::size_t(index)]), QStringLiteral("shotNumber")), QString::fromLatin1(number));
    }
    QVERIFY(!trigger(window.tile(ids[99]), "moveLaterItem"));

    // Later on the second-to-last makes it the last; earlier on the second makes it the first.
    QVERIFY(trigger(window.tile(ids[98]), "moveLaterItem"));
    // Waits on the stored order in the catalogue, as the menu entry only starts the command.
    QTRY_COMPARE(window.shotIDs(list).back(), ids[98]);
    QMetaObject::invokeMethod(row, "positionViewAtIndex", Q_ARG(int, 0), Q_ARG(int, 1));
    QTRY_VERIFY(window.tile(ids[1]));
    QVERIFY(trigger(window.tile(ids[1]), "moveEarlierItem"));
    QTRY_COMPARE(window.shotIDs(list).front(), ids[1]);
    // The swap shows in both numbers. They are awaited because the tiles follow the catalogue
    // after a reload.
    QTRY_COMPARE(textOf(window.tile(ids[1]), QStringLiteral("shotNumber")), QStringLiteral("01"));
    QTRY_COMPARE(textOf(window.tile(ids[0]), QStringLiteral("shotNumber")), QStringLiteral("02"));
    QVERIFY(!model.message());
}

void ShotlistViewsTests::tileLooks()
{
    test::ShotlistWindow window;
    QVERIFY(window.start());
    AppModel& model = window.model();
    const std::string list = window.makeShotlist("Looks", {"", "", "Beach_02.mov"});
    std::vector<std::string> ids = window.shotIDs(list);
    // A clip shot without a still, and a role on the second space; a role is shown as typed.
    const Clip ten = test::snapshotClip(model, test::shotlistClip("Ten.mp4"));
    // The id is appended to the list, so ids[3] is this shot from here on.
    ids.push_back(model.catalogue().addShot(list, ten.id, 1, 2, std::nullopt, std::nullopt, "", std::nullopt));
    // Written straight into the database, before the page reads it: the entry keeps its clip and
    // loses just its still.
    test::executeSQL(window.setup.storage(), "UPDATE shots SET framePath = NULL WHERE id = '" + ids[3] + "'");
    model.catalogue().annotateShot(ids[1], "Q&A <b>1</b>", "");
    QVERIFY(window.showPage());
    QVERIFY(window.openEditor(list));

    QQuickItem* space = window.tile(ids[0]);
    QVERIFY(shownItem(test::ShotlistWindow::child(space, QStringLiteral("shotPlaceholder"))));
    QCOMPARE(textOf(space, QStringLiteral("shotCaption")), QStringLiteral("Choose a shot"));
    QCOMPARE(textOf(space, QStringLiteral("shotLength")), QStringLiteral("0:00"));
    QVERIFY(!shownItem(test::ShotlistWindow::child(space, QStringLiteral("shotReason"))));
    // The role contains an ampersand and tags, which a label guessing its format would interpret.
    // Checking the text alone would not catch that, hence the check of the plain text format after
    // it.
    QCOMPARE(textOf(window.tile(ids[1]), QStringLiteral("shotCaption")), QStringLiteral("Q&A <b>1</b>"));
    QCOMPARE(test::ShotlistWindow::child(window.tile(ids[1]), QStringLiteral("shotCaption"))->property("textFormat").toInt(),
             int(Qt::PlainText));
    QVERIFY(!shownItem(test::ShotlistWindow::child(window.tile(ids[2]), QStringLiteral("shotPlaceholder"))));
    QCOMPARE(textOf(window.tile(ids[2]), QStringLiteral("shotLength")), QStringLiteral("0:02"));
    QQuickItem* stillless = window.tile(ids[3]);
    QVERIFY(shownItem(test::ShotlistWindow::child(stillless, QStringLiteral("shotPlaceholder"))));
    // A lost still is not a lost clip. The placeholder picture appears, but the caption remains
    // that of a chosen shot and no reason is given.
    QCOMPARE(textOf(stillless, QStringLiteral("shotCaption")), QStringLiteral("Selected moment"));
    QVERIFY(!shownItem(test::ShotlistWindow::child(stillless, QStringLiteral("shotReason"))));
    QVERIFY(window.scene().missingSymbols().isEmpty());
}

void ShotlistViewsTests::tileNotesFollowTheSource()
{
    // A library of its own: its files are rewritten and deleted.
    test::GeneratedLibrary own;
    // Three files with the same content, told apart by their names. What happens to each later on
    // is the only difference between them.
    for (const char* file : {"Keep.mp4", "Gone.mp4", "Stay.mp4"})
        own.addFile(test::testPatternClip(1.0, 64, 36, "one.mp4"), file);
    own.scan();
    own.prepare();
    AppModelOptions options = test::modelOptions(own.storage());
    // The test is about the notes on tiles, so nothing should be heard from the players.
    options.mutePlayers = true;
    test::ModelFixture fixture(options);
    QVERIFY(fixture.waitForStartup());
    AppModel& model = fixture.model();
    Catalogue& catalogue = model.catalogue();
    const std::string list = catalogue.createShotlist("Notes", std::nullopt);
    std::map<std::string, std::string> shots;
    for (const char* file : {"Keep.mp4", "Gone.mp4", "Stay.mp4"})
        shots[file] = catalogue.addShot(list, own.clipID(file), 0, 1, std::nullopt, std::nullopt, "", std::nullopt);
    QVERIFY(refreshed(model));
    test::WindowScene scene(model, fixture.thumbnails());
    model.openShotlist(QString::fromStdString(list));
    // Gives an empty text when the tile shows no note, and a marker when the tile itself is not
    // there. A tile that has not been created yet therefore cannot pass for one without a note.
    auto note = [&](const char* file) {
        for (QQuickItem* tile : test::itemsNamed(scene.window().contentItem(), QStringLiteral("shotTile")))
            if (tile->property("shotID").toString() == QString::fromStdString(shots[file])) {
                QQuickItem* reason = test::ShotlistWindow::child(tile, QStringLiteral("shotReason"));
                return shownItem(reason) ? reason->property("text").toString() : QString();
            }
        return QStringLiteral("<no tile>");
    };
    QTRY_COMPARE(note("Keep.mp4"), QString());

    // The path stays and the content changes: a clip of two seconds replaces one of a single
    // second. The shot still refers to the earlier content, so its tile asks for a new choice.
    std::filesystem::copy_file(test::testPatternClip(2.0, 64, 36, "two.mp4"), own.footage() / "Keep.mp4",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(own.footage() / "Gone.mp4");
    model.startIndexing(true);
    QTRY_COMPARE_WITH_TIMEOUT(note("Keep.mp4"), QStringLiteral("Source changed \u00B7 choose this shot again"), 30'000);
    QTRY_COMPARE_WITH_TIMEOUT(note("Gone.mp4"),
                              QStringLiteral("This file was removed from its source. Refresh your results."), 30'000);
    // The untouched file is judged only when indexing has finished; before that, a note wrongly
    // given to it might still be on its way. It also keeps a late indexing result from replacing
    // the snapshot that is edited below.
    QTRY_VERIFY_WITH_TIMEOUT(!model.progress().running, 30'000);
    QCOMPARE(note("Stay.mp4"), QString());

    // The drive is taken offline in the snapshot the model receives, with the files left in place
    // on disk. That leads to the offline note instead of the one for a removed file.
    model.receive(test::edited(model, [](LibrarySnapshot& snapshot) { snapshot.roots.front().available = false; }),
                  model.progress());
    QTRY_COMPARE(note("Stay.mp4"), QStringLiteral("Source drive offline"));
}

void ShotlistViewsTests::tileSelection()
{
    test::ShotlistWindow window;
    QVERIFY(window.start());
    AppModel& model = window.model();
    const std::string list = window.makeShotlist("Selection", {"Beach_02.mov", "A001.mov", "Ten.mp4"});
    const std::vector<std::string> ids = window.shotIDs(list);
    QVERIFY(window.showPage());
    QVERIFY(window.openEditor(list));
    test::WindowScene& scene = window.scene();

    scene.click(test::ShotlistWindow::child(window.tile(ids[1]), QStringLiteral("shotBodyArea")));
    QTRY_COMPARE(model.selectedShotID(), QString::fromStdString(ids[1]));
    QTRY_VERIFY(window.tile(ids[1])->property("selected").toBool());
    // The same click target both selects and deselects, so a test that clicks a selected tile
    // again loses the selection.
    scene.click(test::ShotlistWindow::child(window.tile(ids[1]), QStringLiteral("shotBodyArea")));
    QTRY_VERIFY(!model.selectedShotID());
    scene.click(test::ShotlistWindow::child(window.tile(ids[0]), QStringLiteral("shotBodyArea")));
    QTRY_COMPARE(model.selectedShotID(), QString::fromStdString(ids[0]));

    // Removing the selected entry clears the selection and renumbers the rest.
    scene.click(test::ShotlistWindow::child(window.tile(ids[0]), QStringLiteral("removeShotButton")));
    // Waits for the tile to go, then expects the selection to be gone already. A selection left on
    // a removed entry would have the next candidate click try to replace it.
    QTRY_VERIFY(!window.tile(ids[0]));
    QVERIFY(!model.selectedShotID());
    QTRY_COMPARE(textOf(window.tile(ids[1]), QStringLiteral("shotNumber")), QStringLiteral("01"));
    QCOMPARE(textOf(window.tile(ids[2]), QStringLiteral("shotNumber")), QStringLiteral("02"));
}

void ShotlistViewsTests::overviewCards()
{
    test::ShotlistWindow window;
    QVERIFY(window.start());
    AppModel& model = window.model();
    QVERIFY(window.showPage());
    test::WindowScene& scene = window.scene();
    // Checks the page as it looks without any shotlist before the first is made, as the later part
    // of the test fills it.
    QTRY_VERIFY(shownItem(scene.item(QStringLiteral("paperTile"))));
    const QStringList empty = scene.shownTexts();
    for (const char* text : {"Shotlists", "Turn your footage into stories.", "New shotlist", "My shotlists",
                             "Start a page for the moments\nyou want to use together."})
        QVERIFY2(empty.contains(QString::fromUtf8(text)), text);
    QVERIFY(window.items(QStringLiteral("shotlistCard")).empty());
    QCOMPARE(window.items(QStringLiteral("paperTile")).size(), std::size_t(1));

    const std::string collection = model.catalogue().createCollection("Harbour films");
    // Filed is made before the other three, which puts it last in the order by latest update that
    // is checked below.
    const std::string filed = model.catalogue().createShotlist("Filed", collection);
    window.makeShotlist("Empty", {});
    window.makeShotlist("Seven", std::vector<std::string>(7, "Ten.mp4"));
    window.makeShotlist("Mixed", {"", "", "Beach_02.mov"});
    // Looks the card up by title at each call, because a reload may put other items in its place.
    // Titles are unique here, so the first match is the right one.
    auto card = [&](const QString& title) -> QQuickItem* {
        for (QQuickItem* item : window.items(QStringLiteral("shotlistCard")))
            if (textOf(item, QStringLiteral("cardTitle")) == title)
                return item;
        return nullptr;
    };
    QTRY_VERIFY(card(QStringLiteral("Mixed")) && card(QStringLiteral("Filed")));
    // Most recently updated first; the paper tile last.
    QStringList titles;
    for (QQuickItem* item : window.items(QStringLiteral("shotlistCard")))
        titles.append(textOf(item, QStringLiteral("cardTitle")));
    QCOMPARE(titles, (QStringList{"Mixed", "Seven", "Empty", "Filed"}));

    QVERIFY(textsUnder(card(QStringLiteral("Empty"))).contains(QStringLiteral("A sequence starts with a moment.")));
    QCOMPARE(textOf(card(QStringLiteral("Empty")), QStringLiteral("cardSummary")), QStringLiteral("0 shots \u00B7 0:00"));
    auto stripItems = [&](const QString& title) { return test::itemsNamed(card(title), QStringLiteral("stripItem")); };
    // The strip stops at five pictures although the shotlist has seven. The summary still covers
    // them all: seven shots adding up to 21 seconds.
    QCOMPARE(stripItems(QStringLiteral("Seven")).size(), std::size_t(5));
    QCOMPARE(textOf(card(QStringLiteral("Seven")), QStringLiteral("cardSummary")), QStringLiteral("7 shots \u00B7 0:21"));
    const std::vector<QQuickItem*> mixed = stripItems(QStringLiteral("Mixed"));
    // Spaces take their place in the strip as placeholders but are left out of the count, so three
    // strip items go with a summary of one shot.
    QCOMPARE(mixed.size(), std::size_t(3));
    QVERIFY(shownItem(test::ShotlistWindow::child(mixed[0], QStringLiteral("stripPlaceholder"))));
    QVERIFY(shownItem(test::ShotlistWindow::child(mixed[1], QStringLiteral("stripPlaceholder"))));
    QVERIFY(!shownItem(test::ShotlistWindow::child(mixed[2], QStringLiteral("stripPlaceholder"))));
    QCOMPARE(textOf(card(QStringLiteral("Mixed")), QStringLiteral("cardSummary")), QStringLiteral("1 shots \u00B7 0:02"));

    QQuickItem* line = test::ShotlistWindow::child(card(QStringLiteral("Filed")), QStringLiteral("cardCollection"));
    QVERIFY(shownItem(line));
    QCOMPARE(line->property("text").toString(), QStringLiteral("Harbour films"));
    QVERIFY(!shownItem(test::ShotlistWindow::child(card(QStringLiteral("Mixed")), QStringLiteral("cardCollection"))));
    // Removing the collection leaves the shotlist itself in place: its card stays and just loses
    // the line with the name.
    model.removeCollection(QString::fromStdString(collection));
    QTRY_VERIFY(!shownItem(test::ShotlistWindow::child(card(QStringLiteral("Filed")), QStringLiteral("cardCollection"))));

    // A click opens the card's shotlist; "Remove shotlist" removes at once.
    scene.click(card(QStringLiteral("Seven")));
    QTRY_VERIFY(scene.item(QStringLiteral("shotlistDetail")));
    QCOMPARE(model.selectedShotlist()->title, std::string("Seven"));
    model.setSelectedShotlistID(std::nullopt);
    QTRY_VERIFY(card(QStringLiteral("Filed")));
    QVERIFY(trigger(card(QStringLiteral("Filed")), "removeShotlistItem"));
    QTRY_VERIFY(!card(QStringLiteral("Filed")));
    // Checked in the catalogue as well, since a card could vanish from the page while the shotlist
    // was still stored.
    QVERIFY(!storedShotlist(model, filed));
    QVERIFY(trigger(card(QStringLiteral("Empty")), "openShotlistItem"));
    QTRY_COMPARE(textOf(scene.item(QStringLiteral("shotlistDetail")), QStringLiteral("titleField")), QStringLiteral("Empty"));
}

void ShotlistViewsTests::newShotlistButtons()
{
    test::ShotlistWindow window;
    QVERIFY(window.start());
    AppModel& model = window.model();
    QVERIFY(window.showPage());
    test::WindowScene& scene = window.scene();
    // Both ways of making a shotlist are held to the same result: exactly one more in the list,
    // opened at once under the default title. Going back at the end of each round returns to the
    // overview, where the other button is.
    for (const char* button : {"newShotlistButton", "paperTileArea"}) {
        QTRY_VERIFY(shownItem(scene.item(QString::fromLatin1(button))));
        const std::size_t before = model.shotlists().size();
        scene.click(scene.item(QString::fromLatin1(button)));
        QTRY_VERIFY(scene.item(QStringLiteral("shotlistDetail")));
        QTRY_COMPARE(model.shotlists().size(), before + 1);
        QCOMPARE(textOf(scene.item(QStringLiteral("shotlistDetail")), QStringLiteral("titleField")),
                 QStringLiteral("Untitled shotlist"));
        scene.click(scene.item(QStringLiteral("shotlistsBackButton")));
        QTRY_VERIFY(!scene.item(QStringLiteral("shotlistDetail")));
    }
    QVERIFY(!model.message());
}

void ShotlistViewsTests::editorEmptyAndFilled()
{
    test::ShotlistWindow window;
    QVERIFY(window.start());
    AppModel& model = window.model();
    const std::string list = window.makeShotlist("Empty", {});
    QVERIFY(window.showPage());
    QVERIFY(window.openEditor(list));
    test::WindowScene& scene = window.scene();
    QQuickItem* editor = scene.item(QStringLiteral("shotlistDetail"));
    QCOMPARE(textOf(editor, QStringLiteral("editorSummary")), QStringLiteral("0 shots \u00B7 0:00 \u00B7 Original"));
    // Playing needs at least one entry. As the second part shows, a space is enough for it, even
    // though the summary goes on counting no shots.
    QVERIFY(!scene.item(QStringLiteral("playAllButton"))->isEnabled());
    QVERIFY(shownItem(scene.item(QStringLiteral("emptyHint"))));
    QCOMPARE(scene.item(QStringLiteral("shotRow"))->property("count").toInt(), 0);
    QVERIFY(shownItem(window.endZone()));
    QVERIFY(shownItem(scene.item(QStringLiteral("spaceTile"))));
    QVERIFY(!scene.item(QStringLiteral("inspectorSlot"))->property("active").toBool());
    QCOMPARE(textOf(editor, QStringLiteral("candidateHeading")), QStringLiteral("Candidate footage"));
    QTRY_COMPARE(window.items(QStringLiteral("candidateTile")).size(), std::size_t(5));

    // Two spaces: still no shots counted, but something to play.
    for (int space = 0; space < 2; ++space) {
        scene.click(scene.item(QStringLiteral("spaceTile")));
        // Waiting for the count after each click makes sure that the second click meets a row
        // which already includes the first space.
        QTRY_COMPARE(scene.item(QStringLiteral("shotRow"))->property("count").toInt(), space + 1);
    }
    QCOMPARE(textOf(editor, QStringLiteral("editorSummary")), QStringLiteral("0 shots \u00B7 0:00 \u00B7 Original"));
    QVERIFY(scene.item(QStringLiteral("playAllButton"))->isEnabled());
    QVERIFY(!shownItem(scene.item(QStringLiteral("emptyHint"))));

    // A clip shot, then "Play All" shows the sequence of every entry.
    QQuickItem* filter = scene.item(QStringLiteral("candidateFilter"));
    setText(filter, QStringLiteral("beach"));
    // Two tiles remain, one found by its name and one by its notes. The filter is then cleared,
    // because the index used for the click below counts in the full list.
    QTRY_COMPARE(window.items(QStringLiteral("candidateTile")).size(), std::size_t(2));
    setText(filter, QString());
    QTRY_COMPARE(window.items(QStringLiteral("candidateTile")).size(), std::size_t(5));
    // In library order index 0 is A001 and index 1 is Beach_02. With nothing selected, the click
    // adds the clip as a third entry.
    clickCandidate(window, 1);
    QTRY_COMPARE(scene.item(QStringLiteral("shotRow"))->property("count").toInt(), 3);
    QTRY_COMPARE(textOf(editor, QStringLiteral("editorSummary")), QStringLiteral("1 shots \u00B7 0:02 \u00B7 Original"));
    QCOMPARE(model.currentShots().back().clipID, test::shotlistClip("Beach_02.mov"));
    scene.click(scene.item(QStringLiteral("playAllButton")));
    QTRY_VERIFY(model.showSequence());
    // The total of three includes the two spaces. The position in front of it is left open,
    // because the sequence may already have moved on.
    QTRY_VERIFY(model.sequenceLabel().startsWith(QStringLiteral("3 / 3")) || model.sequenceLabel().contains(QStringLiteral(" / 3")));
    model.setShowSequence(false);
    model.stopSequence();
}

void ShotlistViewsTests::editorDetails()
{
    test::ShotlistWindow window;
    QVERIFY(window.start());
    AppModel& model = window.model();
    const std::string collection = model.catalogue().createCollection("Coast");
    const std::string list = model.catalogue().createShotlist("Details", collection);
    // Made after the shotlist under test and so more recently updated. That is what makes the card
    // order at the end of the test meaningful: Details gets to the front only by a new save.
    window.makeShotlist("Other", {});
    QVERIFY(window.showPage());
    QVERIFY(window.openEditor(list));
    test::WindowScene& scene = window.scene();
    QQuickItem* editor = scene.item(QStringLiteral("shotlistDetail"));
    scene.click(scene.item(QStringLiteral("detailsSwitch")));
    QTRY_VERIFY(shownItem(scene.item(QStringLiteral("detailsPanel"))));
    QCOMPARE(scene.item(QStringLiteral("collectionPicker"))->property("currentText").toString(), QStringLiteral("Coast"));

    // "None" and a format, saved by "Save details"; the summary shows the stored format.
    editor->setProperty("collectionID", QString());
    editor->setProperty("orientation", QStringLiteral("Square (1:1)"));
    // The summary must not follow the draft: it still shows the stored format until the save has
    // come back.
    QCOMPARE(textOf(editor, QStringLiteral("editorSummary")), QStringLiteral("0 shots \u00B7 0:00 \u00B7 Original"));
    scene.click(scene.item(QStringLiteral("saveDetailsButton")));
    QTRY_COMPARE(textOf(editor, QStringLiteral("editorSummary")), QStringLiteral("0 shots \u00B7 0:00 \u00B7 Square (1:1)"));
    QVERIFY(!model.selectedShotlist()->collectionID);

    // A blank title and Return: the notice, the editor stays with its empty field.
    QQuickItem* title = scene.item(QStringLiteral("titleField"));
    // Made of blanks and a line break, so the title counts as empty only if white space is trimmed
    // before the check.
    setText(title, QStringLiteral("  \n"));
    title->forceActiveFocus();
    QTest::keyClick(&scene.window(), Qt::Key_Return);
    QTRY_COMPARE(model.message(), QStringLiteral("Enter a name to save this item."));
    QCOMPARE(model.selectedShotlist()->title, std::string("Details"));
    QVERIFY(scene.item(QStringLiteral("shotlistDetail")));
    // The field keeps what was typed. Putting the stored title back would hide from the user what
    // the notice is about.
    QCOMPARE(title->property("text").toString(), QStringLiteral("  \n"));
    // Cleared so that the check for no notice after leaving is not answered by this one.
    model.setMessage(std::nullopt);

    // The same blank title and back: nothing saved, no notice.
    editor->setProperty("notes", QStringLiteral("dropped with the blank title"));
    scene.click(scene.item(QStringLiteral("shotlistsBackButton")));
    QTRY_VERIFY(!scene.item(QStringLiteral("shotlistDetail")));
    // Waiting for outstanding commands gives a wrongly started save the time to reach the
    // catalogue, where the checks below would see it.
    QVERIFY(refreshed(model));
    QVERIFY(!model.message());
    const auto stored = [&] { return *storedShotlist(model, list); };
    QCOMPARE(stored().title, std::string("Details"));
    QCOMPARE(stored().notes, std::string());

    // A format change and back: saved, its card first, shown when opened again.
    QVERIFY(window.openEditor(list));
    // The earlier editor went away with the step back, so the pointer has to be fetched again.
    editor = scene.item(QStringLiteral("shotlistDetail"));
    QCOMPARE(textOf(editor, QStringLiteral("titleField")), QStringLiteral("Details"));
    editor->setProperty("orientation", QStringLiteral("Vertical (9:16)"));
    scene.click(scene.item(QStringLiteral("shotlistsBackButton")));
    QTRY_COMPARE(stored().orientation, std::string("Vertical (9:16)"));
    QTRY_COMPARE(textOf(window.items(QStringLiteral("shotlistCard")).front(), QStringLiteral("cardTitle")),
                 QStringLiteral("Details"));
    QVERIFY(window.openEditor(list));
    QCOMPARE(textOf(scene.item(QStringLiteral("shotlistDetail")), QStringLiteral("editorSummary")),
             QStringLiteral("0 shots \u00B7 0:00 \u00B7 Vertical (9:16)"));
    QVERIFY(!model.message());
}

void ShotlistViewsTests::leavingSaves_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("back") << "back";
    QTest::newRow("page switch") << "page";
    QTest::newRow("opening a clip") << "clip";
    QTest::newRow("closing the window") << "close";
    QTest::newRow("quitting") << "quit";
    QTest::newRow("quitting while a command waits") << "busy quit";
}

// Each route leaves the editor with unsaved notes in it. The routes that go on are checked through
// the running model; the quitting ones tear everything down and read the storage anew, since a
// save could otherwise exist in memory alone.
void ShotlistViewsTests::leavingSaves()
{
    QFETCH(QString, route);
    // Held by pointer so that the quitting routes can destroy the window and the model in the
    // middle of the test.
    auto window = std::make_unique<test::ShotlistWindow>();
    QVERIFY(window->start());
    AppModel& model = window->model();
    const std::string list = window->makeShotlist("Leaving", {});
    QVERIFY(window->showPage());
    QVERIFY(window->openEditor(list));
    test::WindowScene& scene = window->scene();
    QQuickItem* editor = scene.item(QStringLiteral("shotlistDetail"));
    editor->setProperty("notes", QStringLiteral("Written before leaving"));
    // Lets the commands begun so far finish, so that apart from the busy route nothing else is
    // under way when the editor is left.
    QVERIFY(test::settle(model));

    if (route == QStringLiteral("back")) {
        scene.click(scene.item(QStringLiteral("shotlistsBackButton")));
    } else if (route == QStringLiteral("page")) {
        model.navigate(LibraryPage::Discover);
    } else if (route == QStringLiteral("clip")) {
        model.openClip(test::snapshotClip(model, test::shotlistClip("A001.mov")));
    } else if (route == QStringLiteral("close")) {
        scene.window().close();
    } else {
        // A command still waiting for its reload holds the lane as the quit begins.
        if (route == QStringLiteral("busy quit"))
            model.addGap();
        // As the application quits: the model stops its work first, then the views hear it.
        model.prepareToQuit();
        // Emitted by hand, as really quitting would end the test run. With a direct connection the
        // emission happens within this call, and handlers connected directly have run when it
        // returns.
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    }
    // Copied while the window exists, because the quitting routes destroy it before they open the
    // storage again.
    const std::filesystem::path storage = window->setup.storage();
    if (route.endsWith(QStringLiteral("quit"))) {
        // The engine goes before the model; the save reaches the catalogue before it closes.
        auto library = std::move(window->setup.library);
        // Destroying the window closes the first catalogue. Whatever the save has not written by
        // then will not be found by the one opened next.
        window.reset();
        Catalogue reopened(storage);
        const std::vector<Shotlist> lists = reopened.shotlists();
        const auto found = std::ranges::find(lists, list, &Shotlist::id);
        QVERIFY(found != lists.end());
        QCOMPARE(found->notes, std::string("Written before leaving"));
        return;
    }
    // A closed window keeps its editor item, so that route does not wait for it to disappear. The
    // later call to leave depends on the item still being there.
    QTRY_VERIFY(!scene.item(QStringLiteral("shotlistDetail")) || route == QStringLiteral("close"));
    QVERIFY(refreshed(model));
    const std::vector<Shotlist> lists = model.catalogue().shotlists();
    const auto found = std::ranges::find(lists, list, &Shotlist::id);
    QCOMPARE(found->notes, std::string("Written before leaving"));
    QVERIFY(!model.message());
    // Once per editor: leaving again saves nothing more.
    if (route == QStringLiteral("close")) {
        // The update stamp reveals a second save even if it wrote the same values.
        const double updated = found->updated;
        QMetaObject::invokeMethod(editor, "leave");
        QVERIFY(refreshed(model));
        QCOMPARE(storedShotlist(model, list)->updated, updated);
    }
}

// The editor still holds the collection's id when that collection is removed behind it. Saving the
// draft as it stands would file the shotlist under an id that no longer exists.
void ShotlistViewsTests::leavingDoesNotRelinkARemovedCollection()
{
    test::ShotlistWindow window;
    QVERIFY(window.start());
    AppModel& model = window.model();
    const std::string collection = model.catalogue().createCollection("Soon gone");
    const std::string list = model.catalogue().createShotlist("Linked", collection);
    QVERIFY(refreshed(model));
    QVERIFY(window.showPage());
    QVERIFY(window.openEditor(list));
    test::WindowScene& scene = window.scene();
    QCOMPARE(scene.item(QStringLiteral("shotlistDetail"))->property("collectionID").toString(),
             QString::fromStdString(collection));
    // The new title gives the editor something to save. Without a change, leaving might store
    // nothing and the test would say little about the link.
    setText(scene.item(QStringLiteral("titleField")), QStringLiteral("Renamed after the removal"));
    model.removeCollection(QString::fromStdString(collection));
    // The editor is left only after the model knows of the removal, so the save can take it into
    // account.
    QTRY_VERIFY(model.collections().empty());
    scene.click(scene.item(QStringLiteral("shotlistsBackButton")));
    QTRY_VERIFY(!scene.item(QStringLiteral("shotlistDetail")));
    QVERIFY(refreshed(model));
    const Shotlist stored = *storedShotlist(model, list);
    QCOMPARE(stored.title, std::string("Renamed after the removal"));
    QVERIFY(!stored.collectionID);
    QVERIFY(!model.message());
}

void ShotlistViewsTests::canonicallyEqualTitleIsNoChange()
{
    test::ShotlistWindow window;
    QVERIFY(window.start());
    AppModel& model = window.model();
    const std::string list = model.catalogue().createShotlist("Caf\u00E9", std::nullopt);
    QVERIFY(refreshed(model));
    const double updated = storedShotlist(model, list)->updated;
    QVERIFY(window.showPage());
    QVERIFY(window.openEditor(list));
    test::WindowScene& scene = window.scene();
    // The stored title has the accented letter as one character; this text has a plain e followed
    // by the combining accent, written as its two UTF-8 bytes. Both look the same and are
    // canonically equal, yet a comparison of bytes would take them for different.
    setText(scene.item(QStringLiteral("titleField")), QString::fromUtf8("Cafe\xCC\x81"));
    scene.click(scene.item(QStringLiteral("shotlistsBackButton")));
    QTRY_VERIFY(!scene.item(QStringLiteral("shotlistDetail")));
    QVERIFY(refreshed(model));
    const Shotlist stored = *storedShotlist(model, list);
    // Strings compare byte by byte here, so this also shows that the composed spelling was kept.
    // The unchanged stamp proves that no save took place at all.
    QCOMPARE(stored.title, std::string("Caf\u00E9"));
    QCOMPARE(stored.updated, updated);
}

void ShotlistViewsTests::candidateClicksAddOrReplace()
{
    test::ShotlistWindow window;
    QVERIFY(window.start());
    AppModel& model = window.model();
    const std::string list = window.makeShotlist("Replacing", {"Beach_02.mov", "A001.mov"});
    const std::vector<std::string> ids = window.shotIDs(list);
    QVERIFY(window.showPage());
    QVERIFY(window.openEditor(list));
    test::WindowScene& scene = window.scene();
    QQuickItem* editor = scene.item(QStringLiteral("shotlistDetail"));
    // The selection decides what a candidate click does: with a shot selected it replaces that
    // shot's footage, without one it adds an entry at the end.
    scene.click(test::ShotlistWindow::child(window.tile(ids[1]), QStringLiteral("shotBodyArea")));
    QTRY_COMPARE(textOf(editor, QStringLiteral("candidateHeading")), QStringLiteral("Choose a replacement"));
    QVERIFY(textsUnder(editor).contains(QStringLiteral("All footage \u00B7 click to replace the selected shot")));

    QQuickItem* filter = scene.item(QStringLiteral("candidateFilter"));
    setText(filter, QStringLiteral("Ten"));
    QTRY_COMPARE(window.items(QStringLiteral("candidateTile")).size(), std::size_t(1));
    clickCandidate(window, 0);
    QTRY_COMPARE(model.currentShots()[1].clipID, test::shotlistClip("Ten.mp4"));
    // The entry is the same one with another clip. It remains selected, so a further click would
    // replace it again.
    QCOMPARE(model.currentShots()[1].id, ids[1]);
    QCOMPARE(model.selectedShotID(), QString::fromStdString(ids[1]));

    scene.click(scene.item(QStringLiteral("addNewShotsButton")));
    QTRY_VERIFY(!model.selectedShotID());
    QTRY_COMPARE(textOf(editor, QStringLiteral("candidateHeading")), QStringLiteral("Candidate footage"));
    // The filter is still set, so index 0 is Ten once more. The same click now adds an entry
    // because the selection has been cleared.
    clickCandidate(window, 0);
    QTRY_COMPARE(model.currentShots().size(), std::size_t(3));
    QCOMPARE(model.currentShots()[2].clipID, test::shotlistClip("Ten.mp4"));
    QVERIFY(!model.message());
}

void ShotlistViewsTests::inspectorOfAnOpenSpace()
{
    test::ShotlistWindow window;
    QVERIFY(window.start());
    AppModel& model = window.model();
    const std::string list = window.makeShotlist("Space", {""});
    const std::string space = window.shotIDs(list).front();
    QVERIFY(window.showPage());
    QVERIFY(window.openEditor(list));
    test::WindowScene& scene = window.scene();
    scene.click(test::ShotlistWindow::child(window.tile(space), QStringLiteral("shotBodyArea")));
    QTRY_VERIFY(scene.item(QStringLiteral("shotInspector")));
    QQuickItem* inspector = scene.item(QStringLiteral("shotInspector"));
    QCOMPARE(textOf(inspector, QStringLiteral("inspectorTitle")), QStringLiteral("An open space"));
    // These actions need a clip, and a space has none to open, reveal, mark or file.
    for (const char* button : {"openContactSheetButton", "revealButton", "favoriteButton", "collectionMembershipMenu"})
        QVERIFY2(!shownItem(test::ShotlistWindow::child(inspector, QString::fromLatin1(button))), button);
    // With no clip there is no range and no revision, so the line shows zeros and a dash instead
    // of staying empty.
    QCOMPARE(textOf(inspector, QStringLiteral("rangeLine")),
             QStringLiteral("Selected range 0:00.00 \u2192 0:00.00 \u00B7 source revision \u2014"));
    // A space's role and notes can be written and saved.
    setText(test::ShotlistWindow::child(inspector, QStringLiteral("roleField")), QStringLiteral("Establish"));
    scene.click(test::ShotlistWindow::child(inspector, QStringLiteral("saveNoteButton")));
    QTRY_COMPARE(model.catalogue().shots(list).front().role, std::string("Establish"));
    // A role takes the place of the caption that a space shows by default.
    QTRY_COMPARE(textOf(window.tile(space), QStringLiteral("shotCaption")), QStringLiteral("Establish"));
}

void ShotlistViewsTests::inspectorOfAClipShot()
{
    test::ShotlistWindow window;
    QVERIFY(window.start());
    AppModel& model = window.model();
    const std::string list = window.makeShotlist("Clip shot", {"Beach_02.mov"});
    const Clip ten = test::snapshotClip(model, test::shotlistClip("Ten.mp4"));
    // Starts at 8.5 seconds and lasts 1.5, so the range line has to end at 10 seconds. The stored
    // length must be added to the start and not shown as the end.
    const std::string shot = model.catalogue().addShot(list, ten.id, 8.5, 1.5, std::nullopt, std::nullopt, "", std::nullopt);
    const std::string coast = model.catalogue().createCollection("Coast");
    QVERIFY(refreshed(model));
    QVERIFY(window.showPage());
    QVERIFY(window.openEditor(list));
    test::WindowScene& scene = window.scene();
    scene.click(test::ShotlistWindow::child(window.tile(shot), QStringLiteral("shotBodyArea")));
    QTRY_VERIFY(scene.item(QStringLiteral("shotInspector")));
    QQuickItem* inspector = scene.item(QStringLiteral("shotInspector"));
    QCOMPARE(textOf(inspector, QStringLiteral("inspectorTitle")), QStringLiteral("Ten"));
    QCOMPARE(textOf(inspector, QStringLiteral("rangeLine")),
             QStringLiteral("Selected range 0:08.50 \u2192 0:10.00 \u00B7 source revision %1").arg(ten.revision));
    QVERIFY(shownItem(test::ShotlistWindow::child(inspector, QStringLiteral("openContactSheetButton"))));
    QQuickItem* reveal = test::ShotlistWindow::child(inspector, QStringLiteral("revealButton"));
    QVERIFY(shownItem(reveal));
    QVERIFY(reveal->isEnabled());

    // The heart follows the reload.
    QQuickItem* heart = test::ShotlistWindow::child(inspector, QStringLiteral("favoriteSymbol"));
    QCOMPARE(heart->property("name").toString(), QStringLiteral("heart"));
    scene.click(test::ShotlistWindow::child(inspector, QStringLiteral("favoriteButton")));
    QTRY_COMPARE(heart->property("name").toString(), QStringLiteral("heart.fill"));
    // The heart alone could be changed by the view itself; the catalogue shows that the mark was
    // really stored.
    QVERIFY(model.catalogue().requireClip(ten.id).favorite);
    scene.click(test::ShotlistWindow::child(inspector, QStringLiteral("favoriteButton")));
    QTRY_COMPARE(heart->property("name").toString(), QStringLiteral("heart"));

    // The collection menu files the shot's clip.
    QQuickItem* collections = test::ShotlistWindow::child(inspector, QStringLiteral("collectionMembershipMenu"));
    QVERIFY(shownItem(collections));
    scene.click(collections);
    // The menu is an object and not part of the visual tree, so it is found through its QObject
    // parent. It has to be open before its entries are asked for.
    QObject* menu = collections->findChild<QObject*>(QStringLiteral("collectionMembershipItems"));
    QVERIFY(menu);
    QTRY_VERIFY(menu->property("opened").toBool());
    QQuickItem* coastItem = nullptr;
    // Coast is the only collection made here, so its entry is the first. The item comes back
    // through the return argument, and its label is checked before it is triggered.
    QVERIFY(QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, coastItem), Q_ARG(int, 0)));
    QCOMPARE(coastItem->property("label").toString(), QStringLiteral("Coast"));
    QVERIFY(QMetaObject::invokeMethod(coastItem, "triggered"));
    QMetaObject::invokeMethod(menu, "close");
    // The clip is looked for first because at throws for an id without any membership, which is
    // the state until the reload arrives.
    QTRY_VERIFY(model.collectionMemberships().contains(ten.id) && model.collectionMemberships().at(ten.id).contains(coast));

    // Offline: nothing to reveal, the contact sheet still opens.
    model.receive(test::edited(model, [](LibrarySnapshot& snapshot) { snapshot.roots.front().available = false; }),
                  model.progress());
    // Revealing needs the file on its drive. The contact sheet remains available while the drive
    // is offline.
    QTRY_VERIFY(!reveal->isEnabled());
    QVERIFY(test::ShotlistWindow::child(inspector, QStringLiteral("openContactSheetButton"))->isEnabled());

    // The clip gone from the library: an open space with the stored range and revision.
    model.receive(test::edited(model,
                               [&ten](LibrarySnapshot& snapshot) {
                                   // Keeps the clips for which the condition holds, that is,
                                   // everything but Ten. The shot itself stays in the shotlist
                                   // with its reference.
                                   snapshot.clips = test::editedClips(snapshot.clips,
                                                                      [&ten](const Clip& clip) { return clip.id != ten.id; });
                               }),
                  model.progress());
    QTRY_COMPARE(textOf(inspector, QStringLiteral("inspectorTitle")), QStringLiteral("An open space"));
    QVERIFY(!shownItem(test::ShotlistWindow::child(inspector, QStringLiteral("openContactSheetButton"))));
    QVERIFY(!shownItem(test::ShotlistWindow::child(inspector, QStringLiteral("collectionMembershipMenu"))));
    // Range and revision come from the stored shot, so they remain readable without the clip they
    // were taken from.
    QCOMPARE(textOf(inspector, QStringLiteral("rangeLine")),
             QStringLiteral("Selected range 0:08.50 \u2192 0:10.00 \u00B7 source revision %1").arg(ten.revision));
}

void ShotlistViewsTests::inspectorFieldsAndSaving()
{
    test::ShotlistWindow window;
    QVERIFY(window.start());
    AppModel& model = window.model();
    const std::string list = window.makeShotlist("Fields", {"Beach_02.mov", "A001.mov"});
    const std::vector<std::string> ids = window.shotIDs(list);
    model.catalogue().annotateShot(ids[0], "Q&A <b>1</b>", "first notes");
    QVERIFY(refreshed(model));
    QVERIFY(window.showPage());
    QVERIFY(window.openEditor(list));
    test::WindowScene& scene = window.scene();
    // Clicks the tile and waits until the inspector shows that shot. The click toggles, so calling
    // this for a shot already selected would close the inspector and the wait would fail.
    auto select = [&](const std::string& id) {
        scene.click(test::ShotlistWindow::child(window.tile(id), QStringLiteral("shotBodyArea")));
        return QTest::qWaitFor([&] {
            QQuickItem* inspector = scene.item(QStringLiteral("shotInspector"));
            return inspector && inspector->property("shotID").toString() == QString::fromStdString(id);
        });
    };
    // Looked up at each use, so a field is taken from the inspector present at that moment. The
    // inspector must be open when this is called.
    auto field = [&](const char* name) {
        return test::ShotlistWindow::child(scene.item(QStringLiteral("shotInspector")), QString::fromLatin1(name));
    };
    auto stored = [&](const std::string& id) {
        const std::vector<ShotEntry> shots = model.catalogue().shots(list);
        return *std::ranges::find(shots, id, &ShotEntry::id);
    };
    QVERIFY(select(ids[0]));
    QCOMPARE(field("roleField")->property("text").toString(), QStringLiteral("Q&A <b>1</b>"));
    QCOMPARE(field("shotNotesField")->property("text").toString(), QStringLiteral("first notes"));

    // Return stores nothing; neither does selecting another tile.
    setText(field("roleField"), QStringLiteral("typed, never saved"));
    field("roleField")->forceActiveFocus();
    QTest::keyClick(&scene.window(), Qt::Key_Return);
    QVERIFY(select(ids[1]));
    // Gives a save that should not happen the time to arrive before the stored role is read.
    QVERIFY(refreshed(model));
    QCOMPARE(stored(ids[0]).role, std::string("Q&A <b>1</b>"));

    // Cut on storing; the field keeps what was typed until the shot is selected again.
    const QString role(150, QLatin1Char('r'));
    setText(field("roleField"), role);
    setText(field("shotNotesField"), QString(25'000, QLatin1Char('n')));
    scene.click(field("saveNoteButton"));
    QTRY_COMPARE(stored(ids[1]).role.size(), std::size_t(100));
    QCOMPARE(stored(ids[1]).notes.size(), std::size_t(20'000));
    // The field still has its 150 characters. The cut happens on storing and is not played back
    // while the shot remains selected.
    QCOMPARE(field("roleField")->property("text").toString(), role);

    // A replacement keeps the inspector and its text.
    QQuickItem* inspector = scene.item(QStringLiteral("shotInspector"));
    setText(field("roleField"), QStringLiteral("unsaved while replacing"));
    setText(scene.item(QStringLiteral("candidateFilter")), QStringLiteral("Ten"));
    QTRY_COMPARE(window.items(QStringLiteral("candidateTile")).size(), std::size_t(1));
    clickCandidate(window, 0);
    QTRY_COMPARE(textOf(inspector, QStringLiteral("inspectorTitle")), QStringLiteral("Ten"));
    // Comparing the pointers shows that the inspector is the same item. One built anew for the
    // replaced clip would have lost the unsaved text.
    QCOMPARE(scene.item(QStringLiteral("shotInspector")), inspector);
    QCOMPARE(field("roleField")->property("text").toString(), QStringLiteral("unsaved while replacing"));

    // Going to another shot and back loads the fields from the catalogue. The text typed during
    // the replacement is gone, and the role appears as it was cut to 100 characters.
    QVERIFY(select(ids[0]));
    QVERIFY(select(ids[1]));
    QCOMPARE(field("roleField")->property("text").toString(), QString(100, QLatin1Char('r')));

    // The shot removed behind the inspector's back: the notice, the fields as typed.
    model.catalogue().removeShot(ids[1]);
    setText(field("shotNotesField"), QStringLiteral("kept"));
    scene.click(field("saveNoteButton"));
    QTRY_COMPARE(model.message(), QStringLiteral("This item is no longer in the catalogue."));
    QCOMPARE(field("shotNotesField")->property("text").toString(), QStringLiteral("kept"));
}

} // namespace quorv

// Supplies main: it creates the application object and runs the slots of the class. Because the
// class with Q_OBJECT stands in this source file and not in a header, its generated code has to be
// included after it.
QTEST_MAIN(quorv::ShotlistViewsTests)
#include "ShotlistViewsTests.moc"
