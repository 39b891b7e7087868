// The toolbar's values: the back button, the breadcrumb (page label and location title) and
// the enabled states of "Add Folder" and "Retry failed clips".
#pragma once

#include "App/Model/ModelObserver.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorv {

class ToolbarState : public ModelObserver {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool showsBack READ showsBack NOTIFY changed)
    Q_PROPERTY(QString pageLabel READ pageLabel NOTIFY changed)
    Q_PROPERTY(QString locationTitle READ locationTitle NOTIFY changed)
    Q_PROPERTY(bool addFolderEnabled READ addFolderEnabled NOTIFY changed)
    Q_PROPERTY(bool retryEnabled READ retryEnabled NOTIFY changed)

public:
    explicit ToolbarState(QObject* parent = nullptr);

    // A clip id is set.
    bool showsBack() const { return showsBack_; }
    // The page's title in capitals.
    const QString& pageLabel() const { return pageLabel_; }
    // The open clip's file name without its last extension, the open shotlist's title, the
    // selected source's name, or "Your library".
    const QString& locationTitle() const { return locationTitle_; }
    // No preparation run is active.
    bool addFolderEnabled() const { return addFolderEnabled_; }
    // The snapshot holds a failed clip.
    bool retryEnabled() const { return retryEnabled_; }

signals:
    void changed();

private:
    void recompute() override;

    bool showsBack_ = false;
    QString pageLabel_;
    QString locationTitle_;
    bool addFolderEnabled_ = true;
    bool retryEnabled_ = false;
};

} // namespace quorv
