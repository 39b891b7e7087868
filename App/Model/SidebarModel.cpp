/*
 * Turns the state of an AppModel into what a sidebar shows: a Header of counts and selection
 * flags, and a flat list of rows. Each connected change signal leads to rebuild(), which computes
 * both from scratch, compares them with header_ and rows_ and announces only the differences.
 * Clicks go the other way: activate() and the context actions turn a row index back into an id and
 * call the AppModel. They leave the rows alone, so a new selection shows here once the model's
 * change signals arrive.
 */
#include "App/Model/SidebarModel.h"

#include "App/Model/Values/LibraryCollection.h"
#include "App/Platform/DesktopServices.h"
#include "QuorvCore/SourceAccess/SourceReference.h"

#include <algorithm>

namespace quorv {

namespace {

// Folders nested deeper than this share its indent; they still get rows of their own.
constexpr int kMaxFolderDepth = 5;

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

// No selection matches no id, not even an empty one.
bool equals(const std::optional<QString>& selected, const std::string& id)
{
    return selected && *selected == text(id);
}

// Counts the path's segments: "a/b/" gives 2, because the empty parts of leading, trailing or
// doubled slashes are dropped.
int depthOf(const std::string& relativePath)
{
    const QStringList parts = text(relativePath).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return int(parts.size());
}

} // namespace

SidebarModel::SidebarModel(QObject* parent) : QAbstractListModel(parent) {}

void SidebarModel::setModel(AppModel* model)
{
    if (model_ == model)
        return;
    // Without this the old model's signals would go on triggering rebuilds here.
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (model_) {
        // These signals cover the inputs of buildHeader() and buildRows(); a new input there needs
        // its signal here, or the sidebar goes stale. The list deduces a single element type, so
        // the signals must share one signature.
        for (auto input : {&AppModel::snapshotChanged, &AppModel::pageChanged, &AppModel::collectionsChanged, &AppModel::discoveriesChanged,
                           &AppModel::shotlistsChanged, &AppModel::selectedRootIDChanged,
                           &AppModel::selectedDirectoryIDChanged, &AppModel::selectedCollectionIDChanged,
                           &AppModel::favoritesOnlyChanged, &AppModel::showOnlyIssuesChanged,
                           &AppModel::activeSearchChanged, &AppModel::archiveHomeChanged})
            connect(model_, input, this, &SidebarModel::rebuild);
    }
    // Runs for a null model too, which empties the rows and resets the header.
    rebuild();
    emit modelChanged();
}

SidebarModel::Header SidebarModel::buildHeader() const
{
    Header header;
    if (!model_)
        return header;
    const AppliedSnapshot::Counts& counts = model_->snapshot().counts();
    const LibraryPage page = model_->page();
    header.archiveCount = counts.inventory;
    // Only the unfiltered archive counts as selected; a chosen source, a collection or the
    // favorites light up in the list instead.
    header.archiveSelected = page == LibraryPage::Archive && !model_->selectedRootID() &&
                             !model_->selectedCollectionID() && !model_->favoritesOnly();
    header.discoverCount = qint64(model_->discoveries().size());
    header.discoverSelected = page == LibraryPage::Discover;
    header.shotlistsCount = qint64(model_->shotlists().size());
    header.shotlistsSelected = page == LibraryPage::Shotlists;
    header.attentionCount = counts.failures + counts.unavailable;
    // Does not depend on the page, so it can be set together with one of the page flags.
    header.attentionSelected = model_->showOnlyIssues();
    header.showsStatus = !model_->snapshot().snapshot().roots.empty();
    return header;
}

// Builds the complete list in display order, each source followed directly by its folders. The
// actions find their target through the row's kind and ids, not through a fixed position, so rows
// can be added or moved here without touching them.
std::vector<SidebarModel::Row> SidebarModel::buildRows() const
{
    std::vector<Row> rows;
    if (!model_)
        return rows;
    const AppModel& model = *model_;
    const bool archive = model.page() == LibraryPage::Archive;
    const LibrarySnapshot& snapshot = model.snapshot().snapshot();
    // The returned reference is for filling in further fields at once; the next add may reallocate
    // the vector and leave it dangling.
    const auto add = [&rows](Kind kind, QString title, QString icon, qint64 count, bool selected) -> Row& {
        Row& row = rows.emplace_back();
        row.kind = kind;
        row.title = std::move(title);
        row.icon = std::move(icon);
        row.count = count;
        row.selected = selected;
        return row;
    };

    // The page is checked as well, so a filter that is still set does not light the row while
    // another page is shown.
    add(Kind::Favorites, tr("Favorites"), QStringLiteral("heart"), model.snapshot().counts().favorites, model.favoritesOnly() && archive)
        .feature = QStringLiteral("favorites");
    for (const LibraryCollection& collection : model.collections())
        add(Kind::Collection, text(collection.name), QStringLiteral("square.stack"), collection.clipCount,
            equals(model.selectedCollectionID(), collection.id) && archive)
            .id = collection.id;
    add(Kind::SourcesHeader, {}, {}, -1, false);
    add(Kind::ConnectNAS, tr("Connect NAS…"), QStringLiteral("network"), -1, false);
    add(Kind::AllFootage, tr("All footage"), QStringLiteral("film"), model.snapshot().counts().inventory,
        model.archiveHome());

    // Grouping by source first saves a scan of all directories for each source. Directories with
    // an empty relative path get no row. The pointers refer into the snapshot and are used only
    // within this call.
    std::unordered_map<std::string, std::vector<const LibraryDirectory*>> folders;
    for (const LibraryDirectory& directory : snapshot.directories)
        if (!directory.relativePath.empty())
            folders[directory.rootID].push_back(&directory);
    for (const LibraryRoot& root : snapshot.roots) {
        const bool network = root.sourceType == "nas";
        QString title = text(root.name);
        if (network)
            title = tr("%1 · NAS").arg(title);
        // Wraps the title that may already carry the NAS suffix: a network source "Rushes" reads
        // "Rushes · NAS · Offline" in the untranslated text.
        if (!root.available)
            title = tr("%1 · Offline").arg(title);
        // Being offline wins over being a network source.
        const QString icon = !root.available ? QStringLiteral("externaldrive.badge.exclamationmark")
                             : network       ? QStringLiteral("network")
                                             : QStringLiteral("externaldrive");
        // The source is not lit while one of its folders is selected, so the highlight sits on the
        // folder alone. This reference must not be used once the loop below has added a folder.
        Row& source = add(Kind::Source, title, icon, model.snapshot().clipCount(root.id),
                          equals(model.selectedRootID(), root.id) && !model.selectedDirectoryID());
        source.id = root.id;
        source.rootID = root.id;
        source.tooltip = text(root.connectionState);
        // When there is no address to offer the field stays empty, which turns
        // OffersFileManagerRole false and makes connectInFileManager() do nothing.
        if (const std::optional<std::string> address =
                root.remountURL ? SourceReference::credentialFreeURL(*root.remountURL) : std::nullopt)
            source.fileManagerURL = text(*address);
        // A source without folders gets an empty list here, and folders whose rootID names no
        // source in the snapshot get no row.
        for (const LibraryDirectory* directory : folders[root.id]) {
            Row& folder = add(Kind::Folder, text(directory->name), QStringLiteral("folder"), -1,
                              equals(model.selectedDirectoryID(), directory->id));
            folder.id = directory->id;
            folder.rootID = root.id;
            // A folder at "a" is indented by 34, one at "a/b" by 44, and from the fifth level on
            // by 74.
            folder.indent = 24 + 10 * std::min(depthOf(directory->relativePath), kMaxFolderDepth);
            folder.tooltip = text(directory->relativePath);
        }
    }
    return rows;
}

// Rows with the same kinds and ids in the same order are updated one by one, which lets the view
// keep its items and scroll position; a row added, removed or moved resets the whole list.
void SidebarModel::rebuild()
{
    const Header header = buildHeader();
    if (!(header == header_)) {
        header_ = header;
        emit headerChanged();
    }
    std::vector<Row> rows = buildRows();
    // The sizes are compared first because std::equal reads as many elements from rows_ as rows
    // holds.
    const bool sameShape = rows.size() == rows_.size() &&
                           std::equal(rows.begin(), rows.end(), rows_.begin(), [](const Row& a, const Row& b) {
                               return a.kind == b.kind && a.id == b.id;
                           });
    if (!sameShape) {
        // rows_ may change size only between the begin and end calls, or the view would work with
        // a row count that no longer holds.
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
        return;
    }
    // Both vectors have the same length here. Without a role list dataChanged stands for all roles
    // of the row.
    for (std::size_t index = 0; index < rows.size(); ++index) {
        if (rows[index] == rows_[index])
            continue;
        rows_[index] = std::move(rows[index]);
        const QModelIndex changed = this->index(int(index));
        emit dataChanged(changed, changed);
    }
}

int SidebarModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children, so a valid parent reports 0.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant SidebarModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const Row& row = rows_[std::size_t(index.row())];
    switch (role) {
    case KindRole:
        return int(row.kind);
    case TitleRole:
        return row.title;
    case IconRole:
        return row.icon;
    case CountRole:
        return row.count;
    case SelectedRole:
        return row.selected;
    case FeatureRole:
        return row.feature;
    case IndentRole:
        return row.indent;
    case TooltipRole:
        return row.tooltip;
    case OffersFileManagerRole:
        // The roles tell only whether there is an address; the address itself is read by
        // connectInFileManager().
        return !row.fileManagerURL.isEmpty();
    default:
        return {};
    }
}

