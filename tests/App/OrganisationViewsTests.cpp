// The organisation views in the main window over a real model and catalogue (offscreen): the
// collection and shotlist menus of a cover, the clip page and a contact-sheet still; the
// collection editor; the archive home's recent and collection sections with drops on their
// cards; the sequence sheet. Items are found by objectName, commands observed through the
// model.
#include "LibraryCopy.h"
#include "ModelFixture.h"
#include "ModelWindow.h"
#include "OrganisationFootage.h"
#include "OrganisationSupport.h"
#include "WindowScene.h"

#include "App/Model/CollectionCards.h"
#include "App/Model/ShotMomentChoice.h"
#include "App/Model/Values/LibraryCollection.h"
#include "App/Model/Values/ShotEntry.h"
#include "QuorvCore/Catalogue/Timecode.h"
#include "TestSupport/GeneratedLibrary.h"

#include <QInputMethodEvent>
#include <QMimeData>
#include <QPointer>
#include <QQmlContext>
#include <QQmlProperty>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace quorv {

// A test takes a private copy of generated footage, edits its rows if need be, opens the real main
// window on it and then works on two sides: it finds items by objectName and sends them mouse,
// key, input-method or drag events, and it reads the model to see which commands ran. Collections
// and shotlists written straight to the catalogue are unknown to the model until
// refreshOrganization. Grids and cards are rebuilt on a reload, so items are looked up again after
// a change instead of being kept.
class OrganisationViewsTests : public QObject {
    Q_OBJECT

private slots:
    void menusOfAClipWithNothingToList();
    void collectionMenuTogglesEachCollection();
    void shotlistMenusAppendShots();
    void coverContextMenuNestsBothMenus();

    void editorNames_data();
    void editorNames();
    void editorCancelSaveAndRename();

    void sectionsOfAnEmptyLibrary();
    void collectionsWithoutClips();
    void recentCards();
    void memberStrips();
    void collectionCardsFromOnePass();
    void drops_data();
    void drops();
    void repeatedDropsNeverRemove();

    void sequenceWithNothingPlayable();
    void sequenceWithEveryShotPlayable();
};

namespace {

using Window = test::ModelWindow;

// A library with one source and no clips.
test::GeneratedLibrary& emptyFootage()
{
    // Built and scanned on first use, then shared by the tests of this program. They open a
    // LibraryCopy of it, so nothing they create gets into the shared one.
    static const std::unique_ptr<test::GeneratedLibrary> library = [] {
        auto made = std::make_unique<test::GeneratedLibrary>();
        made->scan();
        return made;
    }();
    return *library;
}

// A copy of the organisation footage, "Trips/beach.mov" added last and clipNN added in the
// order of NN, so that the recent clips are beach, clip10, clip09, … clip04.
struct Footage {
    // The copy is initialised where it is declared below, before this body runs, so the SQL
    // already has a catalogue to work on. clip10 gets 1010 and clip04 gets 1004; beach with 2000
    // is ahead of them.
    Footage()
    {
        test::executeSQL(copy.storage(), "UPDATE assets SET added = 1000 + CAST(substr(relativePath, 5, 2) AS INTEGER) "
                                         "WHERE relativePath LIKE 'clip%';"
                                         "UPDATE assets SET added = 2000 WHERE relativePath = 'Trips/beach.mov';");
    }
    // Ids are taken from the shared footage, not from the copy: a copy keeps them, so they can be
    // asked for without a Footage object.
    static std::string id(const std::string& path) { return test::organisationFootage().clipID(path); }
    // To be part of what the model loads at startup, an edit has to come before the Window is made
    // on this storage.
    void execute(const std::string& sql) { test::executeSQL(copy.storage(), sql); }

    test::LibraryCopy copy{test::organisationFootage()};
};

// Searches depth first through the visual children, hidden ones included, and starts with the item
// itself. Visual children are used because items made by a view's delegate need not be QObject
// children of it, where findChild would look. Gives null when there is no match.
QQuickItem* child(QQuickItem* item, const QString& objectName)
{
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem* c : item->childItems())
        if (QQuickItem* found = child(c, objectName))
            return found;
    return nullptr;
}

// The shown items of that objectName under the item, in tree order.
QList<QQuickItem*> shownItems(QQuickItem* item, const QString& objectName)
{
    QList<QQuickItem*> found;
    // In Qt Quick an item counts as visible only if its ancestors are too, so a hidden one ends
    // the search of its whole branch.
    if (!item->isVisible())
        return found;
    if (item->objectName() == objectName)
        found.append(item);
    for (QQuickItem* c : item->childItems())
        found += shownItems(c, objectName);
    return found;
}

// Searches the whole window. Shown means visible in the Qt sense: an item scrolled out of sight is
// still listed.
QList<QQuickItem*> shownItems(test::WindowScene& scene, const QString& objectName)
{
    return shownItems(scene.window().contentItem(), objectName);
}

// The shown cover of the clip named so, inside the window.
QQuickItem* coverNamed(test::WindowScene& scene, const QString& name)
{
    // The middle of the bottom edge has to be inside the window, so that a mouse event aimed at
    // the cover's lower part arrives. A cover 150 high at y 700 in a window 800 high ends at 850
    // and is passed over.
    const QRectF window(QPointF(0, 0), scene.window().size());
    for (QQuickItem* cover : shownItems(scene, QStringLiteral("clipCover")))
        if (cover->property("cover").toMap().value(QStringLiteral("name")).toString() == name
            && window.contains(cover->mapToScene(QPointF(cover->width() / 2, cover->height()))))
            return cover;
    return nullptr;
}

// An attached property of the item ("Accessible.name", "ToolTip.text") as text.
QString attached(QQuickItem* item, const char* name)
{
    // Attached properties are not properties of the item itself, so property() does not find them.
    // QQmlProperty resolves the type name, such as ToolTip, through the imports of the item's own
    // QML context.
    return QQmlProperty(item, QString::fromLatin1(name), qmlContext(item)).read().toString();
}

// Called by name through the meta-object, since the menu is known here as a plain QObject. The
// item stays null if the call gives none.
QQuickItem* menuItemAt(QObject* menu, int index)
{
    QQuickItem* item = nullptr;
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, index));
    return item;
}

// "label|symbol" per item ("|disabled" added when disabled), "-" per separator.
QStringList menuRows(QObject* menu)
{
    QStringList rows;
    for (int index = 0; index < menu->property("count").toInt(); ++index) {
        QQuickItem* item = menuItemAt(menu, index);
        // Types defined in QML get class names with a generated ending, so the name is searched
        // for a part instead of compared whole.
        if (QByteArray(item->metaObject()->className()).contains("MenuSeparator")) {
            rows.append(QStringLiteral("-"));
            continue;
        }
        // Reads the label property and not text: text has its "&" doubled for the control, the
        // label is the name as stored.
        QString row = item->property("label").toString() + '|' + item->property("symbol").toString();
        if (!item->isEnabled())
            row += QStringLiteral("|disabled");
        rows.append(row);
    }
    return rows;
}

// Finds the given occurrence of a label, counted from 0. The counter goes down only on a match,
// because && skips its right side otherwise: for two "Trips" and occurrence 1, the first match
// compares 1 with 0 and leaves 0, so the second is returned.
QQuickItem* menuItemLabelled(QObject* menu, const QString& label, int occurrence = 0)
{
    for (int index = 0; index < menu->property("count").toInt(); ++index) {
        QQuickItem* item = menuItemAt(menu, index);
        if (item->property("label").toString() == label && occurrence-- == 0)
            return item;
    }
    return nullptr;
}

