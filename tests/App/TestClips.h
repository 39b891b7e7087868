// Small video files made with the ffmpeg command for player tests, cached per test run.
#pragma once

#include <QString>
#include <QVideoFrame>

namespace quorv::test {

// A 4 s, 25 fps, 64 × 64 H.264 clip with one key frame and a silent AAC track, whose
// frame n has the luma 16 + 2n everywhere.
QString greyLevelClip();

// The frame number a frame of greyLevelClip() shows; -1 when it cannot be read.
int greyLevelFrameNumber(const QVideoFrame& frame);

} // namespace quorv::test
