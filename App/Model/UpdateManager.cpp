/*
 * Runs the update check and opens the download it finds. check() clears the previous outcome and
 * starts a task; finishCheck() turns what comes back into a result, an error or nothing, then
 * lowers `checking`. The private setters emit on a real change only, which keeps bindings from
 * running needlessly.
 */
#include "App/Model/UpdateManager.h"

#include "App/Model/Values/QmlConversions.h"
#include "App/Platform/DesktopServices.h"
#include "QuorvCore/Support/Cancelled.h"
#include "QuorvCore/Support/ResourceFolder.h"
#include "QuorvCore/Updates/CurlUpdateTransport.h"
#include "QuorvCore/Updates/UpdateService.h"
#include "QuorvCore/Updates/VersionInfo.h"

#include <QUrl>

namespace quorv {

namespace {

// A std::exception from loading ends here, so an unusable file does not make the manager's
// constructor throw.
ReleaseConfiguration loadConfiguration(const std::filesystem::path& file)
{
    try {
        return ReleaseConfiguration::load(file);
    } catch (const std::exception&) {
        return UpdateManager::builtInConfiguration();
    }
}

} // namespace

ReleaseConfiguration UpdateManager::builtInConfiguration()
{
    return ReleaseConfiguration{"Tarsewick Solutions LLC", std::nullopt, std::nullopt, std::nullopt};
}

UpdateManager::Options UpdateManager::defaultOptions()
{
    return Options{resourceFolder() / "ReleaseConfiguration.json", {}, std::nullopt};
}

UpdateManager::UpdateManager(const DesktopServices& desktop, Options options, QObject* parent)
    : QObject(parent),
      desktop_(desktop),
      configuration_(loadConfiguration(options.configurationFile)),
      transport_(options.transport ? std::move(options.transport) : UpdateTransport(CurlUpdateTransport())),
      systemVersion_(options.systemVersion.value_or(runningSystemVersion())),
      version_(applicationVersion()),
      build_(applicationBuild())
{
}

UpdateManager::~UpdateManager() = default;

void UpdateManager::setShowing(bool value)
{
    showing_ = value;
    emit showingChanged();
}

void UpdateManager::setChecking(bool value)
{
    if (checking_ == value)
        return;
    checking_ = value;
    emit checkingChanged();
}

void UpdateManager::setResult(std::optional<UpdateResult> value)
{
    // Since check() first sets none, a repeated check with an equal outcome still notifies twice:
    // once for the clearing, once for the new result.
    if (result_ == value)
        return;
    result_ = std::move(value);
    emit resultChanged();
}

void UpdateManager::setError(std::optional<QString> value)
{
    if (error_ == value)
        return;
    error_ = std::move(value);
    emit errorChanged();
}

QVariant UpdateManager::qmlResult() const
{
    return result_ ? QVariant::fromValue(qml::UpdateResult(*result_)) : QVariant();
}

QVariant UpdateManager::qmlError() const
{
    return qml::optionalText(error_);
}

QString UpdateManager::qmlVersion() const
{
    return qml::text(version_);
}

QString UpdateManager::publisher() const
{
    return qml::text(configuration_.publisher);
}

void UpdateManager::check()
{
    // Comes before the early return, so asking again during a check brings the sheet back without
    // starting a second one.
    setShowing(true);
    if (checking_)
        return;
    setChecking(true);
    setError(std::nullopt);
    setResult(std::nullopt);
    // The work captures copies, so the task thread reads no member of the manager while the main
    // thread uses them.
    checkTask_ = ModelTask::start(
        this,
        [service = UpdateService(configuration_, transport_), version = version_, build = build_,
         system = systemVersion_](std::stop_token stop) { return service.check(version, build, system, stop); },
        [this](TaskOutcome<UpdateResult> outcome) { finishCheck(std::move(outcome)); });
}

void UpdateManager::finishCheck(TaskOutcome<UpdateResult> outcome)
{
    try {
        // The value is read inside the try because a stopped or failed check surfaces here as an
        // exception.
        setResult(std::move(outcome.value()));
    } catch (const Cancelled&) {
        // A stopped check leaves no trace.
    } catch (const std::exception& failure) {
        setError(QString::fromUtf8(failure.what()));
    }
    // Lowered after the result or error is set, so a handler of `checkingChanged` already finds
    // the outcome.
    setChecking(false);
    checkTask_.reset();
}

void UpdateManager::shutdown()
{
    // Null before the first check and after a finished one, as finishCheck() drops the task.
    if (checkTask_)
        checkTask_->cancel();
}

void UpdateManager::openDownload()
{
    // A result may exist without a release to fetch, so both the kind and the manifest are tested
    // before the URL is read.
    if (!result_ || result_->kind != UpdateResult::Kind::available || !result_->manifest)
        return;
    // Strict mode turns a malformed address into an invalid QUrl, where the default mode would try
    // to repair it.
    desktop_.openURL(QUrl(qml::text(result_->manifest->downloadURL), QUrl::StrictMode));
}

} // namespace quorv
