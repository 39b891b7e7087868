// One player of a file (the clip viewer's, the hover preview's, the sequence's): a
// QMediaPlayer with its audio output, made to seek exactly and to say when a seek landed.
//
// What Qt Multimedia 6.4's GStreamer backend does, and how this class copes:
// - A position set before the pipeline prerolled is dropped. On LoadedMedia the player is
//   paused, which prerolls; seeks wait until the first frame reached the video sink (or,
//   with no sink, until the media turns seekable).
// - Seeking inside the sink's frame signal broke the stream, so every player and sink
//   signal is handled through a queued call.
// - A seek issued while another is in flight blocked the main thread for a long while: one
//   seek is in flight at a time and a newer request replaces the pending target. A seek
//   overtaken by a newer request completes at once with `finished` false.
// - Positions are whole milliseconds, which land on the frame covering the time. A seek is
//   complete when the first frame after it reaches the sink; with no sink, when the player
//   reports its new position.
// Errors stay on the player (`errorString`); they end the seeks waiting with `false`.
#pragma once

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace quorv {

class ExactPlayer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Players are made by the application model.")
    Q_PROPERTY(QMediaPlayer* mediaPlayer READ mediaPlayer CONSTANT)
    Q_PROPERTY(QString errorString READ errorString NOTIFY errorStringChanged)

public:
    struct Options {
        int tickIntervalMs = 100;
        int endPollIntervalMs = 20;
        // A seek whose frame never reaches the sink completes after this long anyway.
        int seekSettleMs = 2000;
    };
    using SeekCompletion = std::function<void(bool finished)>;

    explicit ExactPlayer(Options options, QObject* parent = nullptr);
    explicit ExactPlayer(QObject* parent = nullptr);
    // Pending completions are dropped, never called.
    ~ExactPlayer() override;

    // Starts loading the file; the player stays paused at the start until told otherwise.
    void load(const QUrl& file);

    // Moves exactly to `seconds`; `completion` runs on this thread, later, once.
    void seek(double seconds, SeekCompletion completion = {});
    void play();
    void pause();
    void setMuted(bool muted);

    // Seconds; the target of a seek not yet issued while one waits.
    double position() const;
    bool playing() const;

    // While playing, `endTimeReached` is emitted once when the position reaches this time.
    void setEndTime(std::optional<double> seconds);

    QMediaPlayer* mediaPlayer();
    QString errorString() const;

signals:
    // Every tick interval once loaded, with the position in seconds.
    void ticked(double seconds);
    void endTimeReached();
    void playedToEnd();
    void failed();
    void errorStringChanged();

private:
    struct Seek {
        double seconds = 0;
        SeekCompletion completion;
    };

    void onMediaStatus(QMediaPlayer::MediaStatus status);
    void onSeekable(bool seekable);
    void onFrame();
    void onPosition(qint64 ms);
    void onError(QMediaPlayer::Error error, const QString& text);
    void attachSink();
    void prerolled();
    void startPendingSeek();
    void finishSeek(bool finished);
    void applyWantedPlayback();
    void pollEnd();
    void complete(std::optional<Seek>& seek, bool finished);

    const Options options_;
    QAudioOutput audio_; // before the player, which refers to it
    QMediaPlayer player_;
    QPointer<QVideoSink> sink_;
    QMetaObject::Connection sinkConnection_;
    QTimer ticks_;
    QTimer endPoll_;
    QTimer seekSettle_;

    bool prerolled_ = false;
    bool wantPlaying_ = false;
    std::optional<Seek> inFlight_;
    std::optional<Seek> pending_;
    std::optional<double> endTime_;
    bool endReported_ = false;
    QString errorString_;
};

} // namespace quorv
