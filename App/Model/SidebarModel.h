// The sidebar's rows: the fixed page rows and "Needs attention" as properties, and the
// scrolling part (favourites, collections, the sources header, "Connect NAS…", "All
// footage", each source with its folders) as a list. Counts take one pass over the clips
// per snapshot change; rows are rebuilt from the roots, folders and collections when those
// or the selection change, and the list view is told only what changed.
#pragma once

#include "App/Model/ModelObserver.h"

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <string>
#include <vector>

namespace quorv {

class SidebarModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(quorv::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(qint64 archiveCount READ archiveCount NOTIFY headerChanged)
    Q_PROPERTY(bool archiveSelected READ archiveSelected NOTIFY headerChanged)
    Q_PROPERTY(qint64 discoverCount READ discoverCount NOTIFY headerChanged)
    Q_PROPERTY(bool discoverSelected READ discoverSelected NOTIFY headerChanged)
    Q_PROPERTY(qint64 shotlistsCount READ shotlistsCount NOTIFY headerChanged)
    Q_PROPERTY(bool shotlistsSelected READ shotlistsSelected NOTIFY headerChanged)
    Q_PROPERTY(qint64 attentionCount READ attentionCount NOTIFY headerChanged)
    Q_PROPERTY(bool attentionSelected READ attentionSelected NOTIFY headerChanged)
    Q_PROPERTY(bool showsStatus READ showsStatus NOTIFY headerChanged)

public:
    enum class Kind { Favorites, Collection, SourcesHeader, ConnectNAS, AllFootage, Source, Folder };
    Q_ENUM(Kind)

    enum Role {
        KindRole = Qt::UserRole + 1,
        TitleRole,
        IconRole,
        // -1: no number shown.
        CountRole,
        SelectedRole,
        // The name of the row's Palette feature colour, or "".
        FeatureRole,
        // Folder rows: the leading padding.
        IndentRole,
        TooltipRole,
        // Source rows: a file-manager address exists for the source.
        OffersFileManagerRole,
    };

    struct Row {
        Kind kind = Kind::AllFootage;
        std::string id;
        std::string rootID;
        QString title;
        QString icon;
        qint64 count = -1;
        bool selected = false;
        QString feature;
        int indent = 0;
        QString tooltip;
        // Source rows: the credential-free share address, or empty.
        QString fileManagerURL;

        bool operator==(const Row&) const = default;
    };

    explicit SidebarModel(QObject* parent = nullptr);

    AppModel* model() const { return model_; }
    void setModel(AppModel* model);

    qint64 archiveCount() const { return header_.archiveCount; }
    bool archiveSelected() const { return header_.archiveSelected; }
    qint64 discoverCount() const { return header_.discoverCount; }
    bool discoverSelected() const { return header_.discoverSelected; }
    qint64 shotlistsCount() const { return header_.shotlistsCount; }
    bool shotlistsSelected() const { return header_.shotlistsSelected; }
    // Failed plus missing clips; the row is shown from 1.
    qint64 attentionCount() const { return header_.attentionCount; }
    bool attentionSelected() const { return header_.attentionSelected; }
    // At least one source: the preparation status is shown.
    bool showsStatus() const { return header_.showsStatus; }

    const std::vector<Row>& rows() const { return rows_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row's click: its selection or command.
    Q_INVOKABLE void activate(int row);
    // Source rows' context actions: look every source up again; select the source, then ask
    // for its new place; hand its share address to the file manager.
    Q_INVOKABLE void reconnect(int row);
    Q_INVOKABLE void locate(int row);
    Q_INVOKABLE void connectInFileManager(int row);
    // Collection rows' context actions: open the editor on the collection; remove it.
    Q_INVOKABLE void renameCollection(int row);
    Q_INVOKABLE void removeCollection(int row);

signals:
    void modelChanged();
    void headerChanged();

private:
    struct Header {
        qint64 archiveCount = 0;
        bool archiveSelected = false;
        qint64 discoverCount = 0;
        bool discoverSelected = false;
        qint64 shotlistsCount = 0;
        bool shotlistsSelected = false;
        qint64 attentionCount = 0;
        bool attentionSelected = false;
        bool showsStatus = false;

        bool operator==(const Header&) const = default;
    };

    // One pass over the snapshot's clips.
    void rebuild();
    std::vector<Row> buildRows() const;
    Header buildHeader() const;
    const Row* sourceRow(int row) const;
    const Row* collectionRow(int row) const;

    QPointer<AppModel> model_;
    std::vector<Row> rows_;
    Header header_;
};

} // namespace quorv
