/*
 * Presents the model's search hits as a list whose rows each hold one line of covers. Changes of
 * hits, card size or width all go through synchronise(), which tries an incremental update that
 * preserves the view's rows and otherwise resets the list. A snapshot change only refreshes the
 * covers. shown_ and geometry_ together define the rows, so they must change in step with the row
 * notifications.
 */
#include "App/Model/ShelfRows.h"

#include "App/Model/AppModel.h"
#include "App/Model/ClipCoverValues.h"

#include <algorithm>

namespace quorv {

namespace {

bool sameHit(const SearchHit& a, const SearchHit& b)
{
    return a.clip == b.clip && a.frame == b.frame;
}

} // namespace

ShelfRows::ShelfRows(QObject* parent) : QAbstractListModel(parent) {}

void ShelfRows::setModel(AppModel* model)
{
    if (model_ == model)
        return;
    // Only the three stored connections are cut, so others between the two objects survive.
    disconnect(hitsConnection_);
    disconnect(cardSizeConnection_);
    disconnect(snapshotConnection_);
    model_ = model;
    if (model) {
        hitsConnection_ = connect(model, &AppModel::searchHitsChanged, this, &ShelfRows::synchronise);
        cardSizeConnection_ = connect(model, &AppModel::cardSizeChanged, this, &ShelfRows::synchronise);
        snapshotConnection_ = connect(model, &AppModel::snapshotChanged, this, &ShelfRows::refreshAll);
        storageFolder_ = model->storageURL().toLocalFile();
    }
    emit modelChanged();
    synchronise();
}

void ShelfRows::setWidth(double width)
{
    if (width_ == width)
        return;
    width_ = width;
    emit widthChanged();
    synchronise();
}

void ShelfRows::synchronise()
{
    static const std::vector<SearchHit> none;
    const std::vector<SearchHit>& hits = model_ ? model_->searchHits() : none;
    // The model may be null here: the list is then empty and the geometry uses a card size of 230.
    const ShelfGeometry geometry = ShelfGeometry::forWidth(width_, model_ ? model_->cardSize() : 230);
    const bool sameShape = geometry.columns == geometry_.columns;
    const bool geometryChangedNow = !(geometry == geometry_);
    const int previousCount = clipCount();
    // A different column count moves covers between rows, so it forces a reset. update() returns
    // false before touching shown_, which lets the reset start from the old state.
    if (!sameShape || !update(hits)) {
        beginResetModel();
        geometry_ = geometry;
        shown_ = hits;
        endResetModel();
    }
    // On the incremental path the column count is unchanged, so only the card width can differ
    // here.
    geometry_ = geometry;
    if (geometryChangedNow)
        emit geometryChanged();
    if (previousCount != clipCount())
        emit clipCountChanged();
}

bool ShelfRows::update(const std::vector<SearchHit>& hits)
{
    // Only appending or dropping hits at the end can be done incrementally; a differing id within
    // the common part means a reset.
    const std::size_t common = std::min(hits.size(), shown_.size());
    for (std::size_t i = 0; i < common; ++i)
        if (hits[i].id() != shown_[i].id())
            return false;
    const int oldRows = geometry_.rowCount(int(shown_.size()));
    const int newRows = geometry_.rowCount(int(hits.size()));
    // Rows both lists have whose covers differ, the row of a changed last row included.
    int firstChanged = -1;
    int lastChanged = -1;
    const std::size_t longest = std::max(hits.size(), shown_.size());
    for (std::size_t i = 0; i < longest; ++i) {
        // With 4 columns, going from 6 hits to 9 takes 2 rows to 3. Hits 6 and 7 fill up row 1,
        // which is marked changed; hit 8 falls in row 2, which is inserted, so the loop stops
        // there.
        const int row = int(i) / geometry_.columns;
        if (row >= std::min(oldRows, newRows))
            break;
        if (i >= common || !sameHit(hits[i], shown_[i])) {
            firstChanged = firstChanged < 0 ? row : firstChanged;
            lastChanged = row;
        }
    }
    if (newRows > oldRows) {
        beginInsertRows({}, oldRows, newRows - 1);
        // rowCount() is computed from shown_, so the list is swapped between the begin and end
        // calls, where the view expects the count to change.
        shown_ = hits;
        endInsertRows();
    } else if (newRows < oldRows) {
        beginRemoveRows({}, newRows, oldRows - 1);
        shown_ = hits;
        endRemoveRows();
    } else {
        shown_ = hits;
    }
    // Sent after the rows have settled; both indexes lie below the old and the new row count, so
    // they are valid.
    if (firstChanged >= 0)
        emit dataChanged(index(firstChanged), index(lastChanged), {CoversRole});
    return true;
}

void ShelfRows::refreshAll()
{
    // With no rows there is no valid index to report.
    if (const int rows = rowCount(); rows > 0)
        emit dataChanged(index(0), index(rows - 1), {CoversRole});
}

int ShelfRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : geometry_.rowCount(int(shown_.size()));
}

QVariant ShelfRows::data(const QModelIndex& index, int role) const
{
    if (role != CoversRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const std::size_t first = std::size_t(index.row()) * std::size_t(geometry_.columns);
    // The last row may hold fewer covers than there are columns.
    const std::size_t end = std::min(shown_.size(), first + std::size_t(geometry_.columns));
    QVariantList covers;
    for (std::size_t i = first; i < end; ++i) {
        const SearchHit& hit = shown_[i];
        // Looked up on each read rather than stored, so refreshAll() is enough to bring it up to
        // date after a snapshot change.
        const bool playable = model_ && model_->sourceURL(hit.clip).has_value();
        covers.append(coverValues(hit.clip, hit.frame ? &*hit.frame : nullptr, storageFolder_, playable));
    }
    return covers;
}

QHash<int, QByteArray> ShelfRows::roleNames() const
{
    return {{CoversRole, "covers"}};
}

} // namespace quorv
