// Still files for thumbnail tests: JPEGs of one colour or with a marked corner, and the
// same with an EXIF orientation block inserted.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

namespace quorv::test {

// Writes a JPEG of the size, filled with `colour`, its top-left quarter white (so a
// rotation shows). Returns false when it could not be written.
bool writeStill(const QString& path, QSize size, QColor colour);

// The JPEG bytes with an APP1 "Exif" block carrying the orientation tag inserted after
// the JFIF header.
QByteArray withOrientation(const QByteArray& jpeg, int orientation);

// True when every channel of the two colours is within `tolerance` (JPEG is lossy).
bool near(QColor actual, QColor expected, int tolerance = 24);

} // namespace quorv::test
