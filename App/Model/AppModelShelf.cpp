// What the archive shelf shows, derived on every read from the search, the sidebar
// selection and the snapshot, and the signals that tell the views when an input changed.
#include "App/Model/AppModel.h"

#include "App/Model/Values/Clip.h"
#include "App/Model/Values/LibraryDirectory.h"
#include "App/Model/Values/PreviewFrame.h"
#include "App/Model/Values/QmlLists.h"
#include "QuorvCore/Support/Unicode.h"

namespace quorv {

namespace {

const QString kMiddleDot = QStringLiteral(" \u00B7 ");

} // namespace

void AppModel::connectDerivedValues()
{
    for (auto input : {&AppModel::selectedDirectoryIDChanged, &AppModel::snapshotChanged})
        connect(this, input, this, &AppModel::selectedDirectoryChanged);
    for (auto input : {&AppModel::searchQueryChanged, &AppModel::filtersChanged})
        connect(this, input, this, &AppModel::activeSearchChanged);
    for (auto input : {&AppModel::searchQueryChanged, &AppModel::searchModeChanged, &AppModel::showOnlyIssuesChanged,
                       &AppModel::favoritesOnlyChanged, &AppModel::selectedCollectionIDChanged,
                       &AppModel::collectionsChanged, &AppModel::selectedDirectoryChanged,
                       &AppModel::selectedRootChanged})
        connect(this, input, this, &AppModel::titleChanged);
    for (auto input : {&AppModel::snapshotChanged, &AppModel::searchModeChanged, &AppModel::searchQueryChanged,
                       &AppModel::searchHitsChanged, &AppModel::searchTotalChanged})
        connect(this, input, this, &AppModel::subtitleChanged);
    for (auto input : {&AppModel::pageChanged, &AppModel::activeSearchChanged, &AppModel::selectedRootIDChanged,
                       &AppModel::selectedCollectionIDChanged, &AppModel::selectedDirectoryIDChanged,
                       &AppModel::favoritesOnlyChanged, &AppModel::showOnlyIssuesChanged})
        connect(this, input, this, &AppModel::archiveHomeChanged);
    for (auto input : {&AppModel::discoveriesChanged, &AppModel::discoveryCategoryChanged})
        connect(this, input, this, &AppModel::filteredDiscoveriesChanged);
    for (auto input : {&AppModel::shotlistsChanged, &AppModel::selectedShotlistIDChanged})
        connect(this, input, this, &AppModel::selectedShotlistChanged);
    for (auto input : {&AppModel::shotsByListChanged, &AppModel::selectedShotlistIDChanged})
        connect(this, input, this, &AppModel::currentShotsChanged);
    for (auto input : {&AppModel::currentShotsChanged, &AppModel::selectedShotIDChanged})
        connect(this, input, this, &AppModel::selectedShotChanged);
    for (auto input : {&AppModel::selectedShotChanged, &AppModel::snapshotChanged})
        connect(this, input, this, &AppModel::selectedShotClipChanged);
}

std::optional<LibraryDirectory> AppModel::selectedDirectory() const
{
    const LibraryDirectory* directory =
        selectedDirectoryID_ ? snapshot_.directory(selectedDirectoryID_->toStdString()) : nullptr;
    return directory ? std::optional(*directory) : std::nullopt;
}

QVariant AppModel::qmlSelectedDirectory() const
{
    return qml::optionalValue<qml::LibraryDirectory>(selectedDirectory());
}

std::vector<Clip> AppModel::visibleClips() const
{
    std::vector<Clip> clips;
    clips.reserve(searchHits_.size());
    for (const SearchHit& hit : searchHits_)
        clips.push_back(hit.clip);
    return clips;
}

QVariantList AppModel::qmlVisibleClips() const
{
    QVariantList clips;
    clips.reserve(qsizetype(searchHits_.size()));
    for (const SearchHit& hit : searchHits_)
        clips.append(QVariant::fromValue(qml::Clip(hit.clip)));
    return clips;
}

bool AppModel::activeSearch() const
{
    return !searchQuery_.isEmpty() || filters_ != SearchFilters{};
}

SearchFilters AppModel::effectiveFilters() const
{
    SearchFilters filters = filters_;
    if (trimWhitespaceAndNewlines(searchQuery_.toStdString()).empty()) {
        if (selectedRootID_)
            filters.rootID = selectedRootID_->toStdString();
        if (const std::optional<LibraryDirectory> directory = selectedDirectory())
            filters.directory = directory->relativePath;
        if (selectedCollectionID_)
            filters.collectionID = selectedCollectionID_->toStdString();
        if (favoritesOnly_)
            filters.favoritesOnly = true;
    }
    if (showOnlyIssues_)
        filters.status = "issues";
    return filters;
}

std::map<std::string, PreviewFrame> AppModel::matchedFrames() const
{
    std::map<std::string, PreviewFrame> frames;
    for (const SearchHit& hit : searchHits_)
        if (hit.frame)
            frames.emplace(hit.id(), *hit.frame);
    return frames;
}

QVariantMap AppModel::qmlMatchedFrames() const
{
    QVariantMap frames;
    for (const SearchHit& hit : searchHits_)
        if (hit.frame && !frames.contains(QString::fromStdString(hit.id())))
            frames.insert(QString::fromStdString(hit.id()), QVariant::fromValue(qml::PreviewFrame(*hit.frame)));
    return frames;
}

QString AppModel::title() const
{
    if (!searchQuery_.isEmpty())
        return searchMode_ == QStringLiteral("visual") ? QStringLiteral("Visual results") : QStringLiteral("Search results");
    if (showOnlyIssues_)
        return QStringLiteral("Needs attention");
    if (favoritesOnly_)
        return QStringLiteral("Favorites");
    if (selectedCollectionID_) {
        const std::string id = selectedCollectionID_->toStdString();
        for (const LibraryCollection& collection : collections_)
            if (collection.id == id)
                return QString::fromStdString(collection.name);
    }
    if (const std::optional<LibraryDirectory> directory = selectedDirectory())
        return QString::fromStdString(directory->name);
    if (const std::optional<LibraryRoot> root = selectedRoot())
        return QString::fromStdString(root->name);
    return QStringLiteral("The Archive");
}

QString AppModel::subtitle() const
{
    const std::size_t roots = snapshot_.snapshot().roots.size();
    if (roots == 0)
        return QStringLiteral("A place for everything you've shot.");
    const QString visible = QString::number(searchHits_.size());
    if (searchMode_ == QStringLiteral("visual") && !searchQuery_.isEmpty())
        return visible + QStringLiteral(" of ") + QString::number(searchTotal_) + QStringLiteral(" clips") + kMiddleDot
               + QStringLiteral("ranked by visual similarity");
    return visible + QStringLiteral(" clips") + kMiddleDot + QString::number(roots) + QStringLiteral(" connected ")
           + (roots == 1 ? QStringLiteral("folder") : QStringLiteral("folders"));
}

double AppModel::totalDuration() const
{
    double total = 0;
    for (const SearchHit& hit : searchHits_)
        total += hit.clip.duration;
    return total;
}

} // namespace quorv
