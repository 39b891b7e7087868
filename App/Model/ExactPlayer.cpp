/*
 * Drives a QMediaPlayer as a small state machine in which callers record what they want and the
 * player's signals decide when it happens. Loading leads to preroll, which starts the waiting seek
 * or the wanted playback. A running seekSettle_ timer means the player is busy with a seek; a
 * newer target waits in pending_ until finishSeek() issues it. Each of these steps ends in
 * applyWantedPlayback(), which starts playback only when no seek is outstanding.
 */
#include "App/Model/ExactPlayer.h"

#include <cmath>

namespace quorv {

ExactPlayer::ExactPlayer(QObject* parent) : ExactPlayer(Options{}, parent) {}

ExactPlayer::ExactPlayer(Options options, QObject* parent) : QObject(parent), options_(options)
{
    player_.setAudioOutput(&audio_);
    connect(&player_, &QMediaPlayer::mediaStatusChanged, this, &ExactPlayer::onMediaStatus, Qt::QueuedConnection);
    connect(&player_, &QMediaPlayer::seekableChanged, this, &ExactPlayer::onSeekable, Qt::QueuedConnection);
    connect(&player_, &QMediaPlayer::positionChanged, this, &ExactPlayer::onPosition, Qt::QueuedConnection);
    connect(&player_, &QMediaPlayer::errorOccurred, this, &ExactPlayer::onError, Qt::QueuedConnection);
    // Not queued like the others: it only moves the frame connection to the new sink and does not
    // seek, play or pause.
    connect(&player_, &QMediaPlayer::videoOutputChanged, this, &ExactPlayer::attachSink);

    ticks_.setInterval(options_.tickIntervalMs);
    connect(&ticks_, &QTimer::timeout, this, [this] { emit ticked(position()); });
    endPoll_.setInterval(options_.endPollIntervalMs);
    connect(&endPoll_, &QTimer::timeout, this, &ExactPlayer::pollEnd);
    seekSettle_.setSingleShot(true);
    seekSettle_.setInterval(options_.seekSettleMs);
    connect(&seekSettle_, &QTimer::timeout, this, [this] { finishSeek(true); });
}

ExactPlayer::~ExactPlayer()
{
    // The player's last signals must not reach a half-destroyed object.
    disconnect(&player_, nullptr, this, nullptr);
    if (sink_)
        disconnect(sinkConnection_);
    // Without a source the pipeline stops streaming, so the player's own teardown, which
    // unlinks the video sink, does not race with a streaming thread (a double free here).
    player_.stop();
    player_.setSource(QUrl());
}

void ExactPlayer::load(const QUrl& file)
{
    // Seeks meant for the previous file end with false, so a seek for the new file must come after
    // load(). The end time and the muting carry over to the new file.
    complete(inFlight_, false);
    complete(pending_, false);
    seekSettle_.stop();
    prerolled_ = false;
    wantPlaying_ = false;
    endReported_ = false;
    if (!errorString_.isEmpty()) {
        errorString_.clear();
        emit errorStringChanged();
    }
    attachSink();
    player_.setSource(file);
    ticks_.start();
}

void ExactPlayer::seek(double seconds, SeekCompletion completion)
{
    // A newer request overtakes both the seek in flight and the one waiting for it.
    complete(inFlight_, false);
    // The player may still be working on the overtaken seek although inFlight_ is now empty, so
    // the timer, not inFlight_, tells whether it is busy. With seeks to 1, 2 and 3 s in quick
    // succession, 1 and 2 report false, and 3 is issued once the first one settles.
    complete(pending_, false);
    pending_ = Seek{seconds, std::move(completion)};
    if (prerolled_ && !seekSettle_.isActive())
        startPendingSeek();
}

void ExactPlayer::play()
{
    wantPlaying_ = true;
    endReported_ = false;
    applyWantedPlayback();
}

void ExactPlayer::pause()
{
    wantPlaying_ = false;
    if (prerolled_)
        player_.pause();
    endPoll_.stop();
}

void ExactPlayer::setMuted(bool muted)
{
    audio_.setMuted(muted);
}

double ExactPlayer::position() const
{
    // Keeps a position display on the newest target instead of jumping back while the seek waits;
    // once it is issued, the player's own position counts.
    if (pending_)
        return pending_->seconds;
    return static_cast<double>(player_.position()) / 1000.0;
}

bool ExactPlayer::playing() const
{
    return player_.playbackState() == QMediaPlayer::PlayingState;
}

void ExactPlayer::setEndTime(std::optional<double> seconds)
{
    endTime_ = seconds;
    endReported_ = false;
    // Starts or stops the end poll at once if playback is already wanted, since the new time may
    // be set or cleared in the middle of playing.
    applyWantedPlayback();
}

QMediaPlayer* ExactPlayer::mediaPlayer()
{
    return &player_;
}

QString ExactPlayer::errorString() const
{
    return errorString_;
}

void ExactPlayer::onMediaStatus(QMediaPlayer::MediaStatus status)
{
    if (status == QMediaPlayer::LoadedMedia && !prerolled_) {
        player_.pause();
    } else if (status == QMediaPlayer::EndOfMedia) {
        // Without this a later seek would resume playback by itself when it finishes.
        wantPlaying_ = false;
        endPoll_.stop();
        emit playedToEnd();
    }
}

void ExactPlayer::onSeekable(bool seekable)
{
    // With a sink and video the first frame signals the preroll instead; a file without video
    // delivers no frame, so being seekable has to do.
    if (seekable && !prerolled_ && (!sink_ || !player_.hasVideo()))
        prerolled();
}

void ExactPlayer::onFrame()
{
    if (!prerolled_) {
        // A queued frame signal can date from before the load, so frames seen while nothing is
        // loaded yet do not count as preroll.
        if (player_.mediaStatus() != QMediaPlayer::LoadingMedia && player_.mediaStatus() != QMediaPlayer::NoMedia)
            prerolled();
        return;
    }
    // Frames of ordinary playback arrive with the timer stopped and are ignored.
    if (seekSettle_.isActive())
        finishSeek(true);
}

void ExactPlayer::onPosition(qint64)
{
    if (!sink_ && seekSettle_.isActive())
        finishSeek(true);
}

void ExactPlayer::onError(QMediaPlayer::Error, const QString& text)
{
    errorString_ = text.isEmpty() ? QStringLiteral("The file could not be played.") : text;
    seekSettle_.stop();
    wantPlaying_ = false;
    endPoll_.stop();
    // Completions are queued, so slots connected directly to failed() run before them.
    complete(inFlight_, false);
    complete(pending_, false);
    emit errorStringChanged();
    emit failed();
}

void ExactPlayer::attachSink()
{
    QVideoSink* sink = player_.videoSink();
    // Connecting the same sink twice would run onFrame() twice for each frame.
    if (sink == sink_)
        return;
    if (sink_)
        disconnect(sinkConnection_);
    sink_ = sink;
    if (sink_)
        sinkConnection_ = connect(sink_, &QVideoSink::videoFrameChanged, this, &ExactPlayer::onFrame, Qt::QueuedConnection);
}

void ExactPlayer::prerolled()
{
    prerolled_ = true;
    if (pending_)
        startPendingSeek();
    else
        applyWantedPlayback();
}

void ExactPlayer::startPendingSeek()
{
    inFlight_ = std::move(pending_);
    // A moved-from optional still holds a value; without the reset the issued target would count
    // as pending and be issued again.
    pending_.reset();
    seekSettle_.start();
    // Rounds to the nearest millisecond: 12.3456 s becomes 12346.
    player_.setPosition(std::llround(inFlight_->seconds * 1000.0));
}

void ExactPlayer::finishSeek(bool finished)
{
    // Must come before applyWantedPlayback(), which does nothing while the timer runs.
    seekSettle_.stop();
    complete(inFlight_, finished);
    if (pending_)
        startPendingSeek();
    else
        applyWantedPlayback();
}

void ExactPlayer::applyWantedPlayback()
{
    if (!prerolled_ || seekSettle_.isActive() || pending_)
        return;
    if (wantPlaying_ && !playing())
        player_.play();
    if (wantPlaying_ && endTime_ && !endReported_)
        endPoll_.start();
    else
        endPoll_.stop();
}

void ExactPlayer::pollEnd()
{
    if (!endTime_ || endReported_ || !wantPlaying_)
        return;
    // The slack absorbs floating-point error: an end of 0.1 + 0.2 is slightly above 0.3 and would
    // be missed at 300 ms. Playback goes on after the signal unless a listener pauses it.
    if (position() + 1e-9 >= *endTime_) {
        // Set before emitting, so a listener that calls play() or setEndTime() can arm the poll
        // again.
        endReported_ = true;
        endPoll_.stop();
        emit endTimeReached();
    }
}

void ExactPlayer::complete(std::optional<Seek>& seek, bool finished)
{
    if (!seek)
        return;
    SeekCompletion completion = std::move(seek->completion);
    seek.reset();
    // Later, like every player signal, so a completion may seek again; dropped with the player.
    if (completion)
        QMetaObject::invokeMethod(
            this, [completion = std::move(completion), finished] { completion(finished); }, Qt::QueuedConnection);
}

} // namespace quorv
