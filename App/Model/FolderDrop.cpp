/*
 * Finds out whether a dropped URL is a folder without blocking the caller. drop() starts a
 * detached probe thread and a timer, which share one deadline; its outcome is queued to the main
 * thread, where apply() acts on the model and emits checked(). A non-local URL needs no probe, so
 * its checked() is emitted before drop() returns.
 */
#include "App/Model/FolderDrop.h"

#include "App/Model/AppModel.h"
#include "QuorvCore/SourceAccess/SourceIO.h"
#include "QuorvCore/Support/LibraryWorkError.h"
#include "QuorvCore/Support/WorkDeadline.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <memory>
#include <thread>

namespace quorv {

FolderDrop::FolderDrop(QObject* parent)
    : QObject(parent),
      timeout_(SourceIO::Limits{}.sourceReadTimeout),
      probe_([](const std::filesystem::path& path) { return std::filesystem::is_directory(path); })
{
}

void FolderDrop::setModel(AppModel* model)
{
    if (model_ == model)
        return;
    model_ = model;
    emit modelChanged();
}

bool FolderDrop::drop(const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return false;
    const QUrl url = urls.first();
    if (!url.isLocalFile()) {
        apply(url, false);
        return true;
    }
    auto deadline = WorkDeadline<bool>::make();
    deadline->install([guard = QPointer<FolderDrop>(this), url](const WorkDeadline<bool>::Outcome& outcome) {
        // Alternative 0 holds the probe's answer; a timeout or an exception arrives as the other
        // one and counts as "not a folder".
        const bool folder = outcome.index() == 0 && std::get<0>(outcome);
        // The answer may come from the probe's thread: the main thread applies it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, url, folder] {
                // The object may be destroyed while the probe runs or the call waits in the queue,
                // so it is tested here, just before use.
                if (guard)
                    guard->apply(url, folder);
            },
            Qt::QueuedConnection);
    });
    QTimer::singleShot(timeout_, this,
                       [deadline] { deadline->finishWithError(LibraryWorkError(LibraryWorkError::Code::timeout)); });
    // Detached: a probe stuck in the file system must not hold anyone who waits for it.
    std::thread([deadline, probe = probe_, path = std::filesystem::path(QFile::encodeName(url.toLocalFile()).toStdString())] {
        // The thread works on its own copies and the shared deadline, not on this object. An
        // exception that left the thread function would terminate the process, so it becomes an
        // outcome instead.
        try {
            deadline->finishWithValue(probe(path));
        } catch (...) {
            deadline->finish(std::current_exception());
        }
    }).detach();
    return true;
}

void FolderDrop::apply(const QUrl& url, bool folder)
{
    // Without a model nothing is added or reported, but checked() is still emitted.
    if (model_) {
        if (folder)
            model_->addFolder(url);
        else
            model_->setMessage(QStringLiteral("Drop a footage folder or drive to add it to your library."));
    }
    emit checked(url, folder);
}

} // namespace quorv
