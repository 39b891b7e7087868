/*
 * Turns a snapshot into filtered rows in two stages. A snapshot change starts a task that folds
 * the texts of the usable clips, and its result replaces the folds held here; a query change only
 * runs the filter over those folds again. Rows are indexes into the folds, which in turn index the
 * clips of the snapshot they came from, so the snapshot, its folds and the rows have to change
 * together. Until the first fold arrives the list is empty.
 */
#include "App/Model/ShotCandidates.h"

#include "App/Model/BackgroundRelease.h"
#include "App/Model/Values/Clip.h"
#include "QuorvCore/Catalogue/Timecode.h"
#include "QuorvCore/Support/Unicode.h"

#include <QDir>
#include <QLocale>

#include <utility>

namespace quorv {

namespace {

bool turkicLocale()
{
    const QLocale::Language language = QLocale().language();
    return language == QLocale::Turkish || language == QLocale::Azerbaijani;
}

} // namespace

ShotCandidates::ShotCandidates(QObject* parent) : QAbstractListModel(parent) {}

ShotCandidates::~ShotCandidates() = default;

std::string ShotCandidates::fold(const QString& text)
{
    return caseFoldedNFC(text.toStdString(), turkicLocale());
}

void ShotCandidates::setModel(AppModel* model)
{
    if (model_ == model)
        return;
    // Without this the former model's snapshots would still start folds here. A model already
    // destroyed reads as null through the QPointer and needs no disconnecting.
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (model_)
        connect(model_, &AppModel::snapshotChanged, this, &ShotCandidates::snapshotChanged);
    // The signal only tells of later changes, so the snapshot the new model already has is folded
    // at once.
    snapshotChanged();
    emit modelChanged();
}

void ShotCandidates::setQuery(const QString& query)
{
    if (query_ == query)
        return;
    query_ = query;
    filter();
    emit queryChanged();
}

void ShotCandidates::snapshotChanged()
{
    if (!model_)
        return;
    // The task gets its own snapshot value and the locale flag read here, so it touches neither
    // the model nor this object while it runs.
    const AppliedSnapshot snapshot = model_->snapshot();
    const bool turkic = turkicLocale();
    const std::uint64_t number = ++foldNumber_;
    foldTask_ = ModelTask::start(
        this,
        [snapshot, turkic](std::stop_token stop) {
            auto folds = std::make_shared<std::vector<Folded>>();
            const ClipList& clips = snapshot.snapshot().clips;
            // The index is stored with each fold because skipped clips make the two lists differ
            // in length. A requested stop ends the loop between clips.
            for (std::size_t index = 0; index < clips.size() && !stop.stop_requested(); ++index)
                if (clips[index].duration > 0)
                    folds->push_back(
                        {index, caseFoldedNFC(clips[index].name(), turkic), caseFoldedNFC(clips[index].notes, turkic)});
            return std::make_pair(snapshot, std::shared_ptr<const std::vector<Folded>>(std::move(folds)));
        },
        [this, number](
            TaskOutcome<std::pair<AppliedSnapshot, std::shared_ptr<const std::vector<Folded>>>> outcome) {
            // Only the latest fold applies; an earlier one finishing late is dropped.
            if (number != foldNumber_ || !outcome.succeeded())
                return;
            auto [snapshot, folds] = std::move(outcome.value());
            folded_ = std::move(snapshot);
            // A library's folds are megabytes of small strings: freed off the main thread.
            releaseInBackground(std::exchange(folds_, std::move(folds)));
            // The filter reads the query as it is now, so text typed while the fold ran is taken
            // into account.
            filter();
        });
}

void ShotCandidates::filter()
{
    const int before = count();
    beginResetModel();
    shown_.clear();
    if (folds_) {
        // The query must go through the same folding as the names and notes, or the plain byte
        // search below would miss matches that differ in case or in composition.
        const std::string query = fold(query_);
        shown_.reserve(folds_->size());
        for (std::size_t index = 0; index < folds_->size(); ++index) {
            const Folded& candidate = (*folds_)[index];
            // An empty query keeps every candidate. Name and notes are searched separately, so a
            // match cannot run from one into the other.
            if (query.empty() || candidate.name.find(query) != std::string::npos
                || candidate.notes.find(query) != std::string::npos)
                shown_.push_back(index);
        }
    }
    endResetModel();
    if (count() != before)
        emit countChanged();
}

const Clip& ShotCandidates::clipAt(std::size_t row) const
{
    // Two steps lead from row to clip. With clip durations 4, 0 and 7 the folds hold clips 0 and
    // 2; if only the last matches, shown_ is {1}, and row 0 leads to fold 1 and so to clip 2. The
    // row must be below count().
    return folded_.snapshot().clips[(*folds_)[shown_[row]].clip];
}

std::vector<Clip> ShotCandidates::clips() const
{
    std::vector<Clip> clips;
    for (std::size_t row = 0; row < shown_.size(); ++row)
        clips.push_back(clipAt(row));
    return clips;
}

int ShotCandidates::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ShotCandidates::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const Clip& clip = clipAt(std::size_t(index.row()));
    switch (role) {
    case ClipRole:
        return QVariant::fromValue(qml::Clip(clip));
    case NameRole:
        return QString::fromStdString(clip.name());
    case LengthRole:
        return QString::fromStdString(timecode(clip.duration));
    case CoverRole:
        // The stored cover path is resolved against the model's storage folder, so without a model
        // there is no file to name, even though the rows can still be read.
        if (!clip.coverPath || !model_)
            return QUrl();
        return QUrl::fromLocalFile(
            QDir(model_->storageURL().toLocalFile()).filePath(QString::fromStdString(*clip.coverPath)));
    case PayloadRole:
        return QStringLiteral("quorv-clip:") + QString::fromStdString(clip.id);
    default:
        return {};
    }
}

QHash<int, QByteArray> ShotCandidates::roleNames() const
{
    return {{ClipRole, "clip"}, {NameRole, "name"}, {LengthRole, "length"}, {CoverRole, "cover"},
            {PayloadRole, "payload"}};
}

} // namespace quorv
