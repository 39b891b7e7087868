// One running application per storage folder. A second start hands its link (or an empty
// line: "raise the window") to the instance already serving that folder and ends; the
// first one serves a local socket and passes every line it receives on.
//
// The socket is "quorvane-" + the first 16 hex digits of the SHA-256 of the absolute
// storage path, in $XDG_RUNTIME_DIR, else in a folder "quorvane-<uid>" of the temporary
// folder, used only when it is a directory of ours with mode 0700; else there is no single
// instance. The socket itself is 0600.
//
// Protocol: the client sends one UTF-8 line; the server answers "ok\n" and closes. A line
// longer than 8 KiB, or not complete within a second, is dropped without an answer.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <optional>
#include <sys/types.h>

namespace quorv {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    struct Options {
        int connectTimeoutMs = 500;
        int answerTimeoutMs = 2000;
        int readTimeoutMs = 1000;
        qsizetype lineLimitBytes = 8 * 1024;
    };

    enum class Role {
        serving,    // this process is the instance; `received` reports the lines
        forwarded,  // a running instance took the line: exit 0
        unanswered, // one accepted the connection but did not answer: exit 1
        unavailable // no socket could be made: run without a single instance
    };

    // The socket path for the storage folder in this process's environment, when usable.
    static std::optional<QString> socketPath(const QString& storageFolder);
    // The same with the environment given: `runtimeFolder` is $XDG_RUNTIME_DIR ("" when
    // unset); the fallback folder is created in `temporaryFolder` when missing.
    static std::optional<QString> socketPath(const QString& storageFolder, const QString& runtimeFolder,
                                             const QString& temporaryFolder, uid_t uid);

    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
    SingleInstance(QString socketPath, Options options, QObject* parent = nullptr);

    // Hands `line` to a running instance, or becomes the instance. Blocks for at most the
    // connect and answer time-outs.
    Role start(const QString& line);

    // The message for Role::unanswered.
    static QString unansweredMessage();

signals:
    // A line from another start, on this thread.
    void received(const QString& line);

private:
    enum class Handover { done, noAnswer, nobody };
    Handover handOver(const QString& line);
    void accept();

    const QString socketPath_;
    const Options options_;
    QLocalServer server_;
};

} // namespace quorv