// Searches for the clip name and waits until the grid shows only that search's result: the
// grid makes its covers again when a result arrives, so covers are looked up after it.
bool searchFor(AppModel& model, test::WindowScene& scene, const QString& name)
{
    model.setSearchQuery(name);
    const std::string wanted = name.toStdString();
    return QTest::qWaitFor(
        [&] {
            // The empty list is ruled out on its own, since all_of is true for it. With the result
            // in place the cover must also be on screen, because callers fetch it right after this
            // returns.
            const std::vector<Clip> clips = model.visibleClips();
            return !model.searching() && !clips.empty() &&
                   std::ranges::all_of(clips, [&](const Clip& clip) { return clip.name().find(wanted) != std::string::npos; }) &&
                   coverNamed(scene, name);
        },
        10'000);
}

bool opened(QObject* menu)
{
    // A menu belongs to its cover and goes when the grid rebuilds. The QPointer then turns null
    // and the wait times out with false instead of reading a deleted object.
    const QPointer<QObject> watched(menu);
    // In Qt Quick Controls a popup is visible from the start of its enter transition but opened
    // only at the end, so clicks that follow do not meet a moving menu.
    return QTest::qWaitFor([&] { return watched && watched->property("opened").toBool(); }, 5'000);
}

// Hovers the clip's cover (its action row shows) and clicks its menu button; the button's
// menu. The grid makes its covers again whenever the library reloads: the cover is looked up
// once the search has settled.
QObject* openCoverMenu(test::WindowScene& scene, AppModel& model, const QString& name, const QString& button,
                       const char* menu)
{
    QPointer<QQuickItem> cover;
    // The assignment inside the condition is intended: each poll looks the cover up again and the
    // last one found is kept.
    if (!QTest::qWaitFor([&] { return !model.searching() && (cover = coverNamed(scene, name)); }, 10'000))
        return nullptr;
    // Half the width is used for the height as well: on a cover 200 wide the pointer goes to (100,
    // 100).
    QTest::mouseMove(&scene.window(), cover->mapToScene(QPointF(cover->width() / 2, cover->width() / 2)).toPoint());
    // The row fades in, so its opacity is awaited before the click. The cover is tested first
    // because a reload during the wait deletes it and sets the QPointer to null.
    if (!QTest::qWaitFor([&] { return cover && child(cover, QStringLiteral("actionRow"))->opacity() == 1.0; }))
        return nullptr;
    QQuickItem* control = child(cover, button);
    scene.click(control);
    // The menu is a QObject child of the button, not a visual one, hence findChild. It is returned
    // even when the click did not open it, as with a disabled button, so callers check with
    // opened().
    return control->findChild<QObject*>(menu);
}

// Chooses the menu's item as the sidebar tests do (its triggered signal), then closes the menu.
bool choose(test::WindowScene&, QObject* menu, QQuickItem* item)
{
    // Sending the signal runs the item's command without a click on it, so the menu does not close
    // by itself and is closed here. A missing item gives false, which lets callers pass on a
    // lookup that found nothing.
    if (!item || !QMetaObject::invokeMethod(item, "triggered"))
        return false;
    QMetaObject::invokeMethod(menu, "close");
    return QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 5'000);
}

// Closing may run a transition; waiting until the menu is invisible keeps the next click from
// landing on it.
bool closeMenu(QObject* menu)
{
    QMetaObject::invokeMethod(menu, "close");
    return QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 5'000);
}

// Of two collections with one name this gives the first, so the test that has two keeps their ids
// instead.
const LibraryCollection* collectionNamed(AppModel& model, const std::string& name)
{
    for (const LibraryCollection& collection : model.collections())
        if (collection.name == name)
            return &collection;
    return nullptr;
}

// Reads the memberships loaded in the model, so callers wait or settle before they rely on a
// false.
bool isMember(AppModel& model, const std::string& clipID, const std::string& collectionID)
{
    const auto entry = model.collectionMemberships().find(clipID);
    return entry != model.collectionMemberships().end() && entry->second.contains(collectionID);
}

// The item of the popup holding the item: its ancestor right under the window's overlay.
QQuickItem* popupItemOf(QQuickItem* item)
{
    // Two items lie in the same popup exactly when this gives the same item for both. An item
    // outside the overlay climbs to the root of its tree instead.
    while (item->parentItem() && !QByteArray(item->parentItem()->metaObject()->className()).contains("Overlay"))
        item = item->parentItem();
    return item;
}

// Types the text into the focused field as an input method commits it: a user's edit.
void typeText(QQuickWindow& window, const QString& text)
{
    // The event goes to whatever item has the focus, so callers first wait for the field to have
    // it. The text goes in at the cursor as one commit, with no key press per letter.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(window.activeFocusItem(), &event);
}

// NotOffered means the drop area did not take the drag on entry, Refused that it took the drag but
// not the drop, Accepted that it took both. The tests tell the first two apart, since a card
// reacts to a dragged text before it knows whether the text is a clip.
enum class DropResult { NotOffered, Refused, Accepted };

QPointF centreOf(QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

// A drag of the data entering the window over the collection card, then dropped there.
DropResult dropOn(QQuickWindow& window, QQuickItem* card, const QMimeData& data)
{
    // The events go to the window, which hands them to the items under the point, as in a real
    // drag. They carry a pointer to the data, so the caller's QMimeData has to live until this
    // returns. sendEvent delivers at once, so the answer can be read from the drop event directly.
    const QPointF at = centreOf(card);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&window, &enter);
    // The drop area itself says whether it holds the drag. If not, a leave event ends the drag, so
    // the window is not left in the middle of one.
    if (!child(card, QStringLiteral("collectionDrop"))->property("containsDrag").toBool()) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(&window, &leave);
        return DropResult::NotOffered;
    }
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&window, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&window, &drop);
    return drop.isAccepted() ? DropResult::Accepted : DropResult::Refused;
}

// Callers call this again after a change instead of keeping the card, since a reload may replace
// the cards. Gives null while no shown card has that name.
QQuickItem* cardOf(test::WindowScene& scene, const QString& collectionName)
{
    for (QQuickItem* card : shownItems(scene, QStringLiteral("collectionCard")))
        if (card->property("collection").value<qml::LibraryCollection>().name() == collectionName)
            return card;
    return nullptr;
}

QString countText(QQuickItem* card)
{
    return child(card, QStringLiteral("collectionCount"))->property("text").toString();
}

} // namespace

// ---- Menus ---------------------------------------------------------------------------------

void OrganisationViewsTests::menusOfAClipWithNothingToList()
{
    Footage footage;
    // Set before the window opens, so that the model loads clip02 with a duration of 0, which
    // leaves no moment to make a shot from.
    footage.execute("UPDATE assets SET duration = 0 WHERE relativePath = 'clip02.mp4'");
    Window window(footage.copy.storage());
    QVERIFY(window.ready());
    test::WindowScene& scene = *window.scene;
    AppModel& model = window.model();
    QVERIFY(searchFor(model, scene, QStringLiteral("beach")));
    QQuickItem* beach = coverNamed(scene, QStringLiteral("beach"));

    // Both buttons sit in the action row, named for the clip without folder or extension.
    QQuickItem* collectionButton = child(beach, QStringLiteral("collectionMembershipMenu"));
    QQuickItem* shotlistButton = child(beach, QStringLiteral("shotlistAddMenu"));
    QVERIFY(collectionButton && shotlistButton);
    // Being children of the action row means the buttons appear with it on hover, which
    // openCoverMenu relies on.
    QCOMPARE(collectionButton->parentItem()->objectName(), QStringLiteral("actionRow"));
    QCOMPARE(attached(collectionButton, "Accessible.name"), QStringLiteral("Collections for beach"));
    QCOMPARE(attached(shotlistButton, "Accessible.name"), QStringLiteral("Add beach to shotlist"));
    QCOMPARE(attached(collectionButton, "ToolTip.text"), QStringLiteral("Add to collection"));
    QCOMPARE(attached(shotlistButton, "ToolTip.text"), QStringLiteral("Add to shotlist"));
    QCOMPARE(collectionButton->property("tip").toString(), QStringLiteral("Add to collection"));
    QCOMPARE(shotlistButton->property("tip").toString(), QStringLiteral("Add to shotlist"));

    QObject* collections = openCoverMenu(scene, model, QStringLiteral("beach"), QStringLiteral("collectionMembershipMenu"),
                                         "collectionMembershipItems");
    QVERIFY(collections && opened(collections));
    // Without collections the menu explains itself in a disabled row. The "|" at the end of a row
    // stands before an empty symbol.
    QCOMPARE(menuRows(collections), (QStringList{QStringLiteral("Create a collection in the sidebar first.||disabled"),
                                                 QStringLiteral("-"), QStringLiteral("New collection…|")}));
    QVERIFY(closeMenu(collections));

    QObject* shotlists = openCoverMenu(scene, model, QStringLiteral("beach"), QStringLiteral("shotlistAddMenu"), "shotlistAddItems");
    QVERIFY(shotlists && opened(shotlists));
    // Here no row explains the empty list: the separator comes first and making a new shotlist
    // remains possible.
    QCOMPARE(menuRows(shotlists), (QStringList{QStringLiteral("-"), QStringLiteral("New shotlist with this moment|")}));
    QVERIFY(closeMenu(shotlists));

    // A clip of no known duration: the shotlist button cannot open; the collection menu can.
    QVERIFY(searchFor(model, scene, QStringLiteral("clip02")));
    // openCoverMenu still hovers and clicks, and may return the menu object, because the object
    // exists whether or not the button can open it. So the check further down is on its
    // visibility, not on null.
    QObject* disabled = openCoverMenu(scene, model, QStringLiteral("clip02"), QStringLiteral("shotlistAddMenu"), "shotlistAddItems");
    // Looked up anew, since the cover found for beach belongs to an earlier search result.
    QQuickItem* disabledButton = child(coverNamed(scene, QStringLiteral("clip02")), QStringLiteral("shotlistAddMenu"));
    QVERIFY(disabledButton && !disabledButton->isEnabled());
    QTest::qWait(200); // a menu that wrongly opens does so at once
    QVERIFY(!disabled || !disabled->property("visible").toBool());
    QObject* stillWorks = openCoverMenu(scene, model, QStringLiteral("clip02"), QStringLiteral("collectionMembershipMenu"),
                                        "collectionMembershipItems");
    QVERIFY(stillWorks && opened(stillWorks));
    QVERIFY(choose(scene, stillWorks, menuItemLabelled(stillWorks, QStringLiteral("New collection…"))));
    QTRY_VERIFY(model.showCollectionEditor());
    QCOMPARE(model.editingCollectionID(), std::nullopt);
}

void OrganisationViewsTests::collectionMenuTogglesEachCollection()
{
    Footage footage;
    Window window(footage.copy.storage());
    QVERIFY(window.ready());
    test::WindowScene& scene = *window.scene;
    AppModel& model = window.model();
    // These go into the catalogue without the model's knowledge, so refreshOrganization has to
    // load them before a menu can list them. Two collections may share a name; the ids tell them
    // apart.
    const std::string rd = model.catalogue().createCollection("R&D <b>1</b>");
    const std::string first = model.catalogue().createCollection("Trips");
    const std::string second = model.catalogue().createCollection("Trips");
    model.refreshOrganization();
    QTRY_COMPARE(model.collections().size(), std::size_t(3));
    const std::string beachID = Footage::id("Trips/beach.mov");
    QVERIFY(searchFor(model, scene, QStringLiteral("beach")));

    // The grid's covers are made again when the library reloads.
    const auto open = [&] {
        // The cover and its menu are fetched on each call, because a membership change reloads the
        // library and a menu kept from before may be gone.
        QObject* menu = openCoverMenu(scene, model, QStringLiteral("beach"), QStringLiteral("collectionMembershipMenu"),
                                      "collectionMembershipItems");
        return menu && opened(menu) ? menu : nullptr;
    };
    QObject* menu = open();
    QVERIFY(menu);
    QCOMPARE(menuRows(menu), (QStringList{QStringLiteral("R&D <b>1</b>|square.stack"),
                                          QStringLiteral("Trips|square.stack"), QStringLiteral("Trips|square.stack"),
                                          QStringLiteral("-"), QStringLiteral("New collection…|")}));
    // Data reads verbatim: no markup, "&" as itself.
    QQuickItem* rdItem = menuItemLabelled(menu, QStringLiteral("R&D <b>1</b>"));
    QCOMPARE(child(rdItem, QStringLiteral("menuItemLabel"))->property("text").toString(), QStringLiteral("R&D <b>1</b>"));
    QCOMPARE(child(rdItem, QStringLiteral("menuItemLabel"))->property("textFormat").toInt(), int(Qt::PlainText));
    // Controls read a single "&" in text as the mark of a shortcut letter, so it is doubled there,
    // while the drawn label keeps the name unchanged.
    QCOMPARE(rdItem->property("text").toString(), QStringLiteral("R&&D <b>1</b>"));

    // The second "Trips" toggles its own membership only.
    QVERIFY(choose(scene, menu, menuItemLabelled(menu, QStringLiteral("Trips"), 1)));
    QTRY_VERIFY(isMember(model, beachID, second));
    QVERIFY(!isMember(model, beachID, first));
    QVERIFY(!isMember(model, beachID, rd));
    menu = open();
    QVERIFY(menu);
    // Rows 1 and 2 are the two "Trips", after "R&D" in row 0. The checkmark must be on the second
    // alone, which shows that the rows are tied to ids and not to names.
    QCOMPARE(menuRows(menu).mid(1, 2),
             (QStringList{QStringLiteral("Trips|square.stack"), QStringLiteral("Trips|checkmark")}));

    // Chosen again, the member leaves; the stack symbol is back after the reload.
    QVERIFY(choose(scene, menu, menuItemLabelled(menu, QStringLiteral("Trips"), 1)));
    QTRY_VERIFY(!isMember(model, beachID, second));
    menu = open();
    QVERIFY(menu);
    QCOMPARE(menuRows(menu).mid(1, 2),
             (QStringList{QStringLiteral("Trips|square.stack"), QStringLiteral("Trips|square.stack")}));
    QVERIFY(closeMenu(menu));
}

void OrganisationViewsTests::shotlistMenusAppendShots()
{
    Footage footage;
    Window window(footage.copy.storage());
    QVERIFY(window.ready());
    test::WindowScene& scene = *window.scene;
    AppModel& model = window.model();
    const std::string beachID = Footage::id("Trips/beach.mov");
    const std::string otherID = Footage::id("clip03.mp4");
    const std::string qa = model.catalogue().createShotlist("Q&A", std::nullopt);
    // The list starts with a shot of another clip, so that the checks below can tell appending
    // from inserting at the front.
    model.catalogue().addShot(qa, otherID, 0, 1, std::nullopt, std::nullopt, "", std::nullopt);
    model.refreshOrganization();
    QTRY_COMPARE(model.shotlists().size(), std::size_t(1));

    // No searchFor is needed: openCoverMenu itself waits until the search has ended and the cover
    // is there.
    model.setSearchQuery(QStringLiteral("beach"));
    QObject* menu = openCoverMenu(scene, model, QStringLiteral("beach"), QStringLiteral("shotlistAddMenu"), "shotlistAddItems");
    QVERIFY(menu && opened(menu));
    QCOMPARE(menuRows(menu), (QStringList{QStringLiteral("Q&A|"), QStringLiteral("-"),
                                          QStringLiteral("New shotlist with this moment|")}));
    QCOMPARE(child(menuItemLabelled(menu, QStringLiteral("Q&A")), QStringLiteral("menuItemLabel"))->property("text"),
             QVariant(QStringLiteral("Q&A")));

    // The shot goes to the end of that list.
    QVERIFY(choose(scene, menu, menuItemLabelled(menu, QStringLiteral("Q&A"))));
    QTRY_COMPARE(model.shotsByList().at(qa).size(), std::size_t(2));
    QCOMPARE(model.shotsByList().at(qa).back().clipID, beachID);
    // A cover stands for the whole clip and passes no still, so the shot starts at 0.
    QCOMPARE(model.shotsByList().at(qa).back().start, 0.0);
    QCOMPARE(model.shotsByList().at(qa).front().clipID, otherID);

    // On the clip page, a still's context menu adds a shot starting at that still.
    model.openClip(test::snapshotClip(model, beachID));
    // The sheet is filled after the clip page opens, so all twelve stills are awaited before one
    // is picked by index.
    QTRY_COMPARE_WITH_TIMEOUT(shownItems(scene, QStringLiteral("contactStill")).size(), 12, 10'000);
    QQuickItem* still = shownItems(scene, QStringLiteral("contactStill")).at(8);
    const PreviewFrame frame = model.frames().at(8);
    // The expected start comes from the same function the model's values are compared with, given
    // the same clip and still. That it is above 0 matters: otherwise a menu that ignored the still
    // and used 0 would pass.
    const double start = chooseShotMoment(test::snapshotClip(model, beachID), frame, {}).start;
    QVERIFY(start > 0);
    scene.click(still, Qt::RightButton);
    QObject* stillMenu = still->findChild<QObject*>(QStringLiteral("stillMenu"));
    QVERIFY(stillMenu && opened(stillMenu));
    QQuickItem* submenuItem = menuItemAt(stillMenu, 0);
    QCOMPARE(submenuItem->property("text").toString(), QStringLiteral("Add to shotlist"));
    QObject* submenu = stillMenu->findChild<QObject*>(QStringLiteral("stillShotlistSubmenu"));
    // The submenu opens from a click on its row in the open still menu, so the two have to be
    // opened in this order.
    scene.click(submenuItem);
    QVERIFY(submenu && opened(submenu));
    QVERIFY(choose(scene, submenu, menuItemLabelled(submenu, QStringLiteral("Q&A"))));
    QTRY_COMPARE(model.shotsByList().at(qa).size(), std::size_t(3));
    QCOMPARE(model.shotsByList().at(qa).back().start, start);
    QCOMPARE(model.shotsByList().at(qa).back().clipID, beachID);

    // The page's header menu passes the selected still while it is on the sheet.
    QQuickItem* headerShotlist = child(scene.item(QStringLiteral("clipDetail")), QStringLiteral("shotlistAddMenu"));
    QVERIFY(headerShotlist);
    QVERIFY(child(scene.item(QStringLiteral("clipDetail")), QStringLiteral("collectionMembershipMenu")));
    // A frame that is not there may reach C++ as an invalid value or as a null one, so both are
    // allowed.
    QVERIFY(headerShotlist->property("frame").isNull() || !headerShotlist->property("frame").isValid());
    model.setSelectedFrameID(QString::fromStdString(frame.id));
    QCOMPARE(headerShotlist->property("frame").value<qml::PreviewFrame>().id(), QString::fromStdString(frame.id));
    // The menu must look the selected id up among the stills on the sheet. An id that is not there
    // gives no frame, so a selection left over from another clip is not used.
    model.setSelectedFrameID(QStringLiteral("not on this sheet"));
    QVERIFY(!headerShotlist->property("frame").isValid() || headerShotlist->property("frame").isNull());

    // "New shotlist with this moment" makes and opens a shotlist holding the moment.
    scene.click(headerShotlist);
    QObject* headerMenu = headerShotlist->findChild<QObject*>(QStringLiteral("shotlistAddItems"));
    QVERIFY(headerMenu && opened(headerMenu));
    QVERIFY(choose(scene, headerMenu, menuItemLabelled(headerMenu, QStringLiteral("New shotlist with this moment"))));
    QTRY_COMPARE(model.shotlists().size(), std::size_t(2));
    // Waits until some list other than "Q&A" is selected, because the new list may be counted
    // before it is opened.
    QTRY_VERIFY(model.selectedShotlistID() && model.selectedShotlistID() != QString::fromStdString(qa));
    QCOMPARE(model.currentShots().size(), std::size_t(1));
    QCOMPARE(model.currentShots().front().clipID, beachID);
}

void OrganisationViewsTests::coverContextMenuNestsBothMenus()
{
    Footage footage;
    Window window(footage.copy.storage());
    QVERIFY(window.ready());
    test::WindowScene& scene = *window.scene;
    AppModel& model = window.model();
    const std::string trips = model.catalogue().createCollection("Trips");
    model.refreshOrganization();
    QTRY_COMPARE(model.collections().size(), std::size_t(1));
    QVERIFY(searchFor(model, scene, QStringLiteral("beach")));
    QQuickItem* beach = coverNamed(scene, QStringLiteral("beach"));

    // The context menu belongs to the picture part of the cover, so the right click goes there and
    // not to the action row.
    scene.click(child(beach, QStringLiteral("coverPicture")), Qt::RightButton);
    QObject* context = beach->findChild<QObject*>(QStringLiteral("coverContextMenu"));
    QVERIFY(context && opened(context));
    QStringList titles;
    for (int index = 0; index < context->property("count").toInt(); ++index)
        titles.append(menuItemAt(context, index)->property("text").toString());
    // The order is part of the check: the click below takes row 2, "Add to collection", by its
    // index.
    QCOMPARE(titles, (QStringList{QStringLiteral("Open contact sheet"), QStringLiteral("Favorite"),
                                  QStringLiteral("Add to collection"), QStringLiteral("Add to shotlist"),
                                  QStringLiteral("Show in File Manager")}));

    // The submenu holds the same items as the button's menu and runs the same commands.
    QObject* submenu = beach->findChild<QObject*>(QStringLiteral("collectionSubmenu"));
    scene.click(menuItemAt(context, 2));
    // A submenu opens as a popup of its own, so it is awaited like the menu before its rows are
    // read.
    QVERIFY(submenu && opened(submenu));
    QCOMPARE(menuRows(submenu),
             (QStringList{QStringLiteral("Trips|square.stack"), QStringLiteral("-"), QStringLiteral("New collection…|")}));
    QVERIFY(choose(scene, submenu, menuItemLabelled(submenu, QStringLiteral("Trips"))));
    QTRY_VERIFY(isMember(model, Footage::id("Trips/beach.mov"), trips));
}

// ---- Collection editor ---------------------------------------------------------------------

void OrganisationViewsTests::editorNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("saveEnabled");
    QTest::addColumn<QString>("saved"); // empty: refused
    // The letter and its combining accent are two QChars but one visible character: 250 pairs make
    // 500 QChars. The saved name is the first 400, which is 200 whole pairs, so the cut does not
    // part a letter from its accent.
    const QString accented = QString(QStringLiteral("e\u0301")).repeated(250);
    QTest::newRow("spaces") << QStringLiteral("   ") << false << QString();
    // A no-break space and a tab count as blank like plain spaces, so this name leaves the button
    // disabled too.
    QTest::newRow("no-break space and tab") << QStringLiteral("\u00A0\t") << false << QString();
    QTest::newRow("padded") << QStringLiteral("  Night  ") << true << QStringLiteral("Night");
    QTest::newRow("250 graphemes") << accented << true << accented.left(400);
}

// Return in the field always saves; the button follows the blank test the catalogue applies.
void OrganisationViewsTests::editorNames()
{
    QFETCH(QString, typed);
    QFETCH(bool, saveEnabled);
    QFETCH(QString, saved);
    test::LibraryCopy copy(emptyFootage());
    Window window(copy.storage());
    QVERIFY(window.ready());
    test::WindowScene& scene = *window.scene;
    AppModel& model = window.model();

    scene.click(scene.item(QStringLiteral("newCollectionButton")));
    QObject* editor = scene.find(QStringLiteral("collectionEditor"));
    QVERIFY(editor && opened(editor));
    QQuickItem* field = scene.item(QStringLiteral("collectionNameField"));
    // The editor gives the field the focus after it opens. Typing earlier would send the text to
    // another item.
    QTRY_VERIFY(field->hasActiveFocus());
    QCOMPARE(scene.item(QStringLiteral("collectionEditorTitle"))->property("text").toString(),
             QStringLiteral("New collection"));
    QVERIFY(!scene.item(QStringLiteral("saveCollection"))->isEnabled());
    typeText(scene.window(), typed);
    QCOMPARE(model.collectionName(), typed);
    QCOMPARE(scene.item(QStringLiteral("saveCollection"))->isEnabled(), saveEnabled);

    // Return saves even while the button is disabled, so for blank names it is the model that
    // refuses and sends the message.
    QTest::keyClick(&scene.window(), Qt::Key_Return);
    if (saved.isEmpty()) {
        QTRY_COMPARE(model.message(), QStringLiteral("Enter a name to save this item."));
        QObject* notice = scene.find(QStringLiteral("noticeAlert"));
        QTRY_VERIFY(notice->property("opened").toBool());
        QVERIFY(editor->property("visible").toBool());
        // The notice has to lie above the editor that stays open, or the user could neither read
        // nor dismiss it.
        QVERIFY(notice->property("z").toReal() > editor->property("z").toReal());
        // It also has to take the focus: the focused item and the notice's text must belong to the
        // same popup, so that keys no longer reach the field behind it.
        QTRY_VERIFY(scene.window().activeFocusItem()
                    && popupItemOf(scene.window().activeFocusItem()) == popupItemOf(scene.item(QStringLiteral("noticeText"))));
        QCOMPARE(field->property("text").toString(), typed);
        QVERIFY(model.collections().empty());
        // The rows with a refused name end here; what follows is for names that were saved.
        return;
    }
    QTRY_VERIFY(!model.showCollectionEditor());
    QTRY_COMPARE(model.collections().size(), std::size_t(1));
    // Compared with the stored name, which may differ from the typed one: "  Night  " is saved as
    // "Night".
    QCOMPARE(QString::fromStdString(model.collections().front().name), saved);
    QTRY_VERIFY(!editor->property("visible").toBool());
}

void OrganisationViewsTests::editorCancelSaveAndRename()
{
    Footage footage;
    Window window(footage.copy.storage());
    QVERIFY(window.ready());
    test::WindowScene& scene = *window.scene;
    AppModel& model = window.model();
    const std::string beachID = Footage::id("Trips/beach.mov");
    const Clip beach = test::snapshotClip(model, beachID);
    const std::string kept = model.catalogue().createCollection("Kept");
    model.refreshOrganization();
    QTRY_COMPARE(model.collections().size(), std::size_t(1));
    // The editor and its field belong to the window and are reused for the three rounds, so they
    // are looked up once, unlike covers and cards.
    QObject* editor = scene.find(QStringLiteral("collectionEditor"));
    QQuickItem* field = scene.item(QStringLiteral("collectionNameField"));

    // Cancel after typing, for a new collection that would hold the clip: nothing happens.
    model.editCollection(QVariant(), QVariant::fromValue(qml::Clip(beach)));
    QVERIFY(opened(editor));
    QTRY_VERIFY(field->hasActiveFocus());
    typeText(scene.window(), QStringLiteral("Dropped"));
    scene.click(scene.item(QStringLiteral("collectionCancel")));
    QTRY_VERIFY(!model.showCollectionEditor());
    // A save started by mistake would end later, so the checks for "nothing happened" wait until
    // earlier commands have run out.
    QVERIFY(test::settle(model));
    QCOMPARE(model.collections().size(), std::size_t(1));
    QVERIFY(!model.collectionMemberships().contains(beachID));

    // Rename: its own title, the current name in the field; Escape cancels.
    model.editCollection(QVariant::fromValue(qml::LibraryCollection(model.collections().front())));
    QVERIFY(opened(editor));
    QCOMPARE(scene.item(QStringLiteral("collectionEditorTitle"))->property("text").toString(),
             QStringLiteral("Rename collection"));
    // The field starts with the current name, so the text typed below would change it if Escape
    // did not discard the edit.
    QCOMPARE(field->property("text").toString(), QStringLiteral("Kept"));
    QTRY_VERIFY(field->hasActiveFocus());
    typeText(scene.window(), QStringLiteral(" renamed"));
    QTest::keyClick(&scene.window(), Qt::Key_Escape);
    QTRY_VERIFY(!model.showCollectionEditor());
    QVERIFY(test::settle(model));
    QCOMPARE(model.collections().front().name, std::string("Kept"));

    // From a clip's "New collection…": saved, the collection holds the clip and is shown
    // with an empty search and default filters.
    QVERIFY(searchFor(model, scene, QStringLiteral("beach")));
    QObject* menu = openCoverMenu(scene, model, QStringLiteral("beach"),
                                  QStringLiteral("collectionMembershipMenu"), "collectionMembershipItems");
    QVERIFY(menu && opened(menu));
    QVERIFY(choose(scene, menu, menuItemLabelled(menu, QStringLiteral("New collection…"))));
    QVERIFY(opened(editor));
    // The same editor showed "Kept" in the round before; opened for a new collection it must not
    // carry that text over.
    QCOMPARE(field->property("text").toString(), QString());
    QTRY_VERIFY(field->hasActiveFocus());
    typeText(scene.window(), QStringLiteral("Beach days"));
    scene.click(scene.item(QStringLiteral("saveCollection")));
    QTRY_VERIFY(!model.showCollectionEditor());
    QTRY_VERIFY(collectionNamed(model, "Beach days"));
    const std::string made = collectionNamed(model, "Beach days")->id;
    // The clip is added as part of the save, and the search set by searchFor above is cleared by
    // it. Comparing with a default SearchFilters covers every filter field at once.
    QTRY_VERIFY(isMember(model, beachID, made));
    QCOMPARE(model.selectedCollectionID(), QString::fromStdString(made));
    QCOMPARE(model.searchQuery(), QString());
    QVERIFY(model.filters() == SearchFilters());
    // The clip went into the collection made for it and not into the one that was there before.
    QVERIFY(!isMember(model, beachID, kept));
}

// ---- Archive home sections -----------------------------------------------------------------

void OrganisationViewsTests::sectionsOfAnEmptyLibrary()
{
    test::LibraryCopy copy(emptyFootage());
    Window window(copy.storage());
    QVERIFY(window.ready());
    test::WindowScene& scene = *window.scene;
    // The sections are made after the window is ready, so their presence is awaited before the
    // texts are collected.
    QTRY_VERIFY(scene.item(QStringLiteral("archiveEditorialSections")));
    const QStringList texts = scene.shownTexts();
    QVERIFY(!texts.contains(QStringLiteral("Recently added")));
    // The section may exist as an item while hidden, so the test is whether it is shown and not
    // whether it is found.
    QVERIFY(!test::WindowScene::shown(scene.item(QStringLiteral("recentSection"))));
    QVERIFY(texts.contains(QStringLiteral("Collections")));
    QVERIFY(texts.contains(QStringLiteral("New collection")));
    QVERIFY(texts.contains(QStringLiteral("Your footage,\nready to be rediscovered.")));
    QVERIFY(texts.contains(QStringLiteral("Give your footage a place in your memory.")));
    QVERIFY(texts.contains(QStringLiteral("Create a collection for a place, a project, or a visual theme.")));
    QVERIFY(!test::WindowScene::shown(scene.item(QStringLiteral("collectionGrid"))));

    // The empty state has its own button, apart from the one beside the heading; both must open
    // the editor for a new collection.
    scene.click(scene.item(QStringLiteral("createFirstCollection")));
    QTRY_VERIFY(window.model().showCollectionEditor());
    QCOMPARE(window.model().editingCollectionID(), std::nullopt);
    QVERIFY(scene.missingSymbols().isEmpty());
}

void OrganisationViewsTests::collectionsWithoutClips()
{
    test::LibraryCopy copy(emptyFootage());
    Window window(copy.storage());
    QVERIFY(window.ready());
    test::WindowScene& scene = *window.scene;
    AppModel& model = window.model();
    model.catalogue().createCollection("R&D <b>1</b>");
    model.catalogue().createCollection("Night");
    model.refreshOrganization();
    QTRY_COMPARE(shownItems(scene, QStringLiteral("collectionCard")).size(), 2);
    QVERIFY(!test::WindowScene::shown(scene.item(QStringLiteral("collectionsEmptyState"))));
    // A collection without members shows the placeholder in place of covers, and its count still
    // reads "0 clips".
    for (QQuickItem* card : shownItems(scene, QStringLiteral("collectionCard"))) {
        QVERIFY(test::WindowScene::shown(child(card, QStringLiteral("memberPlaceholder"))));
        QVERIFY(shownItems(card, QStringLiteral("memberCover")).isEmpty());
        QCOMPARE(countText(card), QStringLiteral("0 clips"));
    }
    QQuickItem* rd = cardOf(scene, QStringLiteral("R&D <b>1</b>"));
    QVERIFY(rd);
    QCOMPARE(child(rd, QStringLiteral("collectionName"))->property("text").toString(), QStringLiteral("R&D <b>1</b>"));
    // Plain text keeps the tags in the name as characters; with automatic detection Qt could take
    // them for markup and drop them from view.
    QCOMPARE(child(rd, QStringLiteral("collectionName"))->property("textFormat").toInt(), int(Qt::PlainText));

    scene.click(scene.item(QStringLiteral("newCollectionButton")));
    QTRY_VERIFY(model.showCollectionEditor());
    QCOMPARE(model.editingCollectionID(), std::nullopt);
    QVERIFY(scene.missingSymbols().isEmpty());
}

void OrganisationViewsTests::recentCards()
{
    Footage footage;
    // clip09 is third among the recent clips, after beach and clip10, so its card is the one at
    // index 2 further down.
    const std::string bare = Footage::id("clip09.mp4");
    footage.execute("DELETE FROM frames WHERE assetID = '" + bare + "'");
    Window window(footage.copy.storage());
    QVERIFY(window.ready());
    test::WindowScene& scene = *window.scene;
    AppModel& model = window.model();
    // The strip makes the cards it shows: the first ones of the eight.
    QTRY_COMPARE(scene.item(QStringLiteral("recentStrip"))->property("count").toInt(), 8);
    // Eight entries, the one of clip09 included: a clip without stills has an empty list, not a
    // missing one.
    QTRY_COMPARE(model.recentFrames().size(), std::size_t(8));
    QVERIFY(scene.shownTexts().contains(QStringLiteral("Recently added")));
    QTRY_VERIFY(shownItems(scene, QStringLiteral("recentClipCard")).size() >= 3);
    const QStringList expected{"beach", "clip10", "clip09", "clip08", "clip07", "clip06", "clip05", "clip04"};
    QStringList names;
    for (QQuickItem* card : shownItems(scene, QStringLiteral("recentClipCard")))
        names.append(child(card, QStringLiteral("recentName"))->property("text").toString());
    // How many cards are made depends on the width of the strip, so the names are compared with as
    // many of the expected ones as there are. At least three are ensured above, enough for the two
    // cards looked at below.
    QCOMPARE(names, expected.mid(0, names.size()));

    // The newest card: the stills at positions 1, 5 and 9 with their times, and the duration.
    QQuickItem* beachCard = shownItems(scene, QStringLiteral("recentClipCard")).at(0);
    const std::string beachID = Footage::id("Trips/beach.mov");
    // The full list from the catalogue, against which the sampled stills are checked: index 0, 1
    // and 2 on the card are positions 1, 5 and 9 here. It must outlive the references taken into
    // it below.
    const std::vector<PreviewFrame> all = model.catalogue().frames(beachID);
    QList<QQuickItem*> stills = shownItems(beachCard, QStringLiteral("recentStill"));
    QCOMPARE(stills.size(), 3);
    const std::vector<std::size_t> positions{1, 5, 9};
    for (int index = 0; index < 3; ++index) {
        const PreviewFrame& expected = all.at(positions[std::size_t(index)]);
        // The time shown is the one the still was really taken at, in the format with frames that
        // frameTimecode gives, whereas the card's duration uses plain timecode.
        const QString time = QString::fromStdString(frameTimecode(expected.actual));
        QCOMPARE(child(stills[index], QStringLiteral("recentStillTime"))->property("text").toString(), time);
        QCOMPARE(attached(stills[index], "Accessible.name"), QStringLiteral("Play beach at ") + time);
        QCOMPARE(attached(stills[index], "ToolTip.text"), QStringLiteral("Play beach at ") + time);
        QCOMPARE(model.recentFrames().at(beachID).at(std::size_t(index)).id, expected.id);
    }
    QCOMPARE(child(beachCard, QStringLiteral("recentDuration"))->property("text").toString(),
             QString::fromStdString(timecode(test::snapshotClip(model, beachID).duration)));
    QVERIFY(!test::WindowScene::shown(child(beachCard, QStringLiteral("recentCover"))));

    // A clip without stills shows its cover, and nothing in the card opens the clip.
    QQuickItem* bareCard = shownItems(scene, QStringLiteral("recentClipCard")).at(2);
    QVERIFY(shownItems(bareCard, QStringLiteral("recentStill")).isEmpty());
    QVERIFY(test::WindowScene::shown(child(bareCard, QStringLiteral("recentCover"))));
    // The click must do nothing, which can only be seen by waiting for the commands to run out and
    // then finding no clip selected.
    scene.click(child(bareCard, QStringLiteral("recentCover")));
    QVERIFY(test::settle(model));
    QCOMPARE(model.selectedClipID(), std::nullopt);

    // A still plays the clip from its moment.
    const PreviewFrame& fifth = all.at(5);
    // The second still of the card is position 5. Clip and still are selected, playback is asked
    // for, and once the player exists its position must be the still's own time, not the start.
    scene.click(stills[1]);
    QTRY_COMPARE(model.selectedClipID(), QString::fromStdString(beachID));
    QTRY_COMPARE(model.selectedFrameID(), QString::fromStdString(fifth.id));
    QVERIFY(model.playWhenReady());
    QTRY_VERIFY_WITH_TIMEOUT(model.player() != nullptr, 10'000);
    QCOMPARE(model.position(), fifth.actual);
}

void OrganisationViewsTests::memberStrips()
{
    Footage footage;
    Window window(footage.copy.storage());
    QVERIFY(window.ready());
    test::WindowScene& scene = *window.scene;
    AppModel& model = window.model();
    const std::string one = model.catalogue().createCollection("One");
    const std::string five = model.catalogue().createCollection("Five");
    model.catalogue().setMembership(Footage::id("clip05.mp4"), one, true);
    // The clips are added in an order of their own, so that the check below can tell the
    // snapshot's order from the order of adding.
    for (const char* path : {"clip08.mp4", "Trips/beach.mov", "clip03.mp4", "clip10.mp4", "clip02.mp4"})
        model.catalogue().setMembership(Footage::id(path), five, true);
    model.refreshOrganization();
    // The card is fetched twice per poll and tested for null first, since it does not exist until
    // the refresh has come through.
    QTRY_VERIFY(cardOf(scene, QStringLiteral("Five")) && countText(cardOf(scene, QStringLiteral("Five"))) == "5 clips");

    QQuickItem* oneCard = cardOf(scene, QStringLiteral("One"));
    // The count uses the same word for one clip as for several, and the comparisons in the drop
    // tests depend on that text.
    QCOMPARE(countText(oneCard), QStringLiteral("1 clips"));
    QList<QQuickItem*> covers = shownItems(oneCard, QStringLiteral("memberCover"));
    QCOMPARE(covers.size(), 1);
    // A single cover takes the full width of the card instead of a third.
    QCOMPARE(covers[0]->width(), oneCard->width());
    QVERIFY(!test::WindowScene::shown(child(oneCard, QStringLiteral("memberPlaceholder"))));

    // Five members: the first three in the snapshot's order, sharing the width.
    std::vector<QUrl> expected;
    // Works out the expected covers independently of the cards: walk the snapshot's clips, keep
    // the members, stop at three. The membership is tested with contains before at, because a clip
    // in no collection has no entry and at would throw.
    for (const Clip& clip : model.snapshot().snapshot().clips)
        if (model.collectionMemberships().contains(clip.id) && model.collectionMemberships().at(clip.id).contains(five)
            && expected.size() < 3)
            expected.push_back(QUrl::fromLocalFile(model.storageURL().toLocalFile() + '/'
                                                   + QString::fromStdString(*clip.coverPath)));
    QQuickItem* fiveCard = cardOf(scene, QStringLiteral("Five"));
    covers = shownItems(fiveCard, QStringLiteral("memberCover"));
    QCOMPARE(covers.size(), 3);
    for (int index = 0; index < 3; ++index) {
        QCOMPARE(covers[index]->property("url").toUrl(), expected[std::size_t(index)]);
        // Three covers share what is left after 6 is taken off for the spacing: a card 306 wide
        // gives covers of 100.
        QCOMPARE(covers[index]->width(), (fiveCard->width() - 6) / 3);
    }

    // A click shows the collection.
    scene.click(oneCard);
    // The selected collection replaces the archive home, so the sections leave the window
    // altogether.
    QTRY_COMPARE(model.selectedCollectionID(), QString::fromStdString(one));
    QVERIFY(!model.favoritesOnly());
    QTRY_VERIFY(!scene.item(QStringLiteral("archiveEditorialSections")));
}

// The cards without the window: order, covers, ids that are no collection, a clip in none.
void OrganisationViewsTests::collectionCardsFromOnePass()
{
    const auto clip = [](std::string id, std::optional<std::string> cover) {
        Clip made;
        made.id = std::move(id);
        made.coverPath = std::move(cover);
        return made;
    };
    // The order of this list decides the order of the covers; b has no cover picture so as to show
    // what stands in its place.
    const ClipList clips{clip("a", "a.jpg"), clip("b", std::nullopt), clip("c", "c.jpg"), clip("d", "d.jpg"),
                                  clip("e", "e.jpg")};
    LibraryCollection first;
    first.id = "1";
    first.name = "First";
    LibraryCollection second;
    second.id = "2";
    second.name = "Second";
    // Collection "1" has a, b, d and e, and "2" has nobody. The id "gone" belongs to no collection
    // given, so c ends up on no card, and d counts through "1" alone.
    const std::map<std::string, std::set<std::string>> memberships{
        {"e", {"1"}}, {"d", {"1", "gone"}}, {"b", {"1"}}, {"a", {"1"}}, {"c", {"gone"}}};

    const QVariantList cards = collectionCards({second, first}, clips, memberships, QStringLiteral("/store"));
    QCOMPARE(cards.size(), 2);
    // The cards follow the order in which the collections are passed, here second before first,
    // and are not sorted again.
    QCOMPARE(cards[0].toMap().value("collection").value<qml::LibraryCollection>().id(), QStringLiteral("2"));
    QCOMPARE(cards[0].toMap().value("covers").toList(), QVariantList());
    // In clip order the members are a, b, d, e, and the strip takes the first three. b keeps its
    // place with an empty URL instead of letting e move up, so the number of covers still tells
    // how many members there are, up to three.
    QCOMPARE(cards[1].toMap().value("covers").toList(),
             (QVariantList{QUrl::fromLocalFile("/store/a.jpg"), QUrl(), QUrl::fromLocalFile("/store/d.jpg")}));
    QCOMPARE(collectionCards({first}, clips, {}, QStringLiteral("/store")).front().toMap().value("covers").toList(),
             QVariantList());
}

// The text must begin with the exact prefix and then name a known clip. Upper case, a leading
// space or an unknown id are refused at the drop, while data without text is not even taken as a
// drag. Results are stored as int, which QFETCH can carry without registering the enum.
void OrganisationViewsTests::drops_data()
{
    QTest::addColumn<QString>("text"); // "<id>" stands for beach's id; empty: a uri-list only
    QTest::addColumn<int>("result");
    QTest::newRow("clip") << QStringLiteral("quorv-clip:<id>") << int(DropResult::Accepted);
    QTest::newRow("shot") << QStringLiteral("quorv-shot:<id>") << int(DropResult::Refused);
    QTest::newRow("upper case") << QStringLiteral("QUORV-CLIP:<id>") << int(DropResult::Refused);
    QTest::newRow("leading space") << QStringLiteral(" quorv-clip:<id>") << int(DropResult::Refused);
    QTest::newRow("other text") << QStringLiteral("hello") << int(DropResult::Refused);
    QTest::newRow("unknown clip") << QStringLiteral("quorv-clip:no-such-clip") << int(DropResult::Refused);
    QTest::newRow("uri list only") << QString() << int(DropResult::NotOffered);
}

void OrganisationViewsTests::drops()
{
    QFETCH(QString, text);
    QFETCH(int, result);
    Footage footage;
    Window window(footage.copy.storage());
    QVERIFY(window.ready());
    test::WindowScene& scene = *window.scene;
    AppModel& model = window.model();
    const std::string beachID = Footage::id("Trips/beach.mov");
    const std::string trips = model.catalogue().createCollection("Trips");
    model.refreshOrganization();
    QTRY_VERIFY(cardOf(scene, QStringLiteral("Trips")));
    QQuickItem* card = cardOf(scene, QStringLiteral("Trips"));

    QMimeData data;
    // Files dragged from a file manager arrive as URLs. With no text set, the card has nothing to
    // read a clip from.
    if (text.isEmpty())
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp"))});
    else
        data.setText(QString(text).replace(QStringLiteral("<id>"), QString::fromStdString(beachID)));
    QCOMPARE(int(dropOn(scene.window(), card, data)), result);
    // Needed most by the refused rows: a membership added by mistake would arrive later, and an
    // early check would miss it.
    QVERIFY(test::settle(model));
    const bool added = result == int(DropResult::Accepted);
    QCOMPARE(isMember(model, beachID, trips), added);
    // The card is looked up again, since adding a member reloads the cards. A refused drop changes
    // no count and, as the next line checks, shows no message either.
    QTRY_COMPARE(countText(cardOf(scene, QStringLiteral("Trips"))), added ? QStringLiteral("1 clips") : QStringLiteral("0 clips"));
    QCOMPARE(model.message(), std::nullopt);
}

// A drop never takes a clip out: dropped again, and twice before the first one's reload.
void OrganisationViewsTests::repeatedDropsNeverRemove()
{
    Footage footage;
    Window window(footage.copy.storage());
    QVERIFY(window.ready());
    test::WindowScene& scene = *window.scene;
    AppModel& model = window.model();
    const std::string beachID = Footage::id("Trips/beach.mov");
    const std::string otherID = Footage::id("clip04.mp4");
    const std::string trips = model.catalogue().createCollection("Trips");
    model.refreshOrganization();
    QTRY_VERIFY(cardOf(scene, QStringLiteral("Trips")));

    QMimeData beach;
    beach.setText(QStringLiteral("quorv-clip:") + QString::fromStdString(beachID));
    QCOMPARE(dropOn(scene.window(), cardOf(scene, QStringLiteral("Trips")), beach), DropResult::Accepted);
    // Waiting for the new count makes sure that the second drop meets a clip which is already a
    // member in the model.
    QTRY_COMPARE(countText(cardOf(scene, QStringLiteral("Trips"))), QStringLiteral("1 clips"));
    // If a drop toggled the membership, this one would take the clip out. It is still accepted,
    // since the clip ends up where the user wanted it.
    QCOMPARE(dropOn(scene.window(), cardOf(scene, QStringLiteral("Trips")), beach), DropResult::Accepted);
    QVERIFY(test::settle(model));
    QVERIFY(isMember(model, beachID, trips));
    QCOMPARE(countText(cardOf(scene, QStringLiteral("Trips"))), QStringLiteral("1 clips"));

    QMimeData other;
    other.setText(QStringLiteral("quorv-clip:") + QString::fromStdString(otherID));
    QQuickItem* card = cardOf(scene, QStringLiteral("Trips"));
    // Both drops are sent without going back to the event loop, so the card pointer stays good and
    // the second drop is decided before the first has applied. With a toggle the pair would cancel
    // out; here the clip has to be in after both.
    QCOMPARE(dropOn(scene.window(), card, other), DropResult::Accepted);
    QCOMPARE(dropOn(scene.window(), card, other), DropResult::Accepted);
    QVERIFY(!isMember(model, otherID, trips)); // neither has applied yet
    QVERIFY(test::settle(model));
    QVERIFY(isMember(model, otherID, trips));
    QTRY_COMPARE(countText(cardOf(scene, QStringLiteral("Trips"))), QStringLiteral("2 clips"));
}

// ---- Sequence preview ----------------------------------------------------------------------

void OrganisationViewsTests::sequenceWithNothingPlayable()
{
    Footage footage;
    Window window(footage.copy.storage());
    QVERIFY(window.ready());
    test::WindowScene& scene = *window.scene;
    AppModel& model = window.model();
    QVariantList gaps;
    // The entries have an id and a length but no clip, which makes them gaps in the shotlist.
    for (int index = 0; index < 2; ++index) {
        ShotEntry gap;
        gap.id = "gap" + std::to_string(index);
        gap.duration = 1;
        gaps.append(QVariant::fromValue(qml::ShotEntry(gap)));
    }
    model.playShotlist(gaps);
    QObject* sheet = scene.find(QStringLiteral("sequencePreview"));
    QVERIFY(sheet && opened(sheet));
    // With nothing to play, the sequence passes over both gaps and finishes by itself, and the
    // sheet stays open to say why.
    QTRY_COMPARE(model.sequenceLabel(), QStringLiteral("Sequence finished"));
    QCOMPARE(scene.item(QStringLiteral("sequenceLabel"))->property("text").toString(), QStringLiteral("Sequence finished"));
    QVERIFY(test::WindowScene::shown(scene.item(QStringLiteral("sequenceEmpty"))));
    QCOMPARE(scene.item(QStringLiteral("sequenceEmpty"))->property("text").toString(),
             QStringLiteral("No available shots to play."));
    QVERIFY(!test::WindowScene::shown(scene.item(QStringLiteral("sequencePlayer"))));
    QQuickItem* notice = scene.item(QStringLiteral("sequenceNotice"));
    QVERIFY(test::WindowScene::shown(notice));
    // Each gap gets a line of its own, numbered by its place in the list and counted from 1.
    QCOMPARE(notice->property("text").toString(), QStringLiteral("Shot 1: Choose a shot.\nShot 2: Choose a shot."));
    QVERIFY(!test::WindowScene::shown(scene.item(QStringLiteral("nextShot"))));

    scene.click(scene.item(QStringLiteral("sequenceDone")));
    QTRY_VERIFY(!model.showSequence());
    QTRY_VERIFY(!sheet->property("visible").toBool());
}

void OrganisationViewsTests::sequenceWithEveryShotPlayable()
{
    Footage footage;
    Window window(footage.copy.storage());
    QVERIFY(window.ready());
    test::WindowScene& scene = *window.scene;
    AppModel& model = window.model();
    QVariantList shots;
    // The shots carry the clip's current id and revision from the snapshot, and ask for 1 from the
    // start of each clip, so both refer to footage as it is now.
    for (const char* path : {"Trips/beach.mov", "clip02.mp4"}) {
        const Clip clip = test::snapshotClip(model, Footage::id(path));
        ShotEntry shot;
        shot.id = path;
        shot.clipID = clip.id;
        shot.revision = clip.revision;
        shot.start = 0;
        shot.duration = 1;
        shots.append(QVariant::fromValue(qml::ShotEntry(shot)));
    }
    model.playShotlist(shots);
    QTRY_VERIFY_WITH_TIMEOUT(model.sequencePlayer() != nullptr, 10'000);
    // The label gives the place in the sequence, the number of shots and the clip's name without
    // folder or extension.
    QTRY_COMPARE(scene.item(QStringLiteral("sequenceLabel"))->property("text").toString(), QStringLiteral("1 / 2 · beach"));
    QVERIFY(test::WindowScene::shown(scene.item(QStringLiteral("sequencePlayer"))));
    QVERIFY(!test::WindowScene::shown(scene.item(QStringLiteral("sequenceEmpty"))));
    QVERIFY(!test::WindowScene::shown(scene.item(QStringLiteral("sequenceNotice"))));
    QVERIFY(test::WindowScene::shown(scene.item(QStringLiteral("nextShot"))));

    // "Next shot" on the last shot ends the sequence; the notice stays hidden throughout.
    scene.click(scene.item(QStringLiteral("nextShot")));
    // Opening the next clip takes time, so the label is given ten seconds to reach the second
    // shot.
    QTRY_COMPARE_WITH_TIMEOUT(model.sequenceLabel(), QStringLiteral("2 / 2 · clip02"), 10'000);
    // The button has to be back before it is clicked again; a click while the second shot is still
    // loading would not test the step from the last shot to the end.
    QTRY_VERIFY_WITH_TIMEOUT(test::WindowScene::shown(scene.item(QStringLiteral("nextShot"))), 10'000);
    scene.click(scene.item(QStringLiteral("nextShot")));
    QTRY_COMPARE(model.sequenceLabel(), QStringLiteral("Sequence finished"));
    QTRY_VERIFY(!test::WindowScene::shown(scene.item(QStringLiteral("nextShot"))));
    QVERIFY(!test::WindowScene::shown(scene.item(QStringLiteral("sequenceNotice"))));
    // The hidden item alone would not prove this: the model must hold no notice at all when no
    // shot was skipped.
    QCOMPARE(model.sequenceNotice(), std::nullopt);

    QTest::keyClick(&scene.window(), Qt::Key_Escape);
    QTRY_VERIFY(!model.showSequence());
    // Closing the sheet with Escape also has to let go of the player, so that nothing goes on
    // playing behind the window.
    QTRY_COMPARE(model.sequencePlayer(), nullptr);
}

} // namespace quorv

// As the Q_OBJECT class is declared in this .cpp, its moc output is included below it; the build
// needs that include to link the class.
QTEST_MAIN(quorv::OrganisationViewsTests)
#include "OrganisationViewsTests.moc"
