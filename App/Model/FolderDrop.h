// A folder dropped on the window. Only the first URL counts: a folder is connected through
// AppModel.addFolder; a file, a non-local URL or a path whose type cannot be read within
// the source-read limit leaves the notice "Drop a footage folder or drive to add it to
// your library.". The type is read on a thread of its own, since a hung network mount
// would otherwise freeze the window; its answer comes back by queued call and an answer
// after the limit is dropped.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <filesystem>
#include <functional>

namespace quorv {

class AppModel;

class FolderDrop : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorv::AppModel* model READ model WRITE setModel NOTIFY modelChanged)

public:
    // Whether the path is a folder; throws when its type cannot be read. Runs off the main
    // thread and may block for as long as the file system does.
    using Probe = std::function<bool(const std::filesystem::path&)>;

    explicit FolderDrop(QObject* parent = nullptr);

    AppModel* model() const { return model_; }
    void setModel(AppModel* model);
    // The longest wait for the type (the source-read limit unless set).
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    void setProbe(Probe probe) { probe_ = std::move(probe); }

    // False (refused) without URLs; otherwise true, and the first URL is checked.
    Q_INVOKABLE bool drop(const QList<QUrl>& urls);

signals:
    void modelChanged();
    // The check of a dropped URL was applied (tests wait for it).
    void checked(const QUrl& url, bool folder);

private:
    void apply(const QUrl& url, bool folder);

    QPointer<AppModel> model_;
    std::chrono::milliseconds timeout_;
    Probe probe_;
};

} // namespace quorv
