#include "StillFiles.h"

#include <QPainter>

#include <cstdlib>

namespace quorv::test {

bool writeStill(const QString& path, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width() / 2, size.height() / 2, Qt::white);
    painter.end();
    return image.save(path, "JPEG", 95);
}

QByteArray withOrientation(const QByteArray& jpeg, int orientation)
{
    // Big-endian TIFF with one IFD entry: tag 0x0112 (orientation), SHORT, count 1.
    QByteArray tiff = QByteArray::fromHex("4d4d002a00000008" // header, IFD at 8
                                          "0001"             // one entry
                                          "011200030000000100"); // tag, type, count, value (high byte)
    tiff.append(static_cast<char>(orientation));
    tiff.append(QByteArray::fromHex("0000" "00000000")); // value padding, no next IFD
    const QByteArray payload = QByteArray("Exif", 4) + QByteArray(2, '\0') + tiff;
    const int length = static_cast<int>(payload.size()) + 2;
    QByteArray segment = QByteArray::fromHex("ffe1");
    segment.append(static_cast<char>(length >> 8));
    segment.append(static_cast<char>(length & 0xff));
    segment += payload;

    // After SOI, and after the JFIF APP0 segment when there is one.
    qsizetype at = 2;
    if (jpeg.size() > 6 && static_cast<unsigned char>(jpeg[2]) == 0xff && static_cast<unsigned char>(jpeg[3]) == 0xe0)
        at = 4 + ((static_cast<unsigned char>(jpeg[4]) << 8) | static_cast<unsigned char>(jpeg[5]));
    QByteArray result = jpeg;
    result.insert(at, segment);
    return result;
}

bool near(QColor actual, QColor expected, int tolerance)
{
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

} // namespace quorv::test
