#include "App/Model/ShotRows.h"

#include "App/Model/ShotMoves.h"
#include "App/Model/Values/ShotEntry.h"
#include "QuorvCore/Catalogue/Timecode.h"

#include <QDir>

#include <algorithm>
#include <unordered_set>

namespace quorv {

ShotRows::ShotRows(QObject* parent) : QAbstractListModel(parent) {}

void ShotRows::setModel(AppModel* model)
{
    if (model_ == model)
        return;
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model;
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

void ShotRows::replaceRow(std::size_t index, Row row)
{
    if (rows_[index] == row)
        return;
    rows_[index] = std::move(row);
    const QModelIndex changed = this->index(int(index));
    emit dataChanged(changed, changed);
}

void ShotRows::apply(std::vector<Row> next)
{
    std::unordered_set<std::string> kept;
    for (const Row& row : next)
        kept.insert(row.shot.id);
    for (int index = int(rows_.size()) - 1; index >= 0; --index) {
        if (kept.contains(rows_[std::size_t(index)].shot.id))
            continue;
        beginRemoveRows({}, index, index);
        rows_.erase(rows_.begin() + index);
        endRemoveRows();
    }
    for (std::size_t index = 0; index < next.size(); ++index) {
        const std::string& id = next[index].shot.id;
        if (index < rows_.size() && rows_[index].shot.id == id) {
            replaceRow(index, std::move(next[index]));
            continue;
        }
        const auto found = std::find_if(rows_.begin() + std::ptrdiff_t(std::min(index, rows_.size())), rows_.end(),
                                        [&id](const Row& row) { return row.shot.id == id; });
        if (found == rows_.end()) {
            beginInsertRows({}, int(index), int(index));
            rows_.insert(rows_.begin() + std::ptrdiff_t(index), std::move(next[index]));
            endInsertRows();
            continue;
        }
        const int from = int(found - rows_.begin());
        beginMoveRows({}, from, from, {}, int(index));
        Row moved = std::move(*found);
        rows_.erase(found);
        rows_.insert(rows_.begin() + std::ptrdiff_t(index), std::move(moved));
        endMoveRows();
        replaceRow(index, std::move(next[index]));
    }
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
    model_->setSelectedShotID(model_->selectedShotID() == shotID ? std::nullopt : std::optional(shotID));
}

void ShotRows::moveEarlier(const QString& shotID)
{
    if (!model_)
        return;
    if (const auto target = shotMoveTarget(model_->currentShots(), shotID.toStdString(), ShotMove::Earlier))
        model_->moveShot(shotID, target->before ? QVariant(QString::fromStdString(*target->before)) : QVariant());
}

void ShotRows::moveLater(const QString& shotID)
{
    if (!model_)
        return;
    if (const auto target = shotMoveTarget(model_->currentShots(), shotID.toStdString(), ShotMove::Later))
        model_->moveShot(shotID, target->before ? QVariant(QString::fromStdString(*target->before)) : QVariant());
}

} // namespace quorv
