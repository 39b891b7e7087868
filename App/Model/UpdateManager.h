// The application's one owner of the update check, made by main beside the model and handed
// to QML as `updates`. It knows the running version and build and the release
// configuration of the resource folder, runs at most one check at a time on a task thread
// (a fresh UpdateService each time), and publishes what the update sheet shows. Nothing of
// a check is stored.
//
// Threads: created, read and written on the main thread only; the check itself blocks a
// task thread and its outcome is applied back on the main thread.
#pragma once

#include "App/Model/ModelTask.h"
#include "App/Model/Values/UpdateResult.h"
#include "QuorvCore/Updates/ReleaseConfiguration.h"
#include "QuorvCore/Updates/UpdateResult.h"
#include "QuorvCore/Updates/UpdateTransport.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace quorv {

class DesktopServices;

class UpdateManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application creates the one update manager.")
    // Assigning always notifies, also with the value it already has.
    Q_PROPERTY(bool showing READ showing WRITE setShowing NOTIFY showingChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
    // A quorv::qml::UpdateResult, or undefined.
    Q_PROPERTY(QVariant result READ qmlResult NOTIFY resultChanged)
    // The text of the last failed check, or undefined.
    Q_PROPERTY(QVariant error READ qmlError NOTIFY errorChanged)
    Q_PROPERTY(QString version READ qmlVersion CONSTANT)
    Q_PROPERTY(qint64 build READ build CONSTANT)
    Q_PROPERTY(QString publisher READ publisher CONSTANT)

public:
    struct Options {
        // Missing, unreadable or undecodable: the built-in configuration.
        std::filesystem::path configurationFile;
        // None: CurlUpdateTransport.
        UpdateTransport transport;
        // The running system version compared with a release's minimum; none: the running
        // glibc's.
        std::optional<std::string> systemVersion;
    };

    // The publisher, and no locations, when the resource folder has no usable configuration.
    static ReleaseConfiguration builtInConfiguration();
    // The configuration file of the resource folder, the default transport and system.
    static Options defaultOptions();

    // `desktop` opens download links; it outlives the manager.
    explicit UpdateManager(const DesktopServices& desktop, Options options = defaultOptions(), QObject* parent = nullptr);
    // Requests the stop of a running check and waits for its thread.
    ~UpdateManager() override;

    bool showing() const { return showing_; }
    void setShowing(bool value);
    bool checking() const { return checking_; }
    const std::optional<UpdateResult>& result() const { return result_; }
    QVariant qmlResult() const;
    const std::optional<QString>& error() const { return error_; }
    QVariant qmlError() const;
    const ReleaseConfiguration& configuration() const { return configuration_; }
    const std::string& version() const { return version_; }
    QString qmlVersion() const;
    std::int64_t build() const { return build_; }
    QString publisher() const;

    // Shows the sheet; unless a check runs, clears the last outcome and starts one.
    Q_INVOKABLE void check();
    // Stops a running check: it ends storing nothing.
    Q_INVOKABLE void shutdown();
    // Opens the available release's own download URL with the desktop; otherwise nothing.
    Q_INVOKABLE void openDownload();

signals:
    void showingChanged();
    void checkingChanged();
    void resultChanged();
    void errorChanged();

private:
    void setChecking(bool value);
    void setResult(std::optional<UpdateResult> value);
    void setError(std::optional<QString> value);
    void finishCheck(TaskOutcome<UpdateResult> outcome);

    const DesktopServices& desktop_;
    const ReleaseConfiguration configuration_;
    const UpdateTransport transport_;
    const std::string systemVersion_;
    const std::string version_;
    const std::int64_t build_;

    bool showing_ = false;
    bool checking_ = false;
    std::optional<UpdateResult> result_;
    std::optional<QString> error_;
    // Last: destroyed (stopped and joined) first.
    std::unique_ptr<ModelTask> checkTask_;
};

} // namespace quorv
