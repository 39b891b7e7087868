// The clip grid's rows over the model's visible clips: one row per `columns` covers, each
// row's cover values made in data() when a delegate asks. A result that extends or updates
// the one shown inserts, removes and changes rows; only another order or another column
// count resets the model, so the scroll position and the built rows survive reloads.
#pragma once

#include "App/Model/ShelfGeometry.h"
#include "QuorvCore/Records/SearchHit.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace quorv {

class AppModel;

class ShelfRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorv::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
    // The width offered to the whole grid page.
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(int columns READ columns NOTIFY geometryChanged)
    Q_PROPERTY(double cardWidth READ cardWidth NOTIFY geometryChanged)
    // The number of visible clips.
    Q_PROPERTY(int clipCount READ clipCount NOTIFY clipCountChanged)

public:
    enum Role { CoversRole = Qt::UserRole + 1 };

    explicit ShelfRows(QObject* parent = nullptr);

    AppModel* model() const { return model_; }
    void setModel(AppModel* model);
    double width() const { return width_; }
    void setWidth(double width);
    int columns() const { return geometry_.columns; }
    double cardWidth() const { return geometry_.cardWidth; }
    int clipCount() const { return int(shown_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    // CoversRole: the list of the row's cover values (coverValues).
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void modelChanged();
    void widthChanged();
    void geometryChanged();
    void clipCountChanged();

private:
    // Brings the rows to the model's hits and the geometry to the width and card size.
    void synchronise();
    // Changes rows in place from `shown_` to `hits`; false when the order differs.
    bool update(const std::vector<SearchHit>& hits);
    // Every row changed (the playable flags follow the snapshot).
    void refreshAll();

    QPointer<AppModel> model_;
    QMetaObject::Connection hitsConnection_;
    QMetaObject::Connection cardSizeConnection_;
    QMetaObject::Connection snapshotConnection_;
    double width_ = 0;
    ShelfGeometry geometry_;
    QString storageFolder_;
    // The hits the rows show now.
    std::vector<SearchHit> shown_;
};

} // namespace quorv
