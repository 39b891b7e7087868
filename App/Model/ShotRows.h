// The shot row of the open shotlist: one row per entry in position order, with what its tile
// shows (number, still, caption, length, the reason it cannot play) worked out once per
// reload rather than at every repaint. A reload is applied as row moves, insertions, removals
// and changes matched by shot id (one layout change when many rows move), never as a reset, so
// a reorder moves the tiles instead of rebuilding them. Main thread only.
#pragma once

#include "App/Model/AppModel.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace quorv {

class ShotRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(quorv::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        ShotRole = Qt::UserRole + 1,
        ShotIDRole,
        // The position + 1, at least two digits.
        NumberRole,
        // The still's file, or an empty URL.
        StillRole,
        // The role, else "Selected moment" for a clip, else "Choose a shot".
        CaptionRole,
        LengthRole,
        // Why an entry with a clip cannot play, or "" (always "" for an open space).
        ReasonRole,
        SelectedRole,
        CanMoveEarlierRole,
        CanMoveLaterRole,
        // "quorv-shot:<id>".
        PayloadRole,
    };

    struct Row {
        ShotEntry shot;
        QUrl still;
        QString reason;
        bool selected = false;
        bool last = false;

        bool operator==(const Row&) const = default;
    };

    explicit ShotRows(QObject* parent = nullptr);

    AppModel* model() const { return model_; }
    void setModel(AppModel* model);
    int count() const { return int(rows_.size()); }
    const std::vector<Row>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The tile body's click: selects the shot, or clears the selection when it is selected.
    Q_INVOKABLE void toggleSelection(const QString& shotID);
    // "Move earlier" and "Move later"; nothing at the ends.
    Q_INVOKABLE void moveEarlier(const QString& shotID);
    Q_INVOKABLE void moveLater(const QString& shotID);

signals:
    void modelChanged();
    void countChanged();

private:
    void reload();
    std::vector<Row> buildRows() const;
    // Turns rows_ into `next` with removals, moves, insertions and changes by shot id.
    void apply(std::vector<Row> next);
    // Puts the row at sources[i] at i, for every i, in one layout change.
    void reorder(const std::vector<std::size_t>& sources);

    QPointer<AppModel> model_;
    std::vector<Row> rows_;
};

} // namespace quorv
