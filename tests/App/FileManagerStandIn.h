// The file manager's bus interface (org.freedesktop.FileManager1) as a test registers it on a
// bus connection of its own: it records the items it was asked to show, and answers with an
// error when `fail` is set.
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>

namespace quorv::test {

class FileManagerStandIn : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // Registers on the session bus under the file manager's name; unregisters when destroyed.
    FileManagerStandIn();
    ~FileManagerStandIn() override;

    bool registered() const { return registered_; }

    QList<QStringList> shown;
    bool fail = false;

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId);

private:
    QDBusConnection bus_;
    bool registered_ = false;
};

} // namespace quorv::test
