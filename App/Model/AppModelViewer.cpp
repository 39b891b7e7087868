// The clip viewer: opening a clip (checked and read on the catalogue worker, then its
// player loaded on a task), closing it, and playing from a still.
#include "App/Model/AppModel.h"

#include "App/Model/Values/Clip.h"
#include "App/Model/Values/PreviewFrame.h"
#include "QuorvCore/Support/Cancelled.h"

#include <cmath>

namespace quorv {

namespace {

const QString kClipUnavailable =
    QStringLiteral("This clip is no longer available. Refresh your library and try again.");

// The whole duration, cut to whole milliseconds but never to nothing.
double defaultRangeEnd(double duration)
{
    return std::min(duration, std::max(0.001, std::floor(duration * 1000) / 1000));
}

} // namespace

// What the worker read for an open.
struct AppModel::OpenedClip {
    bool accessible = false;
    std::optional<MediaMetadata> metadata;
    std::vector<PreviewFrame> frames;
    std::optional<QString> framesError;
};

void AppModel::openClip(const Clip& clip, std::function<void(bool accepted)> then)
{
    supersedeOpen();
    const std::uint64_t number = ++openNumber_;
    pendingOpen_ = std::move(then);
    Catalogue& catalogue = *catalogue_;
    worker_.submit(
        [&catalogue, clip] {
            OpenedClip opened;
            opened.accessible = catalogue.canAccessClip(clip.id, clip.revision);
            if (!opened.accessible)
                return opened;
            try {
                opened.metadata = catalogue.metadata(clip);
            } catch (const std::exception&) {
            }
            try {
                opened.frames = catalogue.frames(clip.id);
            } catch (const std::exception& error) {
                opened.framesError = QString::fromUtf8(error.what());
            }
            return opened;
        },
        [this, number, clip](TaskOutcome<OpenedClip> outcome) {
            if (number != openNumber_ || !outcome.succeeded())
                return;
            std::function<void(bool)> then = std::exchange(pendingOpen_, {});
            OpenedClip& opened = outcome.value();
            if (!opened.accessible) {
                setMessage(kClipUnavailable);
                if (then)
                    then(false);
                return;
            }
            acceptClip(clip, std::move(opened), std::move(then));
        });
}

void AppModel::openClip(const qml::Clip& clip)
{
    openClip(clip.record());
}

void AppModel::acceptClip(const Clip& clip, OpenedClip opened, std::function<void(bool)> then)
{
    closeViewer();
    setSelectedClipID(QString::fromStdString(clip.id));
    setClipMetadata(std::move(opened.metadata));
    if (opened.framesError)
        setMessage(opened.framesError);
    else
        setFrames(std::move(opened.frames));
    setRangeStart(0);
    setRangeEnd(defaultRangeEnd(clip.duration));
    // A clip whose source is away shows its placeholder; loading it would only raise a notice.
    if (clip.duration > 0 && sourceURL(clip))
        startLoading(clip);
    const std::map<std::string, PreviewFrame> matched = matchedFrames();
    if (const auto found = matched.find(clip.id); found != matched.end()) {
        setPosition(found->second.actual);
        setSelectedFrameID(QString::fromStdString(found->second.id));
    }
    if (then)
        then(true);
}

void AppModel::supersedeOpen()
{
    ++openNumber_;
    if (std::function<void(bool)> then = std::exchange(pendingOpen_, {}))
        then(false);
}

void AppModel::closeClip()
{
    supersedeOpen();
    closeViewer();
}

void AppModel::closeViewer()
{
    ++viewerNumber_;
    tasks_.retire(std::move(playbackTask_));
    playWhenReady_ = false;
    ++inspectionNumber_;
    tasks_.retire(std::move(inspectionTask_));
    setPreparingRange(false);
    releasePlayer();
    setClipMetadata(std::nullopt);
    setSelectedClipID(std::nullopt);
    setFrames({});
    setSelectedFrameID(std::nullopt);
    setPosition(0);
}

// The task runs after the caller of openClip returned, so a position or play flag it set
// then is what the new player starts from.
void AppModel::startLoading(const Clip& clip)
{
    Catalogue& catalogue = *catalogue_;
    playbackTask_ = ModelTask::start(
        this, [&catalogue, clip](std::stop_token stop) { return catalogue.playableURL(clip, stop); },
        [this, clip, viewer = viewerNumber_](TaskOutcome<std::filesystem::path> outcome) {
            if (viewer != viewerNumber_ || selectedClipID_ != QString::fromStdString(clip.id))
                return;
            playbackTask_.reset();
            try {
                publishPlayer(clip, outcome.value());
            } catch (const Cancelled&) {
            } catch (const std::exception& error) {
                setMessage(QString::fromUtf8(error.what()));
            }
        });
}

void AppModel::publishPlayer(const Clip& clip, const std::filesystem::path& file)
{
    auto* player = new ExactPlayer(options_.player, this);
    player->setMuted(options_.mutePlayers);
    const QString clipID = QString::fromStdString(clip.id);
    connect(player, &ExactPlayer::ticked, this, [this, clipID](double seconds) {
        if (selectedClipID_ == clipID)
            setPosition(std::isfinite(seconds) ? seconds : 0);
    });
    player->load(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    player_ = player;
    emit playerChanged();
    // Plays only while this player is still the open clip's: a clip closed, or replaced by
    // one opened to play, meanwhile must not start playing unseen.
    player->seek(position_, [this, player = QPointer(player), clipID](bool) {
        if (player && player == player_ && selectedClipID_ == clipID && playWhenReady_)
            player->play();
    });
}

void AppModel::releasePlayer()
{
    if (!player_)
        return;
    ExactPlayer* player = player_;
    player->pause();
    disconnect(player, nullptr, this, nullptr);
    player_ = nullptr;
    emit playerChanged();
    // Later: a view may still hold it in this turn.
    player->deleteLater();
}

void AppModel::pausePlayer()
{
    if (player_)
        player_->pause();
}

void AppModel::play(const PreviewFrame& frame)
{
    setSelectedFrameID(QString::fromStdString(frame.id));
    setPosition(frame.actual);
    if (!player_)
        return;
    player_->seek(frame.actual, [this, player = player_, clipID = selectedClipID_](bool finished) {
        if (finished && player && player == player_ && selectedClipID_ == clipID)
            player->play();
    });
}

void AppModel::play(const qml::PreviewFrame& frame)
{
    play(frame.record());
}

} // namespace quorv