QHash<int, QByteArray> SidebarModel::roleNames() const
{
    return {{KindRole, "kind"},       {TitleRole, "title"},       {IconRole, "icon"},
            {CountRole, "count"},     {SelectedRole, "selected"}, {FeatureRole, "feature"},
            {IndentRole, "indent"},   {TooltipRole, "tooltip"},   {OffersFileManagerRole, "offersFileManager"}};
}

// An index out of range is ignored. The ids are copied by text() before each call, so it does not
// matter if the call leads to a rebuild that replaces the row.
void SidebarModel::activate(int index)
{
    if (!model_ || index < 0 || index >= int(rows_.size()))
        return;
    const Row& row = rows_[std::size_t(index)];
    switch (row.kind) {
    case Kind::ConnectNAS:
        model_->connectNAS();
        break;
    case Kind::AllFootage:
        model_->selectLibrary(std::nullopt, std::nullopt, false);
        break;
    case Kind::Source:
        model_->selectLibrary(std::optional(text(row.id)), std::nullopt, false);
        break;
    case Kind::Folder:
        model_->selectLibrary(std::optional(text(row.rootID)), std::optional(text(row.id)), false);
        break;
    case Kind::Favorites:
        model_->selectCollection({}, true);
        break;
    case Kind::Collection:
        model_->selectCollection(text(row.id), false);
        break;
    case Kind::SourcesHeader:
        break;
    }
}

