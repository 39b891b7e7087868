/*
 * Mirrors the model's current shots as finished rows. Each watched signal leads to reload, which
 * builds a complete new list and hands it to apply; apply compares it with the rows held and tells
 * the views only of the differences. The selection and move functions never touch the rows
 * themselves: they ask the model for the change, and the rows follow when its signals come back.
 * The row values must therefore include whatever a tile shows, because a difference in them is
 * what triggers a repaint.
 */
#include "App/Model/ShotRows.h"

#include "App/Model/ListEdits.h"
#include "App/Model/ShotMoves.h"
#include "App/Model/Values/ShotEntry.h"
#include "QuorvCore/Catalogue/Timecode.h"

#include <QDir>

#include <algorithm>
#include <optional>

namespace quorv {

ShotRows::ShotRows(QObject* parent) : QAbstractListModel(parent) {}

void ShotRows::setModel(AppModel* model)
{
    if (model_ == model)
        return;
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    // Besides the entries, a row holds its selection mark and the reason it cannot play, so
    // changes to the selection and the snapshot rebuild the rows too.
    if (model_)
        for (auto input : {&AppModel::shotsByListChanged, &AppModel::selectedShotlistIDChanged,
                           &AppModel::selectedShotIDChanged, &AppModel::snapshotChanged})
            connect(model_, input, this, &ShotRows::reload);
    reload();
    emit modelChanged();
}

std::vector<ShotRows::Row> ShotRows::buildRows() const
{
    std::vector<Row> rows;
    if (!model_)
        return rows;
    const std::vector<ShotEntry> shots = model_->currentShots();
    const QDir storage(model_->storageURL().toLocalFile());
    const std::optional<QString>& selected = model_->selectedShotID();
    rows.reserve(shots.size());
    for (const ShotEntry& shot : shots) {
        Row row{shot, {}, {}, false, false};
        if (shot.framePath)
            row.still = QUrl::fromLocalFile(storage.filePath(QString::fromStdString(*shot.framePath)));
        if (shot.clipID)
            row.reason = model_->shotUnavailableReason(shot).value_or(QString());
        row.selected = selected && *selected == QString::fromStdString(shot.id);
        rows.push_back(std::move(row));
    }
    // Being last depends on the neighbours, not on the entry. Kept as a row value, it makes the
    // former last row differ when an entry is added behind it, so its "Move later" state is
    // announced as well.
    if (!rows.empty())
        rows.back().last = true;
    return rows;
}

void ShotRows::reload()
{
    const int before = count();
    apply(buildRows());
    if (count() != before)
        emit countChanged();
}

void ShotRows::apply(std::vector<Row> next)
{
    // Above this many rows out of place, one layout change costs the views less than a move each.
    constexpr std::size_t kMostMoves = 32;
    const auto ids = [](const std::vector<Row>& rows) {
        std::vector<std::string> found;
        found.reserve(rows.size());
        for (const Row& row : rows)
            found.push_back(row.shot.id);
        return found;
    };
    // The plan compares ids only; changed values are left to the loop at the end. Its steps must
    // run in the order below, because each one's indexes count the rows as the steps before have
    // left them.
    const ListEdits edits = planListEdits(ids(rows_), ids(next), kMostMoves);
    const auto at = [this](std::size_t index) { return rows_.begin() + std::ptrdiff_t(index); };
    for (const ListEdits::Range& removal : edits.removals) {
        // Ranges exclude their end while Qt wants the last row included: first 2 and end 5 remove
        // rows 2 to 4.
        beginRemoveRows({}, int(removal.first), int(removal.end) - 1);
        rows_.erase(at(removal.first), at(removal.end));
        endRemoveRows();
    }
    for (const ListEdits::Move& move : edits.moves) {
        // Qt counts the destination with the row still in its old place: to move row 1 behind row
        // 2, the destination is 3. A destination equal to the row or the one after it is no move,
        // and Qt refuses it.
        beginMoveRows({}, int(move.from), int(move.from), {}, int(move.before));
        applyMove(rows_, move);
        endMoveRows();
    }
    if (edits.reordering)
        reorder(*edits.reordering);
    for (const ListEdits::Range& insertion : edits.insertions) {
        beginInsertRows({}, int(insertion.first), int(insertion.end) - 1);
        // One index serves both lists, which holds only when all rows ahead are already in their
        // final places. From A B to A X Y B, the range 1 to 3 copies X and Y in before B.
        rows_.insert(at(insertion.first), next.begin() + std::ptrdiff_t(insertion.first),
                     next.begin() + std::ptrdiff_t(insertion.end));
        endInsertRows();
    }
    // One change over the span of rows whose values differ, not one per row: a move renumbers
    // every row between its ends.
    std::optional<std::size_t> first;
    std::size_t last = 0;
    // Both lists now have the same ids in the same order, so rows can be compared by place. Rows
    // just inserted are equal copies and are skipped.
    for (std::size_t index = 0; index < next.size(); ++index) {
        if (rows_[index] == next[index])
            continue;
        rows_[index] = std::move(next[index]);
        first = first.value_or(index);
        last = index;
    }
    // If rows 1 and 4 differ, rows 1 to 4 are announced, for all roles. When nothing differs there
    // is no signal.
    if (first)
        emit dataChanged(index(int(*first)), index(int(last)));
}

// The sources must name each row exactly once, since rows are moved out of the old list and any
// left out would be lost. With sources {2, 0, 1}, A B C becomes C A B, and the persistent indexes
// 2, 0, 1 become 0, 1, 2.
void ShotRows::reorder(const std::vector<std::size_t>& sources)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<Row> reordered;
    reordered.reserve(rows_.size());
    QModelIndexList before;
    QModelIndexList after;
    for (std::size_t index = 0; index < sources.size(); ++index) {
        reordered.push_back(std::move(rows_[sources[index]]));
        if (sources[index] != index) {
            before.append(this->index(int(sources[index])));
            after.append(this->index(int(index)));
        }
    }
    rows_ = std::move(reordered);
    // Views hold on to rows through persistent indexes, which have to be remapped between the two
    // layout signals; otherwise a selection or a delegate would stay with the place instead of the
    // shot.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int ShotRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ShotRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const Row& row = rows_[std::size_t(index.row())];
    const ShotEntry& shot = row.shot;
    switch (role) {
    case ShotRole:
        return QVariant::fromValue(qml::ShotEntry(shot));
    case ShotIDRole:
        return QString::fromStdString(shot.id);
    case NumberRole:
        // The width is a minimum: position 0 gives "01", position 99 gives "100".
        return QStringLiteral("%1").arg(shot.position + 1, 2, 10, QLatin1Char('0'));
    case StillRole:
        return row.still;
    case CaptionRole:
        if (!shot.role.empty())
            return QString::fromStdString(shot.role);
        return shot.clipID ? QStringLiteral("Selected moment") : QStringLiteral("Choose a shot");
    case LengthRole:
        return QString::fromStdString(timecode(shot.duration));
    case ReasonRole:
        return row.reason;
    case SelectedRole:
        return row.selected;
    case CanMoveEarlierRole:
        return shot.position > 0;
    case CanMoveLaterRole:
        return !row.last;
    case PayloadRole:
        return QStringLiteral("quorv-shot:") + QString::fromStdString(shot.id);
    default:
        return {};
    }
}

