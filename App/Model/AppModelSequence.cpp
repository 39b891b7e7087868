// Sequence playback: a list of shots played one after another, each in a fresh player that
// stops at the shot's end. Shots that cannot play are noted and skipped. The generation
// token, renewed at every start, stop and advance, is carried by every late callback (file
// look-up, seek, end, failure), which does nothing once the token moved on.
#include "App/Model/AppModel.h"

#include "App/Model/Values/DiscoveryIdea.h"
#include "App/Model/Values/QmlConversions.h"
#include "App/Model/Values/ShotEntry.h"
#include "QuorvCore/Support/Cancelled.h"

namespace quorv {

namespace {

// The sequence player checks its end time this often while playing.
constexpr int kSequenceEndPollMs = 10;

} // namespace

void AppModel::playShotlist(const QVariant& shots)
{
    std::optional<std::vector<ShotEntry>> entries;
    if (!shots.isNull()) {
        entries.emplace();
        for (const QVariant& shot : shots.toList())
            entries->push_back(shot.value<qml::ShotEntry>().record());
    }
    lane_.run([this, entries = std::move(entries)](CommandLane::Done done) {
        playShotlist(entries ? *entries : currentShots());
        done();
    });
}

void AppModel::playShotlist(std::vector<ShotEntry> entries)
{
    sequenceGeneration_ = QUuid::createUuid();
    setSequencePlaying(false);
    releaseSequencePlayer();
    stopHoverPreview(std::nullopt);
    sequenceEntries_ = std::move(entries);
    if (sequenceEntries_.empty())
        return;
    sequenceIndex_ = 0;
    setSequenceNotice(std::nullopt);
    setSequencePlaying(true);
    setShowSequence(true);
    playNextShot();
}

void AppModel::playIdea(const qml::DiscoveryIdea& idea)
{
    lane_.run([this, idea = idea.record()](CommandLane::Done done) {
        std::vector<ShotEntry> entries;
        for (const SearchHit& hit : idea.hits) {
            const ShotMoment moment = discoveryShotMoment(hit.clip.duration, hit.frame ? hit.frame->actual : 0);
            ShotEntry entry;
            entry.id = hit.clip.id;
            entry.clipID = hit.clip.id;
            entry.shotlistID = idea.id;
            entry.position = std::int64_t(entries.size());
            entry.revision = hit.clip.revision;
            entry.start = moment.start;
            entry.duration = moment.duration;
            if (hit.frame)
                entry.framePath = hit.frame->path;
            entries.push_back(std::move(entry));
        }
        playShotlist(std::move(entries));
        done();
    });
}

void AppModel::stopSequence()
{
    sequenceGeneration_ = QUuid::createUuid();
    setSequencePlaying(false);
    releaseSequencePlayer();
}

void AppModel::nextShot()
{
    ++sequenceIndex_;
    playNextShot();
}

void AppModel::addSequenceNote(const QString& line)
{
    setSequenceNotice(sequenceNotice_ ? *sequenceNotice_ + QLatin1Char('\n') + line : line);
}

void AppModel::playNextShot()
{
    if (sequencePlayer_) {
        disconnect(sequencePlayer_, nullptr, this, nullptr);
        sequencePlayer_->pause();
    }
    const QUuid token = QUuid::createUuid();
    sequenceGeneration_ = token;
    tasks_.retire(std::move(sequenceTask_));
    for (; sequenceIndex_ >= 0 && std::size_t(sequenceIndex_) < sequenceEntries_.size(); ++sequenceIndex_) {
        const ShotEntry& entry = sequenceEntries_[std::size_t(sequenceIndex_)];
        if (const std::optional<QString> reason = shotUnavailableReason(entry)) {
            addSequenceNote(QStringLiteral("Shot %1: %2.").arg(sequenceIndex_ + 1).arg(*reason));
            continue;
        }
        const Clip* clip = entry.clipID ? snapshot_.clip(*entry.clipID) : nullptr;
        if (!clip)
            continue;
        Catalogue& catalogue = *catalogue_;
        sequenceTask_ = ModelTask::start(
            this, [&catalogue, clip = *clip](std::stop_token stop) { return catalogue.playableURL(clip, stop); },
            [this, token, entry, clip = *clip](TaskOutcome<std::filesystem::path> outcome) {
                if (!sequencePlaying_ || token != sequenceGeneration_)
                    return;
                sequenceTask_.reset();
                try {
                    beginSequenceShot(entry, clip, outcome.value());
                } catch (const std::exception& error) {
                    setSequenceNotice(QString::fromUtf8(error.what()));
                    nextShot();
                }
            });
        return;
    }
    setSequencePlaying(false);
    setSequenceLabel(QStringLiteral("Sequence finished"));
}

void AppModel::beginSequenceShot(const ShotEntry& entry, const Clip& clip, const std::filesystem::path& file)
{
    ExactPlayer::Options playerOptions = options_.player;
    playerOptions.endPollIntervalMs = kSequenceEndPollMs;
    auto* player = new ExactPlayer(playerOptions, this);
    player->setMuted(options_.mutePlayers);
    player->load(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    player->setEndTime(entry.start + entry.duration);
    releaseSequencePlayer();
    sequencePlayer_ = player;
    emit sequencePlayerChanged();
    const QString name = QString::fromStdString(clip.name());
    setSequenceLabel(QStringLiteral("%1 / %2 \u00B7 %3").arg(sequenceIndex_ + 1).arg(sequenceEntries_.size()).arg(name));

    // The end time and the end of the file both advance; the first renews the token, so the
    // other is dropped.
    const QUuid token = sequenceGeneration_;
    const auto advance = [this, token] {
        if (sequencePlaying_ && token == sequenceGeneration_)
            nextShot();
    };
    connect(player, &ExactPlayer::endTimeReached, this, advance, Qt::QueuedConnection);
    connect(player, &ExactPlayer::playedToEnd, this, advance, Qt::QueuedConnection);
    connect(
        player, &ExactPlayer::failed, this,
        [this, token, name, advance] {
            if (token != sequenceGeneration_)
                return;
            addSequenceNote(QStringLiteral("Could not play %1.").arg(name));
            advance();
        },
        Qt::QueuedConnection);
    player->seek(entry.start, [this, token, player = QPointer(player), advance](bool finished) {
        if (!sequencePlaying_ || token != sequenceGeneration_ || !player)
            return;
        if (finished)
            player->play();
        else
            advance();
    });
}

void AppModel::releaseSequencePlayer()
{
    tasks_.retire(std::move(sequenceTask_));
    ExactPlayer* player = sequencePlayer_;
    if (!player)
        return;
    disconnect(player, nullptr, this, nullptr);
    player->pause();
    sequencePlayer_ = nullptr;
    emit sequencePlayerChanged();
    // Later: the sheet may still show it in this turn.
    player->deleteLater();
}

} // namespace quorv
