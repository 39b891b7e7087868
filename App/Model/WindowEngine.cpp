/*
 * Prepares a QML engine before the window's views load. The style is set first, then the import
 * path and image providers are registered, and last a small inline component reads the Palette
 * singleton through that import path. Its colours become the application-wide palette, so the
 * Fusion controls match the QML views.
 */
#include "App/Model/WindowEngine.h"

#include "App/Model/SymbolImageProvider.h"
#include "App/Model/ThumbnailImageProvider.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>

#include <memory>

namespace quorv {

namespace {

// Looks the colour up by property name at run time; a name the object lacks gives an invalid
// QColor, not a compile error.
QColor colour(const QObject& palette, const char* name)
{
    return palette.property(name).value<QColor>();
}

// The application palette for Fusion's controls, from the Palette singleton's colours.
QPalette darkPalette(const QObject& named)
{
    const QColor background = colour(named, "background");
    const QColor surface = colour(named, "surface");
    const QColor raised = colour(named, "raised");
    const QColor text = colour(named, "text");
    const QColor muted = colour(named, "muted");
    const QColor line = colour(named, "line");
    // This constructor takes the button colour first and the window colour second, and derives the
    // remaining roles from them; the calls below replace the derived roles with named colours.
    QPalette palette(surface, background);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, surface);
    palette.setColor(QPalette::AlternateBase, raised);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, surface);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, text);
    palette.setColor(QPalette::Light, raised);
    palette.setColor(QPalette::Midlight, raised);
    palette.setColor(QPalette::Mid, line);
    // A factor of 130 divides the colour's brightness by 1.3, which gives an edge darker than the
    // background.
    palette.setColor(QPalette::Dark, background.darker(130));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::ToolTipBase, raised);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Highlight, colour(named, "accent"));
    palette.setColor(QPalette::HighlightedText, colour(named, "primaryInk"));
    palette.setColor(QPalette::PlaceholderText, muted);
    palette.setColor(QPalette::Link, colour(named, "accent"));
    // Must follow the calls above: setColor without a group writes all groups, so it would
    // overwrite these muted colours for disabled controls.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, muted);
    return palette;
}

} // namespace

SymbolImageProvider& prepareWindowEngine(QQmlEngine& engine, ThumbnailLoader& thumbnails,
                                         const std::filesystem::path& resourceFolder)
{
    // Once per process, before any view imports the controls.
    if (QQuickStyle::name() != QStringLiteral("Fusion"))
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
    // Needed before the reader component below, whose import of Quorvane is resolved through this
    // path.
    engine.addImportPath(QStringLiteral("qrc:/"));
    // The engine takes ownership of both providers, so they are not deleted here; the returned
    // reference to the symbol provider is valid only as long as the engine lives.
    engine.addImageProvider(QStringLiteral("thumbnail"), new ThumbnailImageProvider(thumbnails));
    auto* symbols = new SymbolImageProvider(symbolFolders(resourceFolder));
    engine.addImageProvider(QStringLiteral("symbol"), symbols);
    QQmlComponent reader(&engine);
    // A C++ caller has no direct handle on the QML singleton here, so a throwaway object exposes
    // it as the property "named". The URL only gives the inline text a base address and a name for
    // error messages.
    reader.setData("import QtQml\nimport Quorvane as Quorvane\n"
                   "QtObject { readonly property QtObject named: Quorvane.Palette }",
                   QUrl(QStringLiteral("qrc:/Quorvane/PaletteReader.qml")));
    // create() leaves ownership with the caller; the holder goes away on return, after the colours
    // have been copied.
    const std::unique_ptr<QObject> holder(reader.create());
    // A failed creation and an empty property both end in the warning: the application palette
    // stays as it was, and the engine is still usable.
    if (const auto* named = holder ? holder->property("named").value<QObject*>() : nullptr)
        QGuiApplication::setPalette(darkPalette(*named));
    else
        qWarning("The window's palette cannot be read: %s", qPrintable(reader.errorString()));
    return *symbols;
}

} // namespace quorv