QHash<int, QByteArray> ShotRows::roleNames() const
{
    return {{ShotRole, "shot"},
            {ShotIDRole, "shotID"},
            {NumberRole, "number"},
            {StillRole, "still"},
            {CaptionRole, "caption"},
            {LengthRole, "length"},
            {ReasonRole, "reason"},
            {SelectedRole, "selected"},
            {CanMoveEarlierRole, "canMoveEarlier"},
            {CanMoveLaterRole, "canMoveLater"},
            {PayloadRole, "payload"}};
}

void ShotRows::toggleSelection(const QString& shotID)
{
    if (!model_)
        return;
    // With nothing selected the comparison is false, so the shot gets selected.
    model_->setSelectedShotID(model_->selectedShotID() == shotID ? std::nullopt : std::optional(shotID));
}

void ShotRows::moveEarlier(const QString& shotID)
{
    if (!model_)
        return;
    // No target at all means no call. The target comes from the model's current shots, the list
    // the move will apply to, rather than from the rows held here.
    if (const auto target = shotMoveTarget(model_->currentShots(), shotID.toStdString(), ShotMove::Earlier))
        model_->moveShot(shotID, target->before ? QVariant(QString::fromStdString(*target->before)) : QVariant());
}

void ShotRows::moveLater(const QString& shotID)
{
    if (!model_)
        return;
    // A target without an id stands for the end of the list and is passed on as an invalid
    // QVariant.
    if (const auto target = shotMoveTarget(model_->currentShots(), shotID.toStdString(), ShotMove::Later))
        model_->moveShot(shotID, target->before ? QVariant(QString::fromStdString(*target->before)) : QVariant());
}

} // namespace quorv
