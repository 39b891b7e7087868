// The shotlist editor's candidate footage: the snapshot's clips with a known duration, in
// snapshot order, kept by the filter when the clip's display name, else its notes, contains
// the query under full case folding of the current locale (Turkic locales with their dotted
// and dotless i) with diacritics significant, both sides compared in NFC; the query is used
// untrimmed; nothing is sorted or cut. Names and notes are folded once per snapshot on a task
// thread, so a keystroke is one substring pass. Main thread only, apart from that task.
#pragma once

#include "App/Model/AppModel.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorv {

class ShotCandidates : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(quorv::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        ClipRole = Qt::UserRole + 1,
        // The display name.
        NameRole,
        LengthRole,
        // The cover's file, or an empty URL.
        CoverRole,
        // "quorv-clip:<id>".
        PayloadRole,
    };

    // A candidate clip's place in the snapshot and its folded texts.
    struct Folded {
        std::size_t clip = 0;
        std::string name;
        std::string notes;
    };

    explicit ShotCandidates(QObject* parent = nullptr);
    ~ShotCandidates() override;

    AppModel* model() const { return model_; }
    void setModel(AppModel* model);
    const QString& query() const { return query_; }
    void setQuery(const QString& query);
    int count() const { return int(shown_.size()); }
    // The clips shown, in order.
    std::vector<Clip> clips() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The texts folded the way candidates are compared.
    static std::string fold(const QString& text);

signals:
    void modelChanged();
    void queryChanged();
    void countChanged();

private:
    void snapshotChanged();
    void filter();
    const Clip& clipAt(std::size_t row) const;

    QPointer<AppModel> model_;
    QString query_;
    // The snapshot the folds were made from, its folds, and the rows shown (indexes into them).
    AppliedSnapshot folded_;
    std::shared_ptr<const std::vector<Folded>> folds_;
    std::vector<std::size_t> shown_;
    // The fold running; a result of an earlier one is dropped.
    std::uint64_t foldNumber_ = 0;
    std::unique_ptr<ModelTask> foldTask_;
};

} // namespace quorv
