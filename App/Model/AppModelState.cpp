// The published fields: each setter stores the value and notifies on every assignment,
// equal values included, then runs the field's observer where it has one.
#include "App/Model/AppModel.h"

#include "App/Model/Values/Clip.h"
#include "App/Model/Values/DiscoveryIdea.h"
#include "App/Model/Values/LibraryCollection.h"
#include "App/Model/Values/LibraryRoot.h"
#include "App/Model/Values/MediaMetadata.h"
#include "App/Model/Values/PreviewFrame.h"
#include "App/Model/Values/QmlConversions.h"
#include "App/Model/Values/QmlLists.h"
#include "App/Model/Values/SearchHit.h"
#include "App/Model/Values/ShotEntry.h"
#include "App/Model/Values/Shotlist.h"

namespace quorv {

// Replaces the snapshot without comparing generations; adopt makes that check before calling here,
// and start-up recovery calls directly with its first snapshot. The selected clip and root are
// looked up in the snapshot by id, so both can change although neither id did. Their signals
// follow the assignment so that a slot reading them finds the new records.
void AppModel::setSnapshot(AppliedSnapshot value)
{
    assign(snapshot_, std::move(value), &AppModel::snapshotChanged);
    emit selectedClipChanged();
    emit selectedRootChanged();
}

qml::LibrarySnapshot AppModel::qmlSnapshot() const
{
    return qml::LibrarySnapshot(snapshot_);
}

// receive calls this even when it turned the snapshot down as older, so a run's report still
// reaches the views. The change poll has no report of its own and passes the current progress
// back. finishLookUp and willSleep read the running flag stored here.
void AppModel::setProgress(IndexProgress value)
{
    assign(progress_, std::move(value), &AppModel::progressChanged);
}

qml::IndexProgress AppModel::qmlProgress() const
{
    return qml::IndexProgress(progress_);
}

// An empty optional clears the message. The start-up steps call this only when they have an error,
// so a step that succeeds leaves an earlier message standing.
void AppModel::setMessage(std::optional<QString> value)
{
    assign(message_, std::move(value), &AppModel::messageChanged);
}

QVariant AppModel::qmlMessage() const
{
    return qml::optionalText(message_);
}

// Goes through setMessage, so a message written from QML is stored and announced exactly as one
// set from C++.
void AppModel::setQmlMessage(const QVariant& value)
{
    setMessage(qml::optionalText(value));
}

// Records the flag and nothing more: no run is stopped or started here. finishStartup raises it
// when clips are pending and no library was requested, and finishLookUp then starts no run for a
// source that came back, unless one was remembered at sleep.
void AppModel::setPaused(bool value)
{
    assign(paused_, value, &AppModel::pausedChanged);
}

void AppModel::setPage(LibraryPage value)
{
    assign(page_, value, &AppModel::pageChanged);
}

void AppModel::setSelectedCollectionID(std::optional<QString> value)
{
    assign(selectedCollectionID_, std::move(value), &AppModel::selectedCollectionIDChanged);
}

QVariant AppModel::qmlSelectedCollectionID() const
{
    return qml::optionalText(selectedCollectionID_);
}

void AppModel::setFavoritesOnly(bool value)
{
    assign(favoritesOnly_, value, &AppModel::favoritesOnlyChanged);
}

void AppModel::setSelectedDirectoryID(std::optional<QString> value)
{
    assign(selectedDirectoryID_, std::move(value), &AppModel::selectedDirectoryIDChanged);
}

QVariant AppModel::qmlSelectedDirectoryID() const
{
    return qml::optionalText(selectedDirectoryID_);
}

void AppModel::setCardSize(double value)
{
    assign(cardSize_, value, &AppModel::cardSizeChanged);
}

void AppModel::setShowOnlyIssues(bool value)
{
    assign(showOnlyIssues_, value, &AppModel::showOnlyIssuesChanged);
}

// The selected root is derived from this id and the snapshot, so its signal is sent here as well
// as from setSnapshot.
void AppModel::setSelectedRootID(std::optional<QString> value)
{
    assign(selectedRootID_, std::move(value), &AppModel::selectedRootIDChanged);
    emit selectedRootChanged();
}

QVariant AppModel::qmlSelectedRootID() const
{
    return qml::optionalText(selectedRootID_);
}

// The order is stored before the search is refreshed, so the refresh already sees the new one. It
// goes straight to refreshSearch, not through searchTextChanged as the query and the mode do.
void AppModel::setSortNewest(bool value)
{
    assign(sortNewest_, value, &AppModel::sortNewestChanged);
    refreshSearch();
}

void AppModel::setSearchQuery(QString value)
{
    assign(searchQuery_, std::move(value), &AppModel::searchQueryChanged);
    searchTextChanged();
}

// The mode shares the query's observer, so changing how the text is searched has the same
// consequences as changing the text.
void AppModel::setSearchMode(QString value)
{
    assign(searchMode_, std::move(value), &AppModel::searchModeChanged);
    searchTextChanged();
}

// The display limit goes back to 100 before refreshSearch runs, so that a limit left over from the
// former filters is no longer in force when it does. Assigning equal filters resets the limit and
// refreshes the search too.
void AppModel::setFilters(SearchFilters value)
{
    assign(filters_, std::move(value), &AppModel::filtersChanged);
    displayLimit_ = 100;
    refreshSearch();
}

qml::SearchFilters AppModel::qmlFilters() const
{
    return qml::SearchFilters(filters_);
}

// Unwraps the QML value and uses setFilters, so filters changed from QML also reset the display
// limit and refresh the search.
void AppModel::setQmlFilters(const qml::SearchFilters& value)
{
    setFilters(value.record());
}

void AppModel::setSearchHits(std::vector<SearchHit> value)
{
    assign(searchHits_, std::move(value), &AppModel::searchHitsChanged);
}

// The list is built anew from the stored hits at each call, so a caller holds a copy that later
// searches do not alter.
QVariantList AppModel::qmlSearchHits() const
{
    return qml::variantList<qml::SearchHit>(searchHits_);
}

void AppModel::setSearchTotal(qint64 value)
{
    assign(searchTotal_, value, &AppModel::searchTotalChanged);
}

void AppModel::setSearching(bool value)
{
    assign(searching_, value, &AppModel::searchingChanged);
}

void AppModel::setSearchError(std::optional<QString> value)
{
    assign(searchError_, std::move(value), &AppModel::searchErrorChanged);
}

QVariant AppModel::qmlSearchError() const
{
    return qml::optionalText(searchError_);
}

// Moves the selection without opening or closing a clip; adopt calls openClip itself when the
// selected clip became ready or has a new revision. The second signal is needed because
// selectedClip is looked up from this id.
void AppModel::setSelectedClipID(std::optional<QString> value)
{
    assign(selectedClipID_, std::move(value), &AppModel::selectedClipIDChanged);
    emit selectedClipChanged();
}

QVariant AppModel::qmlSelectedClipID() const
{
    return qml::optionalText(selectedClipID_);
}

void AppModel::setFrames(std::vector<PreviewFrame> value)
{
    assign(frames_, std::move(value), &AppModel::framesChanged);
}

QVariantList AppModel::qmlFrames() const
{
    return qml::variantList<qml::PreviewFrame>(frames_);
}

void AppModel::setSelectedFrameID(std::optional<QString> value)
{
    assign(selectedFrameID_, std::move(value), &AppModel::selectedFrameIDChanged);
}

QVariant AppModel::qmlSelectedFrameID() const
{
    return qml::optionalText(selectedFrameID_);
}

void AppModel::setPreparingRange(bool value)
{
    assign(preparingRange_, value, &AppModel::preparingRangeChanged);
}

void AppModel::setRangeStart(double value)
{
    assign(rangeStart_, value, &AppModel::rangeStartChanged);
}

void AppModel::setRangeEnd(double value)
{
    assign(rangeEnd_, value, &AppModel::rangeEndChanged);
}

void AppModel::setPosition(double value)
{
    assign(position_, value, &AppModel::positionChanged);
}

void AppModel::setClipMetadata(std::optional<MediaMetadata> value)
{
    assign(clipMetadata_, std::move(value), &AppModel::clipMetadataChanged);
}

QVariant AppModel::qmlClipMetadata() const
{
    return qml::optionalValue<qml::MediaMetadata>(clipMetadata_);
}

void AppModel::setVisualProgress(VisualProgress value)
{
    assign(visualProgress_, std::move(value), &AppModel::visualProgressChanged);
}

qml::VisualProgress AppModel::qmlVisualProgress() const
{
    return qml::VisualProgress(visualProgress_);
}

void AppModel::setPreparingVisual(bool value)
{
    assign(preparingVisual_, value, &AppModel::preparingVisualChanged);
}

// startEmbeddingCount passes 0 when its count failed, so 0 can mean that the number is unknown as
// well as that there are no embeddings.
void AppModel::setIndexedVisualFrames(qint64 value)
{
    assign(indexedVisualFrames_, value, &AppModel::indexedVisualFramesChanged);
}

void AppModel::setShowMCPSettings(bool value)
{
    assign(showMCPSettings_, value, &AppModel::showMCPSettingsChanged);
}

void AppModel::setMcpRunning(bool value)
{
    assign(mcpRunning_, value, &AppModel::mcpRunningChanged);
}

void AppModel::setMcpBusy(bool value)
{
    assign(mcpBusy_, value, &AppModel::mcpBusyChanged);
}

void AppModel::setMcpError(std::optional<QString> value)
{
    assign(mcpError_, std::move(value), &AppModel::mcpErrorChanged);
}

QVariant AppModel::qmlMcpError() const
{
    return qml::optionalText(mcpError_);
}

// Stores the settings without starting or stopping the server. finishStartup reads autoStart from
// them once, so a later change of that flag has no effect there.
void AppModel::setMcpSettings(MCPSettings value)
{
    assign(mcpSettings_, std::move(value), &AppModel::mcpSettingsChanged);
}

qml::MCPSettings AppModel::qmlMcpSettings() const
{
    return qml::MCPSettings(mcpSettings_);
}

void AppModel::setQmlMcpSettings(const qml::MCPSettings& value)
{
    setMcpSettings(value.record());
}

void AppModel::setCollections(std::vector<LibraryCollection> value)
{
    assign(collections_, std::move(value), &AppModel::collectionsChanged);
}

QVariantList AppModel::qmlCollections() const
{
    return qml::variantList<qml::LibraryCollection>(collections_);
}

void AppModel::setCollectionMemberships(std::map<std::string, std::set<std::string>> value)
{
    assign(collectionMemberships_, std::move(value), &AppModel::collectionMembershipsChanged);
}

QVariantMap AppModel::qmlCollectionMemberships() const
{
    return qml::membershipMap(collectionMemberships_);
}

void AppModel::setShotlists(std::vector<Shotlist> value)
{
    assign(shotlists_, std::move(value), &AppModel::shotlistsChanged);
}

QVariantList AppModel::qmlShotlists() const
{
    return qml::variantList<qml::Shotlist>(shotlists_);
}

void AppModel::setShotsByList(std::map<std::string, std::vector<ShotEntry>> value)
{
    assign(shotsByList_, std::move(value), &AppModel::shotsByListChanged);
}

QVariantMap AppModel::qmlShotsByList() const
{
    return qml::variantListMap<qml::ShotEntry>(shotsByList_);
}

void AppModel::setSelectedShotlistID(std::optional<QString> value)
{
    assign(selectedShotlistID_, std::move(value), &AppModel::selectedShotlistIDChanged);
}

QVariant AppModel::qmlSelectedShotlistID() const
{
    return qml::optionalText(selectedShotlistID_);
}

void AppModel::setSelectedShotID(std::optional<QString> value)
{
    assign(selectedShotID_, std::move(value), &AppModel::selectedShotIDChanged);
}

QVariant AppModel::qmlSelectedShotID() const
{
    return qml::optionalText(selectedShotID_);
}

void AppModel::setRecentFrames(std::map<std::string, std::vector<PreviewFrame>> value)
{
    assign(recentFrames_, std::move(value), &AppModel::recentFramesChanged);
}

QVariantMap AppModel::qmlRecentFrames() const
{
    return qml::variantListMap<qml::PreviewFrame>(recentFrames_);
}

// The remembered collection is dropped before the signal is sent, so a slot reacting to the
// closing no longer finds it. Passing true leaves it untouched.
void AppModel::setShowCollectionEditor(bool value)
{
    // A closed editor forgets the collection a failed save created.
    if (!value)
        createdCollectionID_.reset();
    assign(showCollectionEditor_, value, &AppModel::showCollectionEditorChanged);
}

void AppModel::setEditingCollectionID(std::optional<QString> value)
{
    assign(editingCollectionID_, std::move(value), &AppModel::editingCollectionIDChanged);
}

QVariant AppModel::qmlEditingCollectionID() const
{
    return qml::optionalText(editingCollectionID_);
}

void AppModel::setCollectionName(QString value)
{
    assign(collectionName_, std::move(value), &AppModel::collectionNameChanged);
}

// When a newer snapshot arrives, closeUnavailableViews cancels the running discovery task and then
// passes an empty list here, so ideas drawn from the former library do not stay on show.
void AppModel::setDiscoveries(std::vector<DiscoveryIdea> value)
{
    assign(discoveries_, std::move(value), &AppModel::discoveriesChanged);
}

QVariantList AppModel::qmlDiscoveries() const
{
    return qml::variantList<qml::DiscoveryIdea>(discoveries_);
}

void AppModel::setDiscovering(bool value)
{
    assign(discovering_, value, &AppModel::discoveringChanged);
}

void AppModel::setDiscoveryError(std::optional<QString> value)
{
    assign(discoveryError_, std::move(value), &AppModel::discoveryErrorChanged);
}

QVariant AppModel::qmlDiscoveryError() const
{
    return qml::optionalText(discoveryError_);
}

void AppModel::setDiscoveryCategory(QString value)
{
    assign(discoveryCategory_, std::move(value), &AppModel::discoveryCategoryChanged);
}

// An empty id means that no preview is shown: closeUnavailableViews tests it to decide whether
// there is a preview to stop.
void AppModel::setHoverPreviewID(std::optional<QString> value)
{
    assign(hoverPreviewID_, std::move(value), &AppModel::hoverPreviewIDChanged);
}

QVariant AppModel::qmlHoverPreviewID() const
{
    return qml::optionalText(hoverPreviewID_);
}

// Sets the published flag alone; stopSequence is what the rest of the model calls to end a
// sequence. closeUnavailableViews checks the current shot only while this flag is true.
void AppModel::setSequencePlaying(bool value)
{
    assign(sequencePlaying_, value, &AppModel::sequencePlayingChanged);
}

void AppModel::setSequenceLabel(QString value)
{
    assign(sequenceLabel_, std::move(value), &AppModel::sequenceLabelChanged);
}

void AppModel::setSequenceNotice(std::optional<QString> value)
{
    assign(sequenceNotice_, std::move(value), &AppModel::sequenceNoticeChanged);
}

QVariant AppModel::qmlSequenceNotice() const
{
    return qml::optionalText(sequenceNotice_);
}

void AppModel::setShowSequence(bool value)
{
    assign(showSequence_, value, &AppModel::showSequenceChanged);
}

void AppModel::setShowNASConnection(bool value)
{
    assign(showNASConnection_, value, &AppModel::showNASConnectionChanged);
}

void AppModel::setNasAddress(QString value)
{
    assign(nasAddress_, std::move(value), &AppModel::nasAddressChanged);
}

// Returns a copy, which stays valid when the snapshot is replaced. adopt depends on this: it takes
// the old clip before setSnapshot and compares its status and revision with the new one
// afterwards.
std::optional<Clip> AppModel::selectedClip() const
{
    // An id that the snapshot does not hold gives no clip. If "a" is selected and the next
    // snapshot lacks it, the result is empty although selectedClipID_ still says "a".
    const Clip* clip = selectedClipID_ ? snapshot_.clip(selectedClipID_->toStdString()) : nullptr;
    return clip ? std::optional(*clip) : std::nullopt;
}

// Works as selectedClip does: a copy of the record, or nothing when no root is selected or the
// snapshot does not hold the id.
std::optional<LibraryRoot> AppModel::selectedRoot() const
{
    const LibraryRoot* root = selectedRootID_ ? snapshot_.root(selectedRootID_->toStdString()) : nullptr;
    return root ? std::optional(*root) : std::nullopt;
}

QVariant AppModel::qmlSelectedClip() const
{
    return qml::optionalValue<qml::Clip>(selectedClip());
}

QVariant AppModel::qmlSelectedRoot() const
{
    return qml::optionalValue<qml::LibraryRoot>(selectedRoot());
}

// Asks the catalogue at each call and dereferences it unchecked, so the catalogue must exist
// before a view reads this.
QUrl AppModel::storageURL() const
{
    return QUrl::fromLocalFile(QString::fromStdString(catalogue_->storageURL().string()));
}

} // namespace quorv