// Gives null unless the index is in range and names a source, so the source actions ignore rows of
// another kind. The pointer refers into rows_ and lasts only until the next rebuild().
const SidebarModel::Row* SidebarModel::sourceRow(int index) const
{
    if (!model_ || index < 0 || index >= int(rows_.size()) || rows_[std::size_t(index)].kind != Kind::Source)
        return nullptr;
    return &rows_[std::size_t(index)];
}

// As sourceRow(), for collections. A result also means that model_ is set, which is why the
// callers use it unchecked.
const SidebarModel::Row* SidebarModel::collectionRow(int index) const
{
    if (!model_ || index < 0 || index >= int(rows_.size()) || rows_[std::size_t(index)].kind != Kind::Collection)
        return nullptr;
    return &rows_[std::size_t(index)];
}

void SidebarModel::renameCollection(int index)
{
    const Row* row = collectionRow(index);
    if (!row)
        return;
    // The row holds only some of the collection's fields, so the whole record is looked up again
    // by id; if it is gone, no editor opens.
    for (const LibraryCollection& collection : model_->collections())
        if (collection.id == row->id) {
            model_->editCollection(QVariant::fromValue(qml::LibraryCollection(collection)));
            return;
        }
}

void SidebarModel::removeCollection(int index)
{
    if (const Row* row = collectionRow(index))
        model_->removeCollection(text(row->id));
}

// The row only decides whether the call is made; recoverSources() is not told which source was
// clicked.
void SidebarModel::reconnect(int index)
{
    if (sourceRow(index))
        model_->recoverSources();
}

void SidebarModel::locate(int index)
{
    if (const Row* row = sourceRow(index)) {
        // The selection comes first because reconnectRoot() is given no id. The row is not read
        // after this call, which may rebuild the list.
        model_->selectLibrary(std::optional(text(row->id)), std::nullopt, false);
        model_->reconnectRoot();
    }
}

void SidebarModel::connectInFileManager(int index)
{
    const Row* row = sourceRow(index);
    // With StrictMode a malformed address gives an invalid QUrl instead of being corrected.
    if (row && !row->fileManagerURL.isEmpty())
        model_->desktop().openURL(QUrl(row->fileManagerURL, QUrl::StrictMode));
}

} // namespace quorv
