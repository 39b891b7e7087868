// The hover preview: a muted player of a clip that starts from the tile's still once the
// pointer has rested on the tile for the hover delay, and plays until the tile (or the
// model) stops it. Every late step checks that the tile still owns the preview.
#include "App/Model/AppModel.h"

#include "App/Model/Values/QmlConversions.h"
#include "App/Model/Values/SearchHit.h"

namespace quorv {

void AppModel::startHoverPreview(const qml::SearchHit& hit, const QString& tileID)
{
    stopHoverPreview(std::nullopt);
    const Clip& clip = hit.record().clip;
    if (clip.status != "ready" || !sourceURL(clip))
        return;
    setHoverPreviewID(tileID);
    hoverDelay_.disconnect();
    connect(&hoverDelay_, &QTimer::timeout, this,
            [this, clip, tileID, time = hit.record().frame ? hit.record().frame->actual : 0.0] {
                if (hoverPreviewID_ == tileID)
                    resolveHoverPreview(clip, tileID, time);
            });
    hoverDelay_.start(options_.hoverDelay);
}

void AppModel::resolveHoverPreview(const Clip& clip, const QString& tileID, double time)
{
    Catalogue& catalogue = *catalogue_;
    hoverPreviewTask_ = ModelTask::start(
        this, [&catalogue, clip](std::stop_token stop) { return catalogue.playableURL(clip, stop); },
        [this, tileID, time, task = hoverTaskNumber_](TaskOutcome<std::filesystem::path> outcome) {
            if (task != hoverTaskNumber_ || hoverPreviewID_ != tileID || !outcome.succeeded())
                return;
            hoverPreviewTask_.reset();
            auto* player = new ExactPlayer(options_.player, this);
            player->setMuted(true);
            player->load(QUrl::fromLocalFile(QString::fromStdString(outcome.value().string())));
            hoverPreviewPlayer_ = player;
            emit hoverPreviewPlayerChanged();
            player->seek(time, [this, player = QPointer(player), tileID](bool finished) {
                if (finished && player && player == hoverPreviewPlayer_ && hoverPreviewID_ == tileID)
                    player->play();
            });
        });
}

void AppModel::stopHoverPreview(const std::optional<QString>& tileID)
{
    if (tileID && hoverPreviewID_ != tileID)
        return;
    hoverDelay_.stop();
    ++hoverTaskNumber_;
    tasks_.retire(std::move(hoverPreviewTask_));
    if (ExactPlayer* player = hoverPreviewPlayer_) {
        player->pause();
        hoverPreviewPlayer_ = nullptr;
        emit hoverPreviewPlayerChanged();
        // Later: the tile may still show it in this turn.
        player->deleteLater();
    }
    if (hoverPreviewID_)
        setHoverPreviewID(std::nullopt);
}

void AppModel::stopHoverPreview(const QVariant& tileID)
{
    stopHoverPreview(qml::optionalText(tileID));
}

} // namespace quorv
