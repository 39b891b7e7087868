/*
 * Makes the first start on a storage folder a server and later ones its clients. socketPath()
 * derives the same socket name for the same folder, and start() first tries handOver() as a
 * client, listening only when nobody answers the connection. On the serving side accept() reads
 * one line per connection, confirms it and emits received().
 */
#include "App/Platform/SingleInstance.h"

#include "QuorvCore/Support/SHA256.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>

#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace quorv {

namespace {

constexpr int kListenAttempts = 3;

// A directory (not a link) owned by `uid` that only its owner can enter.
bool privateFolder(const QString& path, uid_t uid)
{
    // lstat does not follow links, so a link to a directory fails the S_ISDIR test below.
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    // The mask 07777 includes the set-id and sticky bits, so mode 01700 is refused just like 0755.
    return S_ISDIR(status.st_mode) && status.st_uid == uid && (status.st_mode & 07777) == 0700;
}

} // namespace

std::optional<QString> SingleInstance::socketPath(const QString& storageFolder)
{
    return socketPath(storageFolder, qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath(), ::getuid());
}

std::optional<QString> SingleInstance::socketPath(const QString& storageFolder, const QString& runtimeFolder,
                                                  const QString& temporaryFolder, uid_t uid)
{
    // Normalised so that spellings of one folder share a socket: "/a/b/../c" and "/a/c" hash
    // alike. Symbolic links are not resolved.
    const QString absoluteStorage = QDir::cleanPath(QDir(storageFolder).absolutePath());
    const QString name =
        QStringLiteral("quorvane-") + QString::fromStdString(sha256Hex(absoluteStorage.toStdString()).substr(0, 16));

    if (!runtimeFolder.isEmpty() && QDir::isAbsolutePath(runtimeFolder) && QFileInfo(runtimeFolder).isDir())
        return QDir(runtimeFolder).filePath(name);

    const QString folder = QDir(temporaryFolder).filePath(QStringLiteral("quorvane-%1").arg(uid));
    // An existing entry is no error here, since an earlier start may have made the folder; the
    // next check decides whether it can be used.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    if (!privateFolder(folder, uid))
        return std::nullopt;
    return QDir(folder).filePath(name);
}

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : SingleInstance(std::move(socketPath), Options{}, parent)
{
}

SingleInstance::SingleInstance(QString socketPath, Options options, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)), options_(options)
{
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

QString SingleInstance::unansweredMessage()
{
    return QStringLiteral("Quorvane is already running on this storage folder but did not answer.");
}

// Connects before listening, because removing the socket file first would cut off a running
// instance. Each round ends in a role unless another start took the address between removal and
// listen; then the next round connects to that one, for three rounds at most.
SingleInstance::Role SingleInstance::start(const QString& line)
{
    for (int attempt = 0; attempt < kListenAttempts; ++attempt) {
        switch (handOver(line)) {
        case Handover::done:
            return Role::forwarded;
        case Handover::noAnswer:
            return Role::unanswered;
        case Handover::nobody:
            break;
        }
        // Nobody listens: whatever socket file is left belongs to an instance that ended.
        QLocalServer::removeServer(socketPath_);
        if (server_.listen(socketPath_)) {
            // Qt makes a user-only socket 0700; reading and writing is all it needs.
            ::chmod(QFile::encodeName(socketPath_).constData(), 0600);
            return Role::serving;
        }
        // Only an address in use is worth another round; other errors would not be cured by
        // connecting again.
        if (server_.serverError() != QAbstractSocket::AddressInUseError)
            return Role::unavailable;
        // Another start won the race: hand the line to it.
    }
    return Role::unavailable;
}

SingleInstance::Handover SingleInstance::handOver(const QString& line)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    // Any failed connection counts as nobody, including one that timed out.
    if (!socket.waitForConnected(options_.connectTimeoutMs))
        return Handover::nobody;
    QByteArray message = line.toUtf8();
    // The newline ends the message, so one inside the line would cut it short: "a", newline, "b"
    // is sent as "a b" and a single closing newline.
    message.replace('\n', ' ');
    socket.write(message + '\n');
    socket.flush();

    QByteArray answer;
    // One deadline covers the whole answer, however many pieces it comes in: with 1500 of 2000 ms
    // used, the next wait lasts at most 500.
    QDeadlineTimer deadline(options_.answerTimeoutMs);
    while (!answer.contains('\n') && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
        answer += socket.readAll();
    }
    // A closed connection, a time-out and a different reply all count as no answer.
    return answer.startsWith("ok\n") ? Handover::done : Handover::noAnswer;
}

void SingleInstance::accept()
{
    // One newConnection signal may stand for several waiting clients, so the queue is emptied.
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        // Each connection has its own buffer, kept alive by the lambda that captures it, because a
        // line may arrive in pieces.
        auto buffer = std::make_shared<QByteArray>();
        // A child of the socket, so it is deleted with it and cannot fire for a dead connection.
        auto* timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer, timer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf('\n');
            // The limit excludes the newline. At 8192, a line of 8192 bytes passes and one of 8193
            // is dropped; an unfinished line is dropped as soon as more than 8192 bytes are held.
            if (end < 0 ? buffer->size() > options_.lineLimitBytes : end > options_.lineLimitBytes) {
                timer->stop();
                socket->abort();
                return;
            }
            if (end < 0)
                return;
            timer->stop();
            // One line per connection: bytes that arrive after it no longer reach this handler.
            disconnect(socket, &QLocalSocket::readyRead, nullptr, nullptr);
            const QString line = QString::fromUtf8(buffer->left(end));
            socket->write("ok\n");
            socket->flush();
            socket->disconnectFromServer();
            // Emitted after the answer was written, so slow receivers do not use up the client's
            // waiting time.
            emit received(line);
        });
        // Started once per connection and not restarted by new data, so a client sending byte by
        // byte cannot extend its time.
        timer->start(options_.readTimeoutMs);
    }
}

} // namespace quorv
