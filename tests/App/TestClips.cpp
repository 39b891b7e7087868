/*
 * Makes a test video whose brightness encodes the frame number, and reads that number back from a
 * decoded frame. The clip is made by ffmpeg on first need and kept in the build folder for later
 * calls. Writer and reader share the rule luma = 16 + 2n, so neither can change alone.
 */
#include "TestClips.h"

#include <QCoreApplication>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <cmath>

namespace quorv::test {

QString greyLevelClip()
{
    const QString folder = QStringLiteral(QUORV_BUILD_DIR "/test-media-cache");
    const QString path = folder + QStringLiteral("/grey-level-25fps.mp4");
    if (QFileInfo::exists(path))
        return path;
    QDir().mkpath(folder);
    // Per process: the player test programs run at once and may both make it.
    const QString partial = path + QStringLiteral(".partial-%1.mp4").arg(QCoreApplication::applicationPid());
    // 4 s at 25 fps gives frames 0 to 99, so luma ends at 16 + 2 × 99 = 214, inside the limited
    // range. A quantiser of 0 keeps the levels exact.
    const int status = QProcess::execute(
        QStringLiteral("ffmpeg"),
        {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
         "color=c=black:s=64x64:r=25:d=4,format=yuv420p,geq=lum='16+2*N':cb=128:cr=128", "-f", "lavfi", "-i",
         "anullsrc=r=48000:cl=mono", "-t", "4", "-c:v", "libx264", "-qp", "0", "-g", "250", "-bf", "0", "-c:a", "aac",
         "-shortest", partial});
    if (status != 0)
        return {};
    // QFile::rename does not overwrite, so the program that finishes second drops its copy and
    // uses the first one's.
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        return QFileInfo::exists(path) ? path : QString();
    }
    return path;
}

int greyLevelFrameNumber(const QVideoFrame& source)
{
    // Mapping needs a non-const frame; the copy shares the same data.
    QVideoFrame frame = source;
    if (!frame.isValid())
        return -1;
    double luma = -1;
    const QVideoFrameFormat::PixelFormat format = frame.pixelFormat();
    const bool planarLuma = format == QVideoFrameFormat::Format_YUV420P || format == QVideoFrameFormat::Format_YV12 ||
                            format == QVideoFrameFormat::Format_NV12 || format == QVideoFrameFormat::Format_NV21 ||
                            format == QVideoFrameFormat::Format_YUV422P;
    if (planarLuma && frame.map(QVideoFrame::ReadOnly)) {
        // Rows can be padded, so the offset uses the bytes per line and not the width.
        luma = frame.bits(0)[frame.bytesPerLine(0) * (frame.height() / 2) + frame.width() / 2];
        frame.unmap();
    } else {
        const QImage image = frame.toImage();
        if (image.isNull())
            return -1;
        // Full-range grey back to limited-range luma.
        luma = qGray(image.pixel(image.width() / 2, image.height() / 2)) * 219.0 / 255.0 + 16.0;
    }
    // Neighbouring frames are 2 levels apart, so rounding absorbs small conversion errors: 115.6
    // gives 49.8, frame 50.
    return static_cast<int>(std::lround((luma - 16.0) / 2.0));
}

} // namespace quorv::test
