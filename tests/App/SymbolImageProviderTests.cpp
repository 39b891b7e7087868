// Symbols drawn from the icon and logo folders: size, tint, untinted drawing, the logo,
// missing names.
#include "App/Model/SymbolImageProvider.h"

#include <QtTest>

using namespace quorv;

namespace {

// The distinct opaque-enough colours of the image, and how many pixels are drawn.
std::pair<QSet<QRgb>, int> drawn(const QImage& image)
{
    // Only alpha 255 counts, so blended edge pixels add neither a colour nor to the count. The
    // mask drops the alpha byte: 0xffa6a4a2 is stored as 0xa6a4a2.
    QSet<QRgb> colours;
    int count = 0;
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            if (qAlpha(pixels.pixel(x, y)) == 255) {
                colours.insert(pixels.pixel(x, y) & 0xffffff);
                ++count;
            }
    return {colours, count};
}

} // namespace

class SymbolImageProviderTests : public QObject {
    Q_OBJECT

private slots:
    void tintedAtTheRequestedSize()
    {
        SymbolImageProvider symbols(symbolFolders(QUORV_RESOURCES_DIR));
        // A bare hex colour and one with an encoded # have to give the same tint.
        for (const QString& id : {QString("film?color=a6a4a2"), QString("film?color=%23a6a4a2")}) {
            QSize size;
            const QImage image = symbols.requestImage(id, &size, QSize(30, 30));
            QCOMPARE(image.size(), QSize(30, 30));
            QCOMPARE(size, QSize(30, 30));
            const auto [colours, count] = drawn(image);
            QVERIFY(count > 20);
            QCOMPARE(colours, QSet<QRgb>{0xa6a4a2});
        }
        // A height of 0 leaves it to follow from the width, here 48 for a square symbol.
        const QImage untinted = symbols.requestImage("film", nullptr, QSize(48, 0));
        QCOMPARE(untinted.size(), QSize(48, 48));
        QCOMPARE(drawn(untinted).first, QSet<QRgb>{0x000000});
        QVERIFY(symbols.missing().isEmpty());
    }

    void theLogoKeepsItsColoursAndProportions()
    {
        SymbolImageProvider symbols(symbolFolders(QUORV_RESOURCES_DIR));
        const QImage logo = symbols.requestImage("quorvane", nullptr, QSize(128, 0));
        // Only the width is given; 112 follows from the logo's 8:7 proportions, so a provider that
        // forced a square would fail.
        QCOMPARE(logo.size(), QSize(128, 112));
        // Tests for two of the logo's colours rather than an exact set, so further colours do no
        // harm.
        QVERIFY(drawn(logo).first.contains(0x82e8b1));
        QVERIFY(drawn(logo).first.contains(0x143b2b));
        QVERIFY(symbols.missing().isEmpty());
    }

    void missingSymbolsAreTransparentAndRecorded()
    {
        SymbolImageProvider symbols(symbolFolders(QUORV_RESOURCES_DIR));
        // An unknown name, a path that climbs out of its folder, although film itself exists, and
        // an empty name are to be treated alike.
        for (const QString& id : {QString("no-such-symbol?color=ffffff"), QString("../icons/film"), QString("")}) {
            const QImage image = symbols.requestImage(id, nullptr, QSize(20, 20));
            QCOMPARE(image.size(), QSize(20, 20));
            QCOMPARE(drawn(image).second, 0);
        }
        // The list keeps the order of the requests and holds names without their query, so
        // "?color=ffffff" is gone from the first.
        QCOMPARE(symbols.missing(), (QStringList{"no-such-symbol", "../icons/film", ""}));
    }
};

QTEST_MAIN(SymbolImageProviderTests)
#include "SymbolImageProviderTests.moc"
