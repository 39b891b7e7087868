/*
 * Builds options for a quickly polling test model and owns that model along with the services it
 * is constructed from. The constructor connects a flag to the model's start-up signal, and
 * waitForStartup() reads that flag.
 */
#include "ModelFixture.h"

#include <QTest>

namespace quorv::test {

AppModelOptions modelOptions(const std::filesystem::path& storage, const QStringList& arguments,
                             const std::filesystem::path& modelFolder)
{
    AppModelOptions options;
    QStringList command{QStringLiteral("quorvane"), QStringLiteral("--storage"),
                        QString::fromStdString(storage.string())};
    command += arguments;
    options.arguments = LaunchArguments::parse(command, LaunchEnvironment::current());
    options.pollInterval = std::chrono::milliseconds(20);
    options.lookupDelay = std::chrono::milliseconds(20);
    options.engine.reportIntervalSeconds = 0.01;
    options.engine.idlePause = std::chrono::milliseconds(5);
    if (!modelFolder.empty())
        options.retrieval.modelFolder = modelFolder;
    return options;
}

ModelFixture::ModelFixture(AppModelOptions options)
{
    model_ = std::make_unique<AppModel>(std::move(options), events_, desktop_, thumbnails_);
    // The flag stays set, so a wait that begins after the signal has come returns true at once.
    QObject::connect(model_.get(), &AppModel::startupFinished, [this] { started_ = true; });
}

// model_ is declared last and so destroyed first, while the services passed to it still exist.
ModelFixture::~ModelFixture() = default;

bool ModelFixture::waitForStartup(int timeoutMs)
{
    return QTest::qWaitFor([this] { return started_; }, timeoutMs);
}

} // namespace quorv::test
