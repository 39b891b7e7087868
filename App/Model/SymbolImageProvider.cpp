/*
 * Renders a named SVG into an image of the requested size and optionally recolours it.
 * requestImage() splits the id into name and query, tries the folders in order, settles the size,
 * then draws and tints. A failed lookup still returns a transparent image of the settled size, and
 * only the list of missing names is shared between threads.
 */
#include "App/Model/SymbolImageProvider.h"

#include <QColor>
#include <QPainter>
#include <QSvgRenderer>
#include <QUrlQuery>

#include <algorithm>
#include <optional>

namespace quorv {

namespace {

constexpr int kFallbackEdge = 16;

// Gives no colour when the parameter is absent or cannot be parsed, and the drawing then keeps its
// own colours.
std::optional<QColor> tint(const QString& query)
{
    QString text = QUrlQuery(query).queryItemValue(QStringLiteral("color"), QUrl::FullyDecoded);
    if (text.isEmpty())
        return std::nullopt;
    if (!text.startsWith(QLatin1Char('#')))
        text.prepend(QLatin1Char('#'));
    const QColor colour = QColor::fromString(text);
    return colour.isValid() ? std::optional(colour) : std::nullopt;
}

} // namespace

SymbolImageProvider::SymbolImageProvider(std::vector<std::filesystem::path> folders)
    : QQuickImageProvider(QQuickImageProvider::Image), folders_(std::move(folders))
{
}

QImage SymbolImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    // Without a question mark this is -1, and left(-1) returns the whole id as the name.
    const qsizetype mark = id.indexOf(QLatin1Char('?'));
    const QString name = id.left(mark);
    const QString query = mark < 0 ? QString() : id.mid(mark + 1);

    QSvgRenderer renderer;
    // Only a plain file name is looked up; an empty name, one with a slash or one with a leading
    // dot ends up as missing.
    const bool safeName = !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.startsWith(QLatin1Char('.'));
    bool loaded = false;
    for (auto folder = folders_.begin(); safeName && !loaded && folder != folders_.end(); ++folder) {
        const std::filesystem::path file = *folder / (name.toStdString() + ".svg");
        std::error_code error;
        // A file that exists but does not load lets the search go on to the next folder.
        loaded = std::filesystem::is_regular_file(file, error) && renderer.load(QString::fromStdString(file.string()));
    }

    const QSize natural = loaded && !renderer.defaultSize().isEmpty() ? renderer.defaultSize()
                                                                      : QSize(kFallbackEdge, kFallbackEdge);
    QSize edge = requestedSize;
    // A drawing of 24 by 16 asked for at width 48 gets the height 16 * 48 / 24 = 32. The lower
    // bound of 1 keeps a very flat drawing from rounding down to an empty image.
    if (edge.width() <= 0 && edge.height() <= 0)
        edge = natural;
    else if (edge.height() <= 0) // one edge given: keep the drawing's proportions
        edge.setHeight(std::max(1, natural.height() * edge.width() / natural.width()));
    else if (edge.width() <= 0)
        edge.setWidth(std::max(1, natural.width() * edge.height() / natural.height()));
    QImage image(edge, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (size)
        *size = edge;
    if (!loaded) {
        // Each name is recorded once, however often it is asked for.
        std::lock_guard lock(mutex_);
        if (!missing_.contains(name))
            missing_.append(name);
        return image;
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    renderer.render(&painter);
    if (const std::optional<QColor> colour = tint(query)) {
        // SourceIn keeps the alpha of what is already drawn and replaces its colour, so this must
        // follow the rendering.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), *colour);
    }
    return image;
}

std::vector<std::filesystem::path> symbolFolders(const std::filesystem::path& resourceFolder)
{
    return {resourceFolder / "icons", resourceFolder / "logo"};
}

QStringList SymbolImageProvider::missing() const
{
    std::lock_guard lock(mutex_);
    return missing_;
}

} // namespace quorv
