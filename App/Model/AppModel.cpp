// Construction: the services in dependency order, the agent settings, then the start-up
// sequence. Destruction: every task stopped and joined before the services go.
#include "App/Model/AppModel.h"

#include "App/Model/StartupError.h"
#include "QuorvCore/Agent/LibraryHandlers.h"

#include <exception>

namespace quorv {

namespace {

// Rethrows any standard exception as StartupError, so the caller has one type to catch for a
// failed catalogue or failed settings.
std::unique_ptr<Catalogue> openCatalogue(const AppModelOptions& options)
{
    try {
        return std::make_unique<Catalogue>(options.arguments.storageFolder, options.catalogue);
    } catch (const std::exception& error) {
        throw StartupError(std::string("Unable to open catalogue: ") + error.what());
    }
}

// Reads from the opened catalogue's storage location, so it can only run after openCatalogue.
MCPSettings loadSettings(const Catalogue& catalogue)
{
    try {
        return MCPSettings::load(catalogue.storageURL());
    } catch (const std::exception& error) {
        throw StartupError(std::string("Unable to create local MCP settings: ") + error.what());
    }
}

} // namespace

// Members initialise in the class's declaration order, which lets each service take references to
// the ones before it. `options` is moved from first, so later initialisers read options_. If
// loading the settings throws, the services already built are destroyed and the destructor body
// doesn't run.
AppModel::AppModel(Options options, SystemEvents& events, DesktopServices& desktop, ThumbnailLoader& thumbnails,
                   QObject* parent)
    : QObject(parent)
    , options_(std::move(options))
    , events_(events)
    , desktop_(desktop)
    , thumbnails_(thumbnails)
    , catalogue_(openCatalogue(options_))
    , engine_(std::make_unique<IndexEngine>(*catalogue_, options_.engine))
    , retrieval_(std::make_unique<RetrievalService>(*catalogue_, *engine_, options_.retrieval))
    , mcpServer_(std::make_unique<LocalMCPServer>(
          QuorvMCP::libraryHandlers(*retrieval_, options_.retrieval.modelFolder),
          LocalMCPServer::Limits{.requestTimeout = options_.requestTimeout}))
    , mcpSettings_(loadSettings(*catalogue_))
{
    // Qt's default coarse timer may be off by about 5% of the interval.
    pollTimer_.setTimerType(Qt::PreciseTimer);
    pollTimer_.setInterval(options_.pollInterval);
    connect(&pollTimer_, &QTimer::timeout, this, &AppModel::pollCatalogue);
    // Fires once per start; starting it again while it is pending restarts the wait, so quick
    // changes end in one search.
    searchDebounce_.setSingleShot(true);
    searchDebounce_.setInterval(options_.searchDebounce);
    connect(&searchDebounce_, &QTimer::timeout, this, &AppModel::runSearch);
    hoverDelay_.setSingleShot(true);
    connectDerivedValues();
    // Comes last, so the services, timers and connections exist before background work can report
    // back.
    startRecovery();
}

// The waiting happens after this body, as members are destroyed in reverse declaration order:
// tasks first, then the worker, then the services. Declaring a service below the tasks would let a
// running job use a destroyed object.
AppModel::~AppModel()
{
    // Ask every job to stop before the first join, so they end side by side.
    for (ModelTask* task : {startupTask_.get(), pollRead_.get(), countTask_.get(), playbackTask_.get(),
                            reconnectTask_.get(), indexingTask_.get(), inspectionTask_.get(), searchTask_.get(),
                            metadataTask_.get(), visualTask_.get(), discoveryTask_.get()})
        if (task)
            task->cancel();
    tasks_.cancelAll();
}

} // namespace quorv
