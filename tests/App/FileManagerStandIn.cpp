/*
 * Answers ShowItems calls on the session bus, storing the URIs even when it then replies with an
 * error.
 */
#include "FileManagerStandIn.h"

#include <QDBusError>

namespace quorv::test {

namespace {

const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");

} // namespace

FileManagerStandIn::FileManagerStandIn()
    : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("file-manager-stand-in")))
{
    // The object goes first, so a caller that sees the name finds it there. If that fails, the
    // name is not requested.
    registered_ = bus_.registerObject(kPath, this, QDBusConnection::ExportAllSlots) && bus_.registerService(kService);
}

FileManagerStandIn::~FileManagerStandIn()
{
    bus_.unregisterService(kService);
    bus_.unregisterObject(kPath);
}

void FileManagerStandIn::ShowItems(const QStringList& uris, const QString&)
{
    shown.append(uris);
    if (fail)
        sendErrorReply(QDBusError::Failed, QStringLiteral("cannot show"));
}

} // namespace quorv::test
