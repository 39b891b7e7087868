// The end of the model's background work when the application quits.
#include "App/Model/AppModel.h"

namespace quorv {

// quitting_ is raised first because the completions of reload, the change poll and the start-up
// steps test it and return without applying their snapshot.
void AppModel::prepareToQuit()
{
    quitting_ = true;
    lane_.quit();
    for (const QMetaObject::Connection& observer : sourceObservers_)
        disconnect(observer);
    if (startupTask_)
        startupTask_->cancel();
    pollTimer_.stop();
    for (ModelTask* task : {playbackTask_.get(), reconnectTask_.get(), pollRead_.get(), indexingTask_.get(),
                            inspectionTask_.get(), searchTask_.get(), metadataTask_.get(), visualTask_.get(),
                            discoveryTask_.get()})
        if (task)
            task->cancel();
    pausePlayer();
    stopSequence();
    stopHoverPreview(std::nullopt);
    LocalMCPServer& server = *mcpServer_;
    // Stopping runs on a task, so this function returns without waiting for the server. The lambda
    // holds a reference, so the server must outlive that task.
    tasks_.start(this, [&server](std::stop_token) { server.stop(); }, [](TaskOutcome<std::monostate>) {});
}

} // namespace quorv
