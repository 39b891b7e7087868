// AppModel: a clip's source file, shown in the file manager or answered as a URL for the
// views (which disable playing and revealing while there is none).
#include "App/Model/AppModel.h"

#include "App/Platform/DesktopServices.h"
#include "QuorvCore/Support/Cancelled.h"

#include <QFile>
#include <QPointer>

#include <filesystem>

namespace quorv {

void AppModel::reveal(const qml::Clip& clip)
{
    reveal(clip.record());
}

// Looks the file up on a task and hands it to the desktop in the completion. The lambda copies the
// clip, since the caller's reference may be gone by the time the task runs.
void AppModel::reveal(const Clip& clip)
{
    Catalogue& catalogue = *catalogue_;
    tasks_.start(
        this, [&catalogue, clip](std::stop_token stop) { return catalogue.playableURL(clip, stop); },
        [this](TaskOutcome<std::filesystem::path> outcome) {
            std::filesystem::path file;
            try {
                // value() rethrows what the task threw: a cancelled look-up ends silently, while
                // other errors become the message.
                file = outcome.value();
            } catch (const Cancelled&) {
                return;
            } catch (const std::exception& error) {
                setMessage(QString::fromUtf8(error.what()));
                return;
            }
            // The notice may arrive after the model is destroyed; the QPointer is null then and
            // the notice is dropped.
            desktop_.reveal(file, [model = QPointer<AppModel>(this)](std::optional<QString> notice) {
                if (model && notice)
                    model->setMessage(std::move(notice));
            });
        });
}

QVariant AppModel::sourceURL(const qml::Clip& clip)
{
    const std::optional<QUrl> url = sourceURL(clip.record());
    return url ? QVariant(*url) : QVariant();
}

std::optional<QUrl> AppModel::sourceURL(const Clip& clip)
{
    // The answer is requested for one generation, clip id and revision, so a new snapshot or a new
    // revision asks under a different key.
    return sourceURLs_.answer(snapshot_.generation(), clip.id, clip.revision, [&]() -> std::optional<QUrl> {
        if (clip.status == "missing" || !catalogue_->canAccessClip(clip.id, clip.revision))
            return std::nullopt;
        const LibraryRoot* root = snapshot_.root(clip.rootID);
        if (!root || !root->available)
            return std::nullopt;
        // A root at /media/a and a relative path b/c.mov give /media/a/b/c.mov; an absolute
        // right-hand path would replace the root altogether.
        const std::filesystem::path file = std::filesystem::path(root->path) / clip.relativePath;
        return QUrl::fromLocalFile(QFile::decodeName(file.c_str()));
    });
}

} // namespace quorv
