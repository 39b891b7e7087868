// Preparation runs of the shared engine, and the metadata enrichment started once at
// start-up. The engine and the enricher report on their own threads; their reports are
// posted here and applied on the main thread.
#include "App/Model/AppModel.h"

#include "QuorvCore/Media/MetadataEnricher.h"
#include "QuorvCore/Support/Cancelled.h"

namespace quorv {

namespace {

const QString kScanWarningsNotice = QStringLiteral(
    "Some folders or files could not be read. Their existing previews have been kept. Restore access and rescan.");

// The notice for a run that ended with scan warnings: at most the first three, one a line.
QString scanWarningsNotice(const std::vector<std::string>& warnings)
{
    QStringList lines;
    for (std::size_t i = 0; i < warnings.size() && i < 3; ++i)
        lines.append(QString::fromStdString(warnings[i]));
    return kScanWarningsNotice + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
}

} // namespace

void AppModel::startIndexing(bool discover)
{
    whenStarted([this, discover] {
        if (indexingTask_ || quitting_)
            return;
        setPaused(false);
        IndexProgress running = progress_;
        running.running = true;
        setProgress(std::move(running));

        IndexEngine& engine = *engine_;
        // Called on the run's threads (two at once in the network phase): builds the
        // snapshot's index there and posts.
        IndexEngine::Update update = [this](const LibrarySnapshot& snapshot, const IndexProgress& progress) {
            QMetaObject::invokeMethod(
                this, [this, applied = AppliedSnapshot(snapshot), progress]() mutable { receive(std::move(applied), progress); },
                Qt::QueuedConnection);
        };
        indexingTask_ = ModelTask::start(
            this, [&engine, discover, update](std::stop_token stop) { engine.run(discover, update, stop); },
            [this](TaskOutcome<std::monostate> outcome) { finishRun(std::move(outcome)); });
    });
}

void AppModel::finishRun(TaskOutcome<std::monostate> outcome)
{
    if (quitting_) {
        indexingTask_.reset();
        return;
    }
    try {
        outcome.value();
        if (!progress_.scanWarnings.empty())
            setMessage(scanWarningsNotice(progress_.scanWarnings));
    } catch (const Cancelled&) {
        setPaused(true);
    } catch (const std::exception& error) {
        setMessage(QString::fromUtf8(error.what()));
    }
    indexingTask_.reset();
    IndexProgress ended = progress_;
    ended.running = false;
    setProgress(std::move(ended));
    reload([this] {
        recountEmbeddings([this] {
            if (indexedVisualFrames_ > 0)
                prepareVisualSearch();
        });
    });
}

void AppModel::pause()
{
    whenStarted([this] { pauseRun(); });
}

// The run ends through finishRun once the engine sees the stop; until then indexingTask_
// stays set, so no new run can start before the cancelled one has ended.
void AppModel::pauseRun()
{
    resumeAfterReconnect_ = false;
    setPaused(true);
    if (indexingTask_)
        indexingTask_->cancel();
}

void AppModel::retry()
{
    whenStarted([this] {
        Catalogue& catalogue = *catalogue_;
        worker_.submit([&catalogue] { catalogue.retryFailures(); },
                       [this](TaskOutcome<std::monostate> outcome) {
                           try {
                               outcome.value();
                               startIndexing(true);
                           } catch (const std::exception& error) {
                               setMessage(QString::fromUtf8(error.what()));
                           }
                       });
    });
}

// Started once; refused while a run is active and not tried again.
void AppModel::startMetadataEnrichment()
{
    if (metadataTask_ || progress_.running)
        return;
    Catalogue& catalogue = *catalogue_;
    metadataTask_ = ModelTask::start(
        this,
        [this, &catalogue, enrichment = options_.enrichment](std::stop_token stop) {
            MetadataEnricher enricher(catalogue, enrichment);
            enricher.run([this] { QMetaObject::invokeMethod(this, &AppModel::metadataUpdated, Qt::QueuedConnection); },
                         stop);
        },
        [this](TaskOutcome<std::monostate> outcome) { finishEnrichment(std::move(outcome)); });
}

// Newly stored metadata: the open clip's card reads it again and the search sees it.
void AppModel::metadataUpdated()
{
    if (const std::optional<Clip> clip = selectedClip()) {
        Catalogue& catalogue = *catalogue_;
        worker_.submit([&catalogue, clip = *clip] { return catalogue.metadata(clip); },
                       [this, id = clip->id](TaskOutcome<std::optional<MediaMetadata>> outcome) {
                           if (selectedClipID_ != QString::fromStdString(id))
                               return;
                           setClipMetadata(outcome.succeeded() ? outcome.value() : std::nullopt);
                       });
    }
    refreshSearch();
}

void AppModel::finishEnrichment(TaskOutcome<std::monostate> outcome)
{
    try {
        outcome.value();
    } catch (const Cancelled&) {
    } catch (const std::exception& error) {
        setMessage(QString::fromUtf8(error.what()));
    }
    recountEmbeddings([this] { metadataTask_.reset(); });
}

} // namespace quorv
