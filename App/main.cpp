// The quorvane executable: reads the command line, creates the model (or reports why it
// cannot), shows the window once the first snapshot is applied, and quits on request or on
// SIGTERM / SIGINT after the model's shutdown work.
#include "App/Model/AppModel.h"
#include "App/Model/LaunchArguments.h"
#include "App/Model/StartupError.h"
#include "App/Platform/DesktopServices.h"
#include "App/Platform/LinuxSystemEvents.h"
#include "App/Platform/SystemEvents.h"
#include "App/Platform/TerminationSignals.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <memory>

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

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvane"));

    quorv::AppModelOptions options;
    options.arguments = quorv::LaunchArguments::parse(QGuiApplication::arguments(), quorv::LaunchEnvironment::current());
    quorv::SystemEvents events;
    const quorv::LinuxSystemEvents systemEvents(events, QDBusConnection::sessionBus(), QDBusConnection::systemBus());
    quorv::DesktopServices desktop(QDBusConnection::sessionBus());
    std::unique_ptr<quorv::AppModel> model;
    try {
        model = std::make_unique<quorv::AppModel>(std::move(options), events, desktop);
    } catch (const quorv::StartupError& error) {
        reportStartupError(QString::fromUtf8(error.what()));
        return 1;
    }

    quorv::TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &quorv::TerminationSignals::received, &application, &QCoreApplication::quit);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, model.get(), &quorv::AppModel::prepareToQuit);
    {
        // Destroyed before the model: no view outlives what it shows.
        QQmlApplicationEngine engine;
        prepareEngine(engine);
        engine.setInitialProperties({{QStringLiteral("model"), QVariant::fromValue(model.get())}});
        QObject::connect(model.get(), &quorv::AppModel::libraryLoaded, &engine, [&engine] {
            engine.load(kMainWindow);
            if (engine.rootObjects().isEmpty())
                QCoreApplication::exit(1);
        });
        if (QGuiApplication::exec() != 0)
            return 1;
    }
    return 0;
}
