// Reading a video file's technical and embedded metadata, and turning it into evenly spaced
// JPEG stills with a contact sheet. Stateless: make one where it is needed; calls for
// different files may run at the same time. Files are only read, never changed.
#pragma once

#include "QuorvCore/Records/MediaMetadata.h"
#include "QuorvCore/Records/PreviewFrame.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quorv {

// A closed range of media time in seconds.
struct MediaTimeRange {
    double lower = 0;
    double upper = 0;
};

class MediaProcessor {
public:
    static constexpr int kMaximumStillDimension = 960;

    // Duration, display size, codec name, capture date and the expanded metadata rows with
    // frame rate, bit rate and audio channels, read from the movie header without decoding
    // a frame. Throws LibraryError unreadableVideo (not a movie, or no positive finite
    // duration) or noVideoTrack, std::filesystem::filesystem_error when the file's
    // attributes cannot be read, Cancelled when the stop was requested.
    MediaMetadata metadata(const std::filesystem::path& file, std::stop_token stop = {}) const;

    // `count` times centred in equal slices of the range (the whole clip when absent).
    // Throws LibraryError invalidRange unless the duration is positive and finite, the
    // count within 1...48 and the range inside the clip with its end after its start.
    static std::vector<double> sampleTimes(double duration, const std::optional<MediaTimeRange>& range, int count);

    // Writes a still "frame-%02d.jpg" (at most 960 × 960, upright) for each sample time into
    // `output` (created when missing), then "contact-sheet.jpg", and returns one
    // PreviewFrame per still, its path `relativeOutput` + "/" + the file name. `verify` is
    // called before and after each still, on the calling thread; its error stops the work.
    // The stills are decoded ahead on threads of the call's own (the runs of stills that
    // start from different keyframes at once), all stopped by `stop` and ended before the
    // call returns. On any error the stills written so far stay and no sheet is written.
    // Throws LibraryError (invalidRange before anything is touched, noVideoTrack,
    // unreadableVideo), the file system's errors, and Cancelled when the stop was requested.
    std::vector<PreviewFrame> previews(const std::filesystem::path& file, const std::string& assetID, double duration,
                                       const std::filesystem::path& output, const std::string& relativeOutput,
                                       const std::optional<MediaTimeRange>& range, int count,
                                       const std::function<void()>& verify, std::stop_token stop = {}) const;
};

} // namespace quorv
