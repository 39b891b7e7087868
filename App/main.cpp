// The quorvane executable: reads the command line, hands a link to the instance already
// serving the storage folder (or becomes that instance), creates the model (or reports why
// it cannot) and the update manager beside it, shows the window once the first snapshot is
// applied, follows links, and quits on request or on SIGTERM / SIGINT after the model's
// shutdown work and the stop of a running update check.
#include "App/Model/AppModel.h"
#include "App/Model/LaunchArguments.h"
#include "App/Model/StartupError.h"
#include "App/Model/ThumbnailLoader.h"
#include "App/Model/UpdateManager.h"
#include "App/Model/WindowEngine.h"
#include "App/Platform/DesktopServices.h"
#include "App/Platform/LinkRouter.h"
#include "App/Platform/LinuxSystemEvents.h"
#include "App/Platform/SingleInstance.h"
#include "App/Platform/SystemEvents.h"
#include "App/Platform/TerminationSignals.h"
#include "QuorvCore/Support/ResourceFolder.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <memory>
#include <optional>

Q_IMPORT_QML_PLUGIN(QuorvanePlugin)

namespace {

const QUrl kMainWindow(QStringLiteral("qrc:/Quorvane/Main.qml"));
const QUrl kStartupErrorWindow(QStringLiteral("qrc:/Quorvane/StartupError.qml"));

// Platforms without a screen a person looks at.
bool isInteractive()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QStringLiteral("offscreen") && platform != QStringLiteral("minimal");
}

void prepareEngine(QQmlApplicationEngine& engine)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
}

// Written to standard error; also shown in a small window where someone can see it.
void reportStartupError(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    if (!isInteractive())
        return;
    QQmlApplicationEngine engine;
    prepareEngine(engine);
    engine.setInitialProperties({{QStringLiteral("text"), text}});
    engine.load(kStartupErrorWindow);
    if (!engine.rootObjects().isEmpty())
        QGuiApplication::exec();
}

// Makes this process the one instance of its storage folder, or hands the link to the
// instance that is: then the process ends with the returned status.
std::optional<int> becomeInstance(std::unique_ptr<quorv::SingleInstance>& instance,
                                  const quorv::LaunchArguments& arguments)
{
    const std::optional<QString> socket =
        quorv::SingleInstance::socketPath(QString::fromStdString(arguments.storageFolder.string()));
    if (!socket)
        return std::nullopt;
    instance = std::make_unique<quorv::SingleInstance>(*socket);
    switch (instance->start(arguments.link.value_or(QString()))) {
    case quorv::SingleInstance::Role::serving:
        return std::nullopt;
    case quorv::SingleInstance::Role::forwarded:
        return 0;
    case quorv::SingleInstance::Role::unanswered:
        std::fprintf(stderr, "%s\n", qPrintable(quorv::SingleInstance::unansweredMessage()));
        return 1;
    case quorv::SingleInstance::Role::unavailable:
        instance.reset();
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvane"));

    quorv::AppModelOptions options;
    options.arguments = quorv::LaunchArguments::parse(QGuiApplication::arguments(), quorv::LaunchEnvironment::current());
    std::unique_ptr<quorv::SingleInstance> instance;
    if (const std::optional<int> status = becomeInstance(instance, options.arguments))
        return *status;
    const std::optional<QString> link = options.arguments.link;

    quorv::SystemEvents events;
    const quorv::LinuxSystemEvents systemEvents(events, QDBusConnection::sessionBus(), QDBusConnection::systemBus());
    quorv::DesktopServices desktop(QDBusConnection::sessionBus());
    quorv::ThumbnailLoader thumbnails;
    std::unique_ptr<quorv::AppModel> model;
    try {
        model = std::make_unique<quorv::AppModel>(std::move(options), events, desktop, thumbnails);
    } catch (const quorv::StartupError& error) {
        reportStartupError(QString::fromUtf8(error.what()));
        return 1;
    }

    quorv::UpdateManager updates(desktop);

    quorv::TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &quorv::TerminationSignals::received, &application, &QCoreApplication::quit);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, model.get(), [&model, &updates] {
        model->prepareToQuit();
        updates.shutdown();
    });
    {
        // Destroyed before the model and the update manager: no view outlives what it shows.
        QQmlApplicationEngine engine;
        quorv::prepareWindowEngine(engine, thumbnails, quorv::resourceFolder());
        engine.setInitialProperties({{QStringLiteral("model"), QVariant::fromValue(model.get())},
                                     {QStringLiteral("updates"), QVariant::fromValue(&updates)}});
        quorv::LinkRouter links(*model);
        if (link)
            links.deliver(*link);
        if (instance)
            QObject::connect(instance.get(), &quorv::SingleInstance::received, &links, &quorv::LinkRouter::deliver);
        QObject::connect(model.get(), &quorv::AppModel::libraryLoaded, &engine, [&] {
            engine.load(kMainWindow);
            if (engine.rootObjects().isEmpty()) {
                QCoreApplication::exit(1);
                return;
            }
            QPointer<QQuickWindow> window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
            links.windowShown([window] {
                if (!window)
                    return;
                window->show();
                window->raise();
                window->requestActivate();
            });
        });
        if (QGuiApplication::exec() != 0)
            return 1;
    }
    return 0;
}
