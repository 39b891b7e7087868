// The one observable state object behind the window. It owns the four services (catalogue,
// preparation engine, retrieval service, agent server), keeps one task per kind of
// background job, and applies every result on the main thread. Views read its properties
// and call its invokable commands; no view owns library data.
//
// Threads: every field is read and written on the main thread. Library-sized catalogue
// reads (recovery, snapshots, counts) run on ModelTask threads, short catalogue calls on the
// one CatalogueWorker, and core callbacks (run, visual and enrichment progress) only post to
// the main thread. Destroying the model stops its tasks and waits for them (and for the
// worker's queued calls) before the services go.
//
// The implementation is split by concern: AppModelState.cpp (fields and their observers),
// AppModel.cpp (construction and destruction), AppModelStartup.cpp (the start-up sequence),
// AppModelSnapshot.cpp (reload, receive, the change poll, embedding counts),
// AppModelRuns.cpp (preparation runs, enrichment), AppModelSources.cpp (source look-ups and
// system events), AppModelVisual.cpp (visual preparation), AppModelShutdown.cpp, and
// AppModelSearch.cpp (the search and its page size), AppModelShelf.cpp (the values derived
// from the search and the selection), AppModelViewer.cpp (opening, closing and playing a
// clip), AppModelRangeInspection.cpp, AppModelLinks.cpp, AppModelOrganization.cpp (the
// organisation data and the values derived from it), AppModelCollections.cpp (collections,
// favourites, notes, pages), AppModelShotlists.cpp, AppModelShotPayloads.cpp,
// AppModelHoverPreview.cpp, AppModelDiscovery.cpp and AppModelSequence.cpp. Commands that
// views and links invoke run one at a time in the command lane (CommandLane.h).
#pragma once

#include "App/Model/AppModelOptions.h"
#include "App/Model/AppliedSnapshot.h"
#include "App/Model/CatalogueWorker.h"
#include "App/Model/CommandLane.h"
#include "App/Model/ExactPlayer.h"
#include "App/Model/FolderRequest.h"
#include "App/Model/LibraryPage.h"
#include "App/Model/ModelTask.h"
#include "App/Model/OrganizationRead.h"
#include "App/Model/SearchRequest.h"
#include "App/Model/SourceURLCache.h"
#include "App/Model/TaskGroup.h"
#include "App/Model/Values/Clip.h"
#include "App/Model/Values/DiscoveryIdea.h"
#include "App/Model/Values/IndexProgress.h"
#include "App/Model/Values/LibraryCollection.h"
#include "App/Model/Values/LibrarySnapshot.h"
#include "App/Model/Values/MCPSettings.h"
#include "App/Model/Values/PreviewFrame.h"
#include "App/Model/Values/SearchHit.h"
#include "App/Model/Values/ShotEntry.h"
#include "App/Model/Values/Shotlist.h"
#include "App/Model/Values/SearchFilters.h"
#include "App/Model/Values/VisualProgress.h"
#include "QuorvCore/Agent/LocalMCPServer.h"
#include "QuorvCore/Agent/MCPSettings.h"
#include "QuorvCore/Records/DiscoveryIdea.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quorv {

class DesktopServices;
class SystemEvents;
class ThumbnailLoader;

class AppModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application creates the one model.")

    Q_PROPERTY(quorv::qml::LibrarySnapshot snapshot READ qmlSnapshot NOTIFY snapshotChanged)
    Q_PROPERTY(quorv::qml::IndexProgress progress READ qmlProgress NOTIFY progressChanged)
    Q_PROPERTY(QVariant message READ qmlMessage WRITE setQmlMessage NOTIFY messageChanged)
    Q_PROPERTY(bool paused READ paused NOTIFY pausedChanged)
    Q_PROPERTY(LibraryPage page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(QVariant selectedCollectionID READ qmlSelectedCollectionID NOTIFY selectedCollectionIDChanged)
    Q_PROPERTY(bool favoritesOnly READ favoritesOnly NOTIFY favoritesOnlyChanged)
    Q_PROPERTY(QVariant selectedDirectoryID READ qmlSelectedDirectoryID NOTIFY selectedDirectoryIDChanged)
    Q_PROPERTY(double cardSize READ cardSize WRITE setCardSize NOTIFY cardSizeChanged)
    Q_PROPERTY(bool showOnlyIssues READ showOnlyIssues NOTIFY showOnlyIssuesChanged)
    Q_PROPERTY(QVariant selectedRootID READ qmlSelectedRootID NOTIFY selectedRootIDChanged)
    Q_PROPERTY(bool sortNewest READ sortNewest WRITE setSortNewest NOTIFY sortNewestChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(QString searchMode READ searchMode WRITE setSearchMode NOTIFY searchModeChanged)
    Q_PROPERTY(quorv::qml::SearchFilters filters READ qmlFilters WRITE setQmlFilters NOTIFY filtersChanged)
    Q_PROPERTY(QVariantList searchHits READ qmlSearchHits NOTIFY searchHitsChanged)
    Q_PROPERTY(qint64 searchTotal READ searchTotal NOTIFY searchTotalChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(QVariant searchError READ qmlSearchError NOTIFY searchErrorChanged)
    Q_PROPERTY(QVariant selectedClipID READ qmlSelectedClipID NOTIFY selectedClipIDChanged)
    Q_PROPERTY(QVariantList frames READ qmlFrames NOTIFY framesChanged)
    Q_PROPERTY(QVariant selectedFrameID READ qmlSelectedFrameID NOTIFY selectedFrameIDChanged)
    Q_PROPERTY(bool preparingRange READ preparingRange NOTIFY preparingRangeChanged)
    Q_PROPERTY(double rangeStart READ rangeStart WRITE setRangeStart NOTIFY rangeStartChanged)
    Q_PROPERTY(double rangeEnd READ rangeEnd WRITE setRangeEnd NOTIFY rangeEndChanged)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(QVariant clipMetadata READ qmlClipMetadata NOTIFY clipMetadataChanged)
    Q_PROPERTY(quorv::qml::VisualProgress visualProgress READ qmlVisualProgress NOTIFY visualProgressChanged)
    Q_PROPERTY(bool preparingVisual READ preparingVisual NOTIFY preparingVisualChanged)
    Q_PROPERTY(qint64 indexedVisualFrames READ indexedVisualFrames NOTIFY indexedVisualFramesChanged)
    Q_PROPERTY(bool showMCPSettings READ showMCPSettings WRITE setShowMCPSettings NOTIFY showMCPSettingsChanged)
    Q_PROPERTY(bool mcpRunning READ mcpRunning NOTIFY mcpRunningChanged)
    Q_PROPERTY(bool mcpBusy READ mcpBusy NOTIFY mcpBusyChanged)
    Q_PROPERTY(QVariant mcpError READ qmlMcpError NOTIFY mcpErrorChanged)
    Q_PROPERTY(quorv::qml::MCPSettings mcpSettings READ qmlMcpSettings WRITE setQmlMcpSettings NOTIFY mcpSettingsChanged)
    Q_PROPERTY(QVariantList collections READ qmlCollections NOTIFY collectionsChanged)
    Q_PROPERTY(QVariantMap collectionMemberships READ qmlCollectionMemberships NOTIFY collectionMembershipsChanged)
    Q_PROPERTY(QVariantList shotlists READ qmlShotlists NOTIFY shotlistsChanged)
    Q_PROPERTY(QVariantMap shotsByList READ qmlShotsByList NOTIFY shotsByListChanged)
    Q_PROPERTY(QVariant selectedShotlistID READ qmlSelectedShotlistID NOTIFY selectedShotlistIDChanged)
    Q_PROPERTY(QVariant selectedShotID READ qmlSelectedShotID NOTIFY selectedShotIDChanged)
    Q_PROPERTY(QVariantMap recentFrames READ qmlRecentFrames NOTIFY recentFramesChanged)
    Q_PROPERTY(bool showCollectionEditor READ showCollectionEditor WRITE setShowCollectionEditor NOTIFY showCollectionEditorChanged)
    Q_PROPERTY(QVariant editingCollectionID READ qmlEditingCollectionID NOTIFY editingCollectionIDChanged)
    Q_PROPERTY(QString collectionName READ collectionName WRITE setCollectionName NOTIFY collectionNameChanged)
    Q_PROPERTY(bool collectionNameBlank READ collectionNameBlank NOTIFY collectionNameChanged)
    Q_PROPERTY(QVariantList collectionCards READ collectionCards NOTIFY collectionCardsChanged)
    Q_PROPERTY(QVariantList discoveries READ qmlDiscoveries NOTIFY discoveriesChanged)
    Q_PROPERTY(bool discovering READ discovering NOTIFY discoveringChanged)
    Q_PROPERTY(QVariant discoveryError READ qmlDiscoveryError NOTIFY discoveryErrorChanged)
    Q_PROPERTY(QString discoveryCategory READ discoveryCategory WRITE setDiscoveryCategory NOTIFY discoveryCategoryChanged)
    Q_PROPERTY(QVariant hoverPreviewID READ qmlHoverPreviewID NOTIFY hoverPreviewIDChanged)
    Q_PROPERTY(bool sequencePlaying READ sequencePlaying NOTIFY sequencePlayingChanged)
    Q_PROPERTY(QString sequenceLabel READ sequenceLabel NOTIFY sequenceLabelChanged)
    Q_PROPERTY(QVariant sequenceNotice READ qmlSequenceNotice NOTIFY sequenceNoticeChanged)
    Q_PROPERTY(bool showSequence READ showSequence WRITE setShowSequence NOTIFY showSequenceChanged)
    Q_PROPERTY(bool showNASConnection READ showNASConnection WRITE setShowNASConnection NOTIFY showNASConnectionChanged)
    Q_PROPERTY(QString nasAddress READ nasAddress WRITE setNasAddress NOTIFY nasAddressChanged)
    Q_PROPERTY(QVariant selectedClip READ qmlSelectedClip NOTIFY selectedClipChanged)
    Q_PROPERTY(QVariant selectedRoot READ qmlSelectedRoot NOTIFY selectedRootChanged)
    Q_PROPERTY(QUrl storageURL READ storageURL CONSTANT)
    Q_PROPERTY(quorv::ExactPlayer* player READ player NOTIFY playerChanged)
    Q_PROPERTY(QVariant selectedDirectory READ qmlSelectedDirectory NOTIFY selectedDirectoryChanged)
    Q_PROPERTY(QVariantList visibleClips READ qmlVisibleClips NOTIFY searchHitsChanged)
    Q_PROPERTY(QVariantMap matchedFrames READ qmlMatchedFrames NOTIFY searchHitsChanged)
    Q_PROPERTY(double totalDuration READ totalDuration NOTIFY searchHitsChanged)
    Q_PROPERTY(bool activeSearch READ activeSearch NOTIFY activeSearchChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY subtitleChanged)
    Q_PROPERTY(QVariantList recentClips READ qmlRecentClips NOTIFY snapshotChanged)
    Q_PROPERTY(bool archiveHome READ archiveHome NOTIFY archiveHomeChanged)
    Q_PROPERTY(QVariantList filteredDiscoveries READ qmlFilteredDiscoveries NOTIFY filteredDiscoveriesChanged)
    Q_PROPERTY(QVariant selectedShotlist READ qmlSelectedShotlist NOTIFY selectedShotlistChanged)
    Q_PROPERTY(QVariantList currentShots READ qmlCurrentShots NOTIFY currentShotsChanged)
    Q_PROPERTY(QVariant selectedShot READ qmlSelectedShot NOTIFY selectedShotChanged)
    Q_PROPERTY(QVariant selectedShotClip READ qmlSelectedShotClip NOTIFY selectedShotClipChanged)
    Q_PROPERTY(quorv::ExactPlayer* hoverPreviewPlayer READ hoverPreviewPlayer NOTIFY hoverPreviewPlayerChanged)
    Q_PROPERTY(quorv::ExactPlayer* sequencePlayer READ sequencePlayer NOTIFY sequencePlayerChanged)

public:
    using Options = AppModelOptions;

    // Opens the catalogue in the storage folder, creates the services and loads the agent
    // settings; throws StartupError when the catalogue or the settings cannot be opened.
    // Then starts the start-up sequence (recovery and the first snapshot on a task thread,
    // then the command line's folder, the first commands, the source look-up, the change
    // poll and the system events); libraryLoaded and startupFinished report its progress.
    // `desktop` opens URLs, reveals files and fills the clipboard for the commands;
    // `thumbnails` is emptied whenever the library changes.
    AppModel(Options options, SystemEvents& events, DesktopServices& desktop, ThumbnailLoader& thumbnails,
             QObject* parent = nullptr);
    // Stops every task and waits for it; queued catalogue calls still run.
    ~AppModel() override;

    // ---- Services (read-only to everyone else) -------------------------------------------
    Catalogue& catalogue() const { return *catalogue_; }
    IndexEngine& engine() const { return *engine_; }
    RetrievalService& retrieval() const { return *retrieval_; }
    LocalMCPServer& mcpServer() const { return *mcpServer_; }
    DesktopServices& desktop() const { return desktop_; }
    QUrl storageURL() const;

    // ---- Published fields: getter, setter (stores, then notifies on every assignment) ----
    const AppliedSnapshot& snapshot() const { return snapshot_; }
    quorv::qml::LibrarySnapshot qmlSnapshot() const;
    const IndexProgress& progress() const { return progress_; }
    quorv::qml::IndexProgress qmlProgress() const;
    const std::optional<QString>& message() const { return message_; }
    QVariant qmlMessage() const;
    bool paused() const { return paused_; }
    LibraryPage page() const { return page_; }
    const std::optional<QString>& selectedCollectionID() const { return selectedCollectionID_; }
    QVariant qmlSelectedCollectionID() const;
    bool favoritesOnly() const { return favoritesOnly_; }
    const std::optional<QString>& selectedDirectoryID() const { return selectedDirectoryID_; }
    QVariant qmlSelectedDirectoryID() const;
    double cardSize() const { return cardSize_; }
    bool showOnlyIssues() const { return showOnlyIssues_; }
    const std::optional<QString>& selectedRootID() const { return selectedRootID_; }
    QVariant qmlSelectedRootID() const;
    bool sortNewest() const { return sortNewest_; }
    const QString& searchQuery() const { return searchQuery_; }
    const QString& searchMode() const { return searchMode_; }
    const SearchFilters& filters() const { return filters_; }
    quorv::qml::SearchFilters qmlFilters() const;
    const std::vector<SearchHit>& searchHits() const { return searchHits_; }
    QVariantList qmlSearchHits() const;
    qint64 searchTotal() const { return searchTotal_; }
    bool searching() const { return searching_; }
    const std::optional<QString>& searchError() const { return searchError_; }
    QVariant qmlSearchError() const;
    const std::optional<QString>& selectedClipID() const { return selectedClipID_; }
    QVariant qmlSelectedClipID() const;
    const std::vector<PreviewFrame>& frames() const { return frames_; }
    QVariantList qmlFrames() const;
    const std::optional<QString>& selectedFrameID() const { return selectedFrameID_; }
    QVariant qmlSelectedFrameID() const;
    bool preparingRange() const { return preparingRange_; }
    double rangeStart() const { return rangeStart_; }
    double rangeEnd() const { return rangeEnd_; }
    double position() const { return position_; }
    const std::optional<MediaMetadata>& clipMetadata() const { return clipMetadata_; }
    QVariant qmlClipMetadata() const;
    const VisualProgress& visualProgress() const { return visualProgress_; }
    quorv::qml::VisualProgress qmlVisualProgress() const;
    bool preparingVisual() const { return preparingVisual_; }
    qint64 indexedVisualFrames() const { return indexedVisualFrames_; }
    bool showMCPSettings() const { return showMCPSettings_; }
    bool mcpRunning() const { return mcpRunning_; }
    bool mcpBusy() const { return mcpBusy_; }
    const std::optional<QString>& mcpError() const { return mcpError_; }
    QVariant qmlMcpError() const;
    const MCPSettings& mcpSettings() const { return mcpSettings_; }
    quorv::qml::MCPSettings qmlMcpSettings() const;
    const std::vector<LibraryCollection>& collections() const { return collections_; }
    QVariantList qmlCollections() const;
    const std::map<std::string, std::set<std::string>>& collectionMemberships() const { return collectionMemberships_; }
    QVariantMap qmlCollectionMemberships() const;
    const std::vector<Shotlist>& shotlists() const { return shotlists_; }
    QVariantList qmlShotlists() const;
    const std::map<std::string, std::vector<ShotEntry>>& shotsByList() const { return shotsByList_; }
    QVariantMap qmlShotsByList() const;
    const std::optional<QString>& selectedShotlistID() const { return selectedShotlistID_; }
    QVariant qmlSelectedShotlistID() const;
    const std::optional<QString>& selectedShotID() const { return selectedShotID_; }
    QVariant qmlSelectedShotID() const;
    const std::map<std::string, std::vector<PreviewFrame>>& recentFrames() const { return recentFrames_; }
    QVariantMap qmlRecentFrames() const;
    bool showCollectionEditor() const { return showCollectionEditor_; }
    const std::optional<QString>& editingCollectionID() const { return editingCollectionID_; }
    QVariant qmlEditingCollectionID() const;
    const QString& collectionName() const { return collectionName_; }
    const std::vector<DiscoveryIdea>& discoveries() const { return discoveries_; }
    QVariantList qmlDiscoveries() const;
    bool discovering() const { return discovering_; }
    const std::optional<QString>& discoveryError() const { return discoveryError_; }
    QVariant qmlDiscoveryError() const;
    const QString& discoveryCategory() const { return discoveryCategory_; }
    const std::optional<QString>& hoverPreviewID() const { return hoverPreviewID_; }
    QVariant qmlHoverPreviewID() const;
    bool sequencePlaying() const { return sequencePlaying_; }
    const QString& sequenceLabel() const { return sequenceLabel_; }
    const std::optional<QString>& sequenceNotice() const { return sequenceNotice_; }
    QVariant qmlSequenceNotice() const;
    bool showSequence() const { return showSequence_; }
    bool showNASConnection() const { return showNASConnection_; }
    const QString& nasAddress() const { return nasAddress_; }

    void setSnapshot(AppliedSnapshot value);
    void setProgress(IndexProgress value);
    void setMessage(std::optional<QString> value);
    void setQmlMessage(const QVariant& value);
    void setPaused(bool value);
    void setPage(LibraryPage value);
    void setSelectedCollectionID(std::optional<QString> value);
    void setFavoritesOnly(bool value);
    void setSelectedDirectoryID(std::optional<QString> value);
    void setCardSize(double value);
    void setShowOnlyIssues(bool value);
    void setSelectedRootID(std::optional<QString> value);
    void setSortNewest(bool value);
    void setSearchQuery(QString value);
    void setSearchMode(QString value);
    void setFilters(SearchFilters value);
    void setQmlFilters(const quorv::qml::SearchFilters& value);
    void setSearchHits(std::vector<SearchHit> value);
    void setSearchTotal(qint64 value);
    void setSearching(bool value);
    void setSearchError(std::optional<QString> value);
    void setSelectedClipID(std::optional<QString> value);
    void setFrames(std::vector<PreviewFrame> value);
    void setSelectedFrameID(std::optional<QString> value);
    void setPreparingRange(bool value);
    void setRangeStart(double value);
    void setRangeEnd(double value);
    void setPosition(double value);
    void setClipMetadata(std::optional<MediaMetadata> value);
    void setVisualProgress(VisualProgress value);
    void setPreparingVisual(bool value);
    void setIndexedVisualFrames(qint64 value);
    void setShowMCPSettings(bool value);
    void setMcpRunning(bool value);
    void setMcpBusy(bool value);
    void setMcpError(std::optional<QString> value);
    void setMcpSettings(MCPSettings value);
    void setQmlMcpSettings(const quorv::qml::MCPSettings& value);
    void setCollections(std::vector<LibraryCollection> value);
    void setCollectionMemberships(std::map<std::string, std::set<std::string>> value);
    void setShotlists(std::vector<Shotlist> value);
    void setShotsByList(std::map<std::string, std::vector<ShotEntry>> value);
    void setSelectedShotlistID(std::optional<QString> value);
    void setSelectedShotID(std::optional<QString> value);
    void setRecentFrames(std::map<std::string, std::vector<PreviewFrame>> value);
    void setShowCollectionEditor(bool value);
    void setEditingCollectionID(std::optional<QString> value);
    void setCollectionName(QString value);
    void setDiscoveries(std::vector<DiscoveryIdea> value);
    void setDiscovering(bool value);
    void setDiscoveryError(std::optional<QString> value);
    void setDiscoveryCategory(QString value);
    void setHoverPreviewID(std::optional<QString> value);
    void setSequencePlaying(bool value);
    void setSequenceLabel(QString value);
    void setSequenceNotice(std::optional<QString> value);
    void setShowSequence(bool value);
    void setShowNASConnection(bool value);
    void setNasAddress(QString value);

    // The clip of the snapshot whose id is selectedClipID, the root whose id is
    // selectedRootID; none when the id is none or not in the snapshot.
    std::optional<Clip> selectedClip() const;
    std::optional<LibraryRoot> selectedRoot() const;
    QVariant qmlSelectedClip() const;
    QVariant qmlSelectedRoot() const;

    // ---- Values derived from the search and the selection (computed on every read) ------
    std::optional<LibraryDirectory> selectedDirectory() const;
    QVariant qmlSelectedDirectory() const;
    // The clip of each hit, in hit order.
    std::vector<Clip> visibleClips() const;
    QVariantList qmlVisibleClips() const;
    // The text is not empty (untrimmed) or a filter is set.
    bool activeSearch() const;
    // The filters a search sends: the sidebar selection merged in while the trimmed text is
    // empty, "Needs attention" always.
    SearchFilters effectiveFilters() const;
    // Clip id to the still its hit matched (visual hits only).
    std::map<std::string, PreviewFrame> matchedFrames() const;
    QVariantMap qmlMatchedFrames() const;
    // The shelf's heading and the line under it.
    QString title() const;
    QString subtitle() const;
    // Seconds over the visible clips.
    double totalDuration() const;

    // ---- Organisation (computed on every read; the recent clips once per snapshot) ----------
    // The 8 most recently added clips of the snapshot, newest first; equal times by file name.
    const std::vector<Clip>& recentClips() const;
    QVariantList qmlRecentClips() const;
    // The archive page shows all footage without a search: its editorial sections apply.
    bool archiveHome() const;
    // The ideas of discoveryCategory ("All": every idea), in order.
    std::vector<DiscoveryIdea> filteredDiscoveries() const;
    QVariantList qmlFilteredDiscoveries() const;
    // The open shotlist, its shots in order, the selected shot and that shot's clip.
    std::optional<Shotlist> selectedShotlist() const;
    QVariant qmlSelectedShotlist() const;
    std::vector<ShotEntry> currentShots() const;
    QVariantList qmlCurrentShots() const;
    std::optional<ShotEntry> selectedShot() const;
    QVariant qmlSelectedShot() const;
    std::optional<Clip> selectedShotClip() const;
    QVariant qmlSelectedShotClip() const;

    // ---- Archive home sections (AppModelEditorialSections.cpp) ---------------------------
    // Each collection with the covers of its first members, made once per organisation
    // refresh (CollectionCards.h).
    const QVariantList& collectionCards() const { return collectionCards_; }
    // The editor's name is empty once trimmed as the catalogue trims names.
    bool collectionNameBlank() const;
    // A drop's plain text (undefined when it has none) on a collection card: a clip payload
    // of a clip in the snapshot is accepted and adds the clip unless it is a member at the
    // command's turn (a drop never removes one); anything else is refused.
    Q_INVOKABLE bool dropClipOnCollection(const QVariant& text, const QString& collectionID);

    // ---- Search --------------------------------------------------------------------------
    // Asks for a larger page (20 more in visual mode, 100 otherwise; at most 10,000).
    Q_INVOKABLE void loadMore();
    // Empties the text and the filters; the selection, mode and sort order stay.
    Q_INVOKABLE void clearSearch();

    // ---- Plain fields --------------------------------------------------------------------
    // How many results the next search asks for.
    int displayLimit() const { return displayLimit_; }
    bool resumeAfterReconnect() const { return resumeAfterReconnect_; }

    // ---- Snapshots -----------------------------------------------------------------------
    // Reads a snapshot on a task thread and applies it (then refreshes organisation data and
    // search), or makes its error the notice; then runs `then`, after the organisation refresh
    // it started has applied. Returns at once.
    void reload(std::function<void()> then = {});
    // Applies a snapshot and a progress: when the library changed, closes what it no longer
    // holds and drops the discovery ideas; then refreshes counts, organisation and search.
    // A snapshot older than the one shown is dropped; its progress is applied all the same.
    void receive(AppliedSnapshot snapshot, IndexProgress progress);

    // ---- Preparation runs and sources ----------------------------------------------------
    // Starts a preparation run (a scan first when `discover`), unless one is held.
    Q_INVOKABLE void startIndexing(bool discover = true);
    // Pauses preparation: the run is cancelled and not resumed after a wake.
    Q_INVOKABLE void pause();
    // Queues the failed clips again, then starts a run with discovery.
    Q_INVOKABLE void retry();
    // Looks every source up again after the look-up delay (a later request replaces an
    // earlier one), applies the new snapshot and starts a run for sources that came back.
    Q_INVOKABLE void recoverSources();

    // ---- Source folders and files --------------------------------------------------------
    // Asks the folder panel (folderRequested) for a footage folder to add.
    Q_INVOKABLE void chooseFolder();
    // Asks the folder panel for the new place of the selected source; nothing without one.
    Q_INVOKABLE void reconnectRoot();
    // The folder panel closed with a folder, or with an empty URL when cancelled.
    Q_INVOKABLE void folderChosen(const QUrl& folder);
    // Connects the folder as a source, clears the sidebar selection and prepares it; refused
    // while a run is active.
    Q_INVOKABLE void addFolder(const QUrl& folder);
    // Shows the network-share sheet.
    Q_INVOKABLE void connectNAS();
    // Hands the typed smb address, without credentials, to the desktop to mount.
    Q_INVOKABLE void mountNAS();
    // Shows the clip's source file in the file manager once it is found unchanged.
    Q_INVOKABLE void reveal(const quorv::qml::Clip& clip);
    void reveal(const Clip& clip);
    // The clip's source file when its source is available and the clip is accessible at its
    // revision and not missing; undefined (none) otherwise. Touches no file.
    Q_INVOKABLE QVariant sourceURL(const quorv::qml::Clip& clip);
    std::optional<QUrl> sourceURL(const Clip& clip);
    // Shows a source, one of its folders or the clips needing attention in the archive.
    Q_INVOKABLE void selectLibrary(const QVariant& root, const QVariant& directory, bool issues = false);
    void selectLibrary(std::optional<QString> root, std::optional<QString> directory, bool issues = false);

    // ---- Agent server --------------------------------------------------------------------
    // Writes mcpSettings to the storage folder; a failure becomes mcpError.
    Q_INVOKABLE void saveMCPSettings();
    // Saves the settings and starts the server on their port, unless running or busy.
    Q_INVOKABLE void startMCP();
    // Stops the server, unless a start or stop is in progress.
    Q_INVOKABLE void stopMCP();
    // Replaces the clipboard's contents with the text.
    Q_INVOKABLE void copyText(const QString& text);
    // Copies the desktop assistant's snippet for the bridge program; when it cannot be
    // written, its failure becomes mcpError and the clipboard stays as it was.
    Q_INVOKABLE void copyDesktopConfiguration();
    // The connection guide's text as read now, or the sentence saying it could not be.
    Q_INVOKABLE QString connectionGuide() const;

    // ---- Visual search preparation -------------------------------------------------------
    Q_INVOKABLE void prepareVisualSearch();
    Q_INVOKABLE void pauseVisualSearch();
    void receiveVisual(const VisualProgress& progress);

    // ---- Clip viewer ---------------------------------------------------------------------
    ExactPlayer* player() const { return player_; }
    // Opens the clip of the snapshot once the catalogue confirms it at its revision; its
    // stills and metadata come with it, then the player on a task. `then(accepted)` runs once,
    // on acceptance right after the fields are set (before the player exists), with false
    // when the clip is refused or a later openClip or closeClip supersedes this one.
    void openClip(const Clip& clip, std::function<void(bool accepted)> then = {});
    Q_INVOKABLE void openClip(const quorv::qml::Clip& clip);
    // Closes the viewer: no player, no stills, position 0; a pending open is superseded.
    Q_INVOKABLE void closeClip();
    // Selects the still and plays from its time once the player got there.
    void play(const PreviewFrame& frame);
    Q_INVOKABLE void play(const quorv::qml::PreviewFrame& frame);
    // Back to the open clip's standard stills.
    Q_INVOKABLE void overview();
    // Stills of rangeStart to rangeEnd of the open clip; nothing for a range out of bounds.
    Q_INVOKABLE void inspectRange();
    // Whether the player that is loading starts playing once it reached the position.
    bool playWhenReady() const { return playWhenReady_; }
    void setPlayWhenReady(bool value) { playWhenReady_ = value; }

    // ---- Organisation commands (each in the command lane) --------------------------------
    // Re-reads collections, memberships, shotlists with their shots and the recent clips'
    // sample stills on the worker and applies them in request order, then runs `then`. A
    // request made while an earlier one waits unstarted joins it.
    void refreshOrganization(std::function<void()> then = {});
    // Shows a page: the viewer, a sequence and the hover preview end, the shotlist closes; the
    // archive shows all footage, Discover loads its ideas.
    Q_INVOKABLE void navigate(quorv::LibraryPage target);
    // Shows a collection (an id) or the favourites as the archive, with the search cleared.
    Q_INVOKABLE void selectCollection(const QVariant& collectionID, bool favorites = false);
    // Opens the collection editor to rename the collection, or to create one (with the clip
    // to add to it when saved); both arguments are optional.
    Q_INVOKABLE void editCollection(const QVariant& collection = {}, const QVariant& clip = {});
    // Renames or creates the editor's collection, adds its clip, and shows that collection.
    Q_INVOKABLE void saveCollection();
    Q_INVOKABLE void removeCollection(const QString& collectionID);
    // Sets the clip's favourite flag to the negation of the one the record holds.
    Q_INVOKABLE void toggleFavorite(const quorv::qml::Clip& clip);
    // Adds the clip to the collection, or takes it out when it is a member.
    Q_INVOKABLE void toggleMembership(const quorv::qml::Clip& clip, const quorv::qml::LibraryCollection& collection);
    Q_INVOKABLE void saveClipNotes(const quorv::qml::Clip& clip, const QString& notes);
    Q_INVOKABLE void annotateShot(const QString& shotID, const QString& role, const QString& notes);
    // Loads the discovery ideas on a task, unless a load is running.
    Q_INVOKABLE void loadDiscoveries();

    // ---- Shotlist commands (each in the command lane) ------------------------------------
    // Makes an "Untitled shotlist" (filed under the collection shown), with the clip's moment
    // as its first shot when a clip is given, and opens it.
    Q_INVOKABLE void newShotlist(const QVariant& clip = {}, const QVariant& frame = {});
    // Shows the shotlist on the Shotlists page, no shot selected.
    Q_INVOKABLE void openShotlist(const QString& shotlistID);
    // Adds the clip's moment (the still, else the matched still, else the start) as a shot,
    // before a shot or in place of one when given.
    Q_INVOKABLE void addToShotlist(const quorv::qml::Clip& clip, const QString& shotlistID,
                                   const QVariant& frame = {}, const QVariant& before = {},
                                   const QVariant& replacing = {});
    // Appends an open space to the open shotlist.
    Q_INVOKABLE void addGap();
    Q_INVOKABLE void removeShot(const quorv::qml::ShotEntry& shot);
    // Moves a shot of the open shotlist before another (none, or one not in it: to the end).
    Q_INVOKABLE void moveShot(const QString& shotID, const QVariant& before = {});
    Q_INVOKABLE void removeShotlist(const QString& shotlistID);
    Q_INVOKABLE void saveShotlist(const quorv::qml::Shotlist& shotlist, const QString& title,
                                  const QVariant& collectionID, const QString& notes, const QString& orientation);
    // Why the shot cannot play, or none: from the clips the last refresh read.
    std::optional<QString> shotUnavailableReason(const ShotEntry& shot);
    Q_INVOKABLE QVariant shotUnavailableReason(const quorv::qml::ShotEntry& shot);
    // Opens the clip at the still (optional), playing when asked.
    Q_INVOKABLE void openMoment(const quorv::qml::Clip& clip, const QVariant& frame = {}, bool play = true);
    // Opens the shot's clip paused at the shot's start, unless the clip changed since.
    Q_INVOKABLE void openShotMoment(const quorv::qml::ShotEntry& shot);

    // ---- Drag payloads and the hover preview ---------------------------------------------
    // Whether "quorv-clip:<id>" or "quorv-shot:<id>" would change the open shotlist.
    Q_INVOKABLE bool canReceiveShotPayload(const QString& payload) const;
    // Moves the shot or adds the clip (before or replacing a shot); false when refused.
    Q_INVOKABLE bool receiveShotPayload(const QString& payload, const QVariant& before = {},
                                        const QVariant& replacing = {});
    // A drop's plain text (undefined when it has none): applied in a later turn, if the same
    // shotlist is still open. False when there is no text or no open shotlist.
    Q_INVOKABLE bool receiveShotDrop(const QVariant& text, const QVariant& before = {}, const QVariant& replacing = {});
    // After the hover delay, a muted player of the hit's clip from its still, owned by the tile.
    Q_INVOKABLE void startHoverPreview(const quorv::qml::SearchHit& hit, const QString& tileID);
    // Stops the preview when the tile owns it (undefined: whoever owns it).
    Q_INVOKABLE void stopHoverPreview(const QVariant& tileID);
    ExactPlayer* hoverPreviewPlayer() const { return hoverPreviewPlayer_; }

    // ---- Discovery actions (in the command lane) -----------------------------------------
    // Saves the idea as a shotlist (or finds the one it was saved as), and opens it when asked.
    Q_INVOKABLE void saveIdea(const quorv::qml::DiscoveryIdea& idea, bool open);
    // Hides the idea now and in later loads.
    Q_INVOKABLE void dismissIdea(const quorv::qml::DiscoveryIdea& idea);
    // Shows every dismissed idea again, then loads the ideas.
    Q_INVOKABLE void restoreIdeas();

    // ---- Sequence playback ---------------------------------------------------------------
    // Plays the shots (undefined: the open shotlist's) one after another in the sheet.
    Q_INVOKABLE void playShotlist(const QVariant& shots = {});
    // Plays the idea's hits, each from its still's moment.
    Q_INVOKABLE void playIdea(const quorv::qml::DiscoveryIdea& idea);
    // The sheet's next control: the shot after the current one.
    Q_INVOKABLE void nextShot();
    // Stops playing; the sheet, its label and notice stay.
    Q_INVOKABLE void stopSequence();
    ExactPlayer* sequencePlayer() const { return sequencePlayer_; }
    const std::vector<ShotEntry>& sequenceEntries() const { return sequenceEntries_; }
    int sequenceIndex() const { return sequenceIndex_; }

    // ---- Links ---------------------------------------------------------------------------
    // Follows a "quorvane:" link (a clip at a moment, a shotlist); anything else is ignored.
    Q_INVOKABLE void openURL(const QString& link);

    // ---- Shutdown ------------------------------------------------------------------------
    // Disconnects the system events, cancels every task, stops playback and previews, and
    // stops the agent server on a task that destruction joins.
    Q_INVOKABLE void prepareToQuit();

signals:
    void snapshotChanged();
    void progressChanged();
    void messageChanged();
    void pausedChanged();
    void pageChanged();
    void selectedCollectionIDChanged();
    void favoritesOnlyChanged();
    void selectedDirectoryIDChanged();
    void cardSizeChanged();
    void showOnlyIssuesChanged();
    void selectedRootIDChanged();
    void sortNewestChanged();
    void searchQueryChanged();
    void searchModeChanged();
    void filtersChanged();
    void searchHitsChanged();
    void searchTotalChanged();
    void searchingChanged();
    void searchErrorChanged();
    void selectedClipIDChanged();
    void framesChanged();
    void selectedFrameIDChanged();
    void preparingRangeChanged();
    void rangeStartChanged();
    void rangeEndChanged();
    void positionChanged();
    void clipMetadataChanged();
    void visualProgressChanged();
    void preparingVisualChanged();
    void indexedVisualFramesChanged();
    void showMCPSettingsChanged();
    void mcpRunningChanged();
    void mcpBusyChanged();
    void mcpErrorChanged();
    void mcpSettingsChanged();
    void collectionsChanged();
    void collectionMembershipsChanged();
    void shotlistsChanged();
    void shotsByListChanged();
    void selectedShotlistIDChanged();
    void selectedShotIDChanged();
    void recentFramesChanged();
    void showCollectionEditorChanged();
    void editingCollectionIDChanged();
    void collectionNameChanged();
    void discoveriesChanged();
    void discoveringChanged();
    void discoveryErrorChanged();
    void discoveryCategoryChanged();
    void hoverPreviewIDChanged();
    void sequencePlayingChanged();
    void sequenceLabelChanged();
    void sequenceNoticeChanged();
    void showSequenceChanged();
    void showNASConnectionChanged();
    void nasAddressChanged();
    void selectedClipChanged();
    void selectedRootChanged();
    void playerChanged();
    void selectedDirectoryChanged();
    void activeSearchChanged();
    void titleChanged();
    void subtitleChanged();
    void archiveHomeChanged();
    void filteredDiscoveriesChanged();
    void selectedShotlistChanged();
    void currentShotsChanged();
    void selectedShotChanged();
    void selectedShotClipChanged();
    void hoverPreviewPlayerChanged();
    void sequencePlayerChanged();
    void collectionCardsChanged();
    // The first snapshot (or its failure) is applied: the window can be shown.
    void libraryLoaded();
    // The start-up sequence has run to its end.
    void startupFinished();
    // The folder panel is to be shown for the request (never while it is open).
    void folderRequested(quorv::FolderRequest request);

private:
    // Stores a field and notifies, on every assignment.
    template <class T, class Value>
    void assign(T& field, Value&& value, void (AppModel::*changed)())
    {
        field = std::forward<Value>(value);
        emit(this->*changed)();
    }
    // The observer of searchQuery and searchMode: the page size for the query, then a search.
    void searchTextChanged();

    // ---- Start-up sequence ---------------------------------------------------------------
    void startRecovery();
    void connectCommandLineFolder();
    void finishStartup();
    // Runs the command now, or after the start-up sequence when it is still going on.
    void whenStarted(std::function<void()> command);

    // ---- Snapshots and counts ------------------------------------------------------------
    // Stores the snapshot unless it is older than the one shown, and reopens the open clip
    // when it became ready in it; false when dropped.
    bool adopt(AppliedSnapshot snapshot);
    void closeUnavailableViews(const AppliedSnapshot& next, const std::optional<Clip>& previous);
    void pollCatalogue();
    // Counts the stills searchable with the current model into indexedVisualFrames (0 when
    // the count fails), then runs `then`. One count at a time; the latest request wins.
    void recountEmbeddings(std::function<void()> then = {});
    void startEmbeddingCount();

    // ---- Runs, enrichment, look-ups, visual preparation ----------------------------------
    void finishRun(TaskOutcome<std::monostate> outcome);
    void pauseRun();
    void startMetadataEnrichment();
    void metadataUpdated();
    void finishEnrichment(TaskOutcome<std::monostate> outcome);
    struct LookUp;
    void finishLookUp(TaskOutcome<LookUp> outcome);
    void volumesChanged();
    void willSleep();
    void finishVisualPreparation(TaskOutcome<std::monostate> outcome);
    void locateSource(const std::string& rootID, const QUrl& folder);

    // ---- Search --------------------------------------------------------------------------
    // Starts a debounced search of the current inputs; the pending or running one is dropped.
    void refreshSearch();
    void runSearch();
    void finishSearch(std::uint64_t request, TaskOutcome<std::pair<std::vector<SearchHit>, std::int64_t>> outcome);
    // Emits the derived values' signals when one of their inputs changes.
    void connectDerivedValues();

    // ---- Clip viewer ---------------------------------------------------------------------
    struct OpenedClip;
    void acceptClip(const Clip& clip, OpenedClip opened, std::function<void(bool)> then);
    // Runs a pending open's completion with false.
    void supersedeOpen();
    // closeClip without touching a pending open.
    void closeViewer();
    void startLoading(const Clip& clip);
    void publishPlayer(const Clip& clip, const std::filesystem::path& file);
    void releasePlayer();
    void pausePlayer();

    // ---- Organisation --------------------------------------------------------------------
    // reload, refreshing the organisation data also when the change counter stood still
    // (shotlist and collection edits need not move it).
    void reload(std::function<void()> then, bool organizationChanged);
    struct RefreshRequest;
    void applyOrganization(OrganizationRead read);
    // Runs one catalogue change on the worker: on success a reload, on failure the notice;
    // `done` runs when the reload applied or the notice was set.
    void mutateOrganization(std::function<void(Catalogue&)> change, CommandLane::Done done);
    // The archive with the collection (or the favourites) as its view and no search.
    void showLibraryView(const std::optional<QString>& collectionID, bool favorites);
    struct SavedCollection;
    // The opening steps of a shotlist; `done` once its refresh applied.
    void showShotlist(const std::string& id, CommandLane::Done done);
    // Adds the clip's moment as a shot on the worker, then reloads.
    void addClipShot(const Clip& clip, const std::string& shotlistID, const std::optional<PreviewFrame>& frame,
                     const std::optional<std::string>& before, const std::optional<std::string>& replacing,
                     CommandLane::Done done);
    void resolveHoverPreview(const Clip& clip, const QString& tileID, double time);
    void stopHoverPreview(const std::optional<QString>& tileID);

    // Opens the shotlist of a link when the organisation data, refreshed first, holds it.
    void followShotlistLink(const std::string& id);

    // ---- Sequence playback ---------------------------------------------------------------
    void playShotlist(std::vector<ShotEntry> entries);
    // Plays the entry at sequenceIndex, or the next that can play; "Sequence finished" after
    // the last.
    void playNextShot();
    void beginSequenceShot(const ShotEntry& entry, const Clip& clip, const std::filesystem::path& file);
    void addSequenceNote(const QString& line);
    void releaseSequencePlayer();

    const Options options_;
    SystemEvents& events_;
    DesktopServices& desktop_;
    ThumbnailLoader& thumbnails_;

    // Services, declared before everything that uses them.
    std::unique_ptr<Catalogue> catalogue_;
    std::unique_ptr<IndexEngine> engine_;
    std::unique_ptr<RetrievalService> retrieval_;
    std::unique_ptr<LocalMCPServer> mcpServer_;

    // Published fields.
    AppliedSnapshot snapshot_;
    IndexProgress progress_;
    std::optional<QString> message_;
    bool paused_{false};
    LibraryPage page_{LibraryPage::Archive};
    std::optional<QString> selectedCollectionID_;
    bool favoritesOnly_{false};
    std::optional<QString> selectedDirectoryID_;
    double cardSize_{230};
    bool showOnlyIssues_{false};
    std::optional<QString> selectedRootID_;
    bool sortNewest_{false};
    QString searchQuery_;
    QString searchMode_{QStringLiteral("metadata")};
    SearchFilters filters_;
    std::vector<SearchHit> searchHits_;
    qint64 searchTotal_{0};
    bool searching_{false};
    std::optional<QString> searchError_;
    std::optional<QString> selectedClipID_;
    std::vector<PreviewFrame> frames_;
    std::optional<QString> selectedFrameID_;
    bool preparingRange_{false};
    double rangeStart_{0};
    double rangeEnd_{0};
    double position_{0};
    std::optional<MediaMetadata> clipMetadata_;
    VisualProgress visualProgress_;
    bool preparingVisual_{false};
    qint64 indexedVisualFrames_{0};
    bool showMCPSettings_{false};
    bool mcpRunning_{false};
    bool mcpBusy_{false};
    std::optional<QString> mcpError_;
    MCPSettings mcpSettings_;
    std::vector<LibraryCollection> collections_;
    std::map<std::string, std::set<std::string>> collectionMemberships_;
    std::vector<Shotlist> shotlists_;
    std::map<std::string, std::vector<ShotEntry>> shotsByList_;
    std::optional<QString> selectedShotlistID_;
    std::optional<QString> selectedShotID_;
    std::map<std::string, std::vector<PreviewFrame>> recentFrames_;
    QVariantList collectionCards_;
    bool showCollectionEditor_{false};
    std::optional<QString> editingCollectionID_;
    QString collectionName_;
    std::vector<DiscoveryIdea> discoveries_;
    bool discovering_{false};
    std::optional<QString> discoveryError_;
    QString discoveryCategory_{QStringLiteral("All")};
    std::optional<QString> hoverPreviewID_;
    bool sequencePlaying_{false};
    QString sequenceLabel_;
    std::optional<QString> sequenceNotice_;
    bool showSequence_{false};
    bool showNASConnection_{false};
    QString nasAddress_{QStringLiteral("smb://")};

    // Plain fields.
    bool resumeAfterReconnect_ = false;
    int displayLimit_ = 100;
    bool playWhenReady_ = false;
    std::optional<QString> collectionClipID_;
    // The collection a failed save of the open editor created before adding its clip failed.
    std::optional<QString> createdCollectionID_;
    std::vector<ShotEntry> sequenceEntries_;
    int sequenceIndex_ = 0;
    QUuid sequenceGeneration_ = QUuid::createUuid();
    std::vector<QMetaObject::Connection> sourceObservers_;
    // The folder panel's request while it is open.
    std::optional<FolderRequest> folderRequest_;
    SourceURLCache sourceURLs_;

    // Search: the inputs captured by the last refreshSearch, its number (a result of an
    // older one is dropped), and the debounce before it runs.
    SearchRequest searchRequest_;
    std::uint64_t searchNumber_ = 0;
    QTimer searchDebounce_;

    // Clip viewer: the open's number and the completion of the one pending on the worker;
    // the viewer's number, renewed by every close (a late result of an earlier viewer is
    // dropped); the latest overview and inspection (an older one's result is dropped).
    std::uint64_t openNumber_ = 0;
    std::function<void(bool)> pendingOpen_;
    std::uint64_t viewerNumber_ = 0;
    std::uint64_t overviewNumber_ = 0;
    std::uint64_t inspectionNumber_ = 0;
    QPointer<ExactPlayer> player_;

    // Organisation: the refresh waiting unstarted on the worker; the clips of the listed shots
    // as the last refresh read them.
    std::shared_ptr<RefreshRequest> waitingRefresh_;
    std::map<std::string, ShotClip> shotClips_;
    CommandLane lane_;

    // Hover preview: the delay before it resolves, the number of the latest start or stop
    // (a late look-up of an earlier one is dropped), and its player.
    QTimer hoverDelay_;
    std::uint64_t hoverTaskNumber_ = 0;
    QPointer<ExactPlayer> hoverPreviewPlayer_;
    QPointer<ExactPlayer> sequencePlayer_;

    // Start-up: commands that arrived before the sequence ended, in call order.
    bool started_ = false;
    // prepareToQuit ran: nothing starts any more.
    bool quitting_ = false;
    std::vector<std::function<void()>> deferredCommands_;

    // Embedding counts (the one in flight is countTask_): whether another was asked for
    // meanwhile, the completions waiting, and the last count with the change counter it was
    // read at.
    bool countRequested_ = false;
    std::vector<std::function<void()>> countCompletions_;
    std::optional<std::pair<std::int64_t, std::int64_t>> lastCount_;

    // The change poll's timer; its one read in flight is pollRead_.
    QTimer pollTimer_;

    // Short catalogue calls; after the services, before the tasks, so that destruction joins
    // the tasks, then runs the queued calls, then closes the services.
    CatalogueWorker worker_{this};

    // Task fields, one per kind of job.
    std::unique_ptr<ModelTask> startupTask_;
    std::unique_ptr<ModelTask> pollRead_;
    std::unique_ptr<ModelTask> countTask_;
    std::unique_ptr<ModelTask> playbackTask_;
    std::unique_ptr<ModelTask> reconnectTask_;
    std::unique_ptr<ModelTask> indexingTask_;
    std::unique_ptr<ModelTask> inspectionTask_;
    std::unique_ptr<ModelTask> searchTask_;
    std::unique_ptr<ModelTask> metadataTask_;
    std::unique_ptr<ModelTask> visualTask_;
    std::unique_ptr<ModelTask> discoveryTask_;
    std::unique_ptr<ModelTask> hoverPreviewTask_;
    std::unique_ptr<ModelTask> sequenceTask_;
    // Jobs no field keeps, and replaced jobs still ending.
    TaskGroup tasks_;
};

} // namespace quorv
