// The stills at a list of increasing times, decoded ahead on several decoders at once. Times
// that decoding reaches from the same keyframe form a run; each run is decoded forward from
// its keyframe by one decoder with its own demuxer, just as a single decoder going through
// all the times would decode it, so every still is the frame a single decoder gives.
// Internal to Media.
#pragma once

#include "QuorvCore/Media/Internal/MediaAsset.h"
#include "QuorvCore/Media/Internal/StillDecoder.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace quorv::media {

class ParallelStillDecoder {
public:
    // Opens the file and its first decoder on the calling thread, throwing as MediaAsset and
    // StillDecoder do, then starts decoding: one decoder per run, at most one per hardware
    // thread, sharing the hardware threads between them. A stop on `stop` ends all of them.
    ParallelStillDecoder(const std::filesystem::path& file, std::vector<double> times, int maxDimension,
                         std::stop_token stop);
    // Stops the decoders and waits for them.
    ~ParallelStillDecoder();
    ParallelStillDecoder(const ParallelStillDecoder&) = delete;
    ParallelStillDecoder& operator=(const ParallelStillDecoder&) = delete;

    // The still at the time at `index`, once it is decoded. Throws what decoding it threw
    // (as StillDecoder::stillAt), Cancelled when the stop was requested. Call it once per
    // index in increasing order, and not again after it threw: a run's decoder ends at its
    // first error.
    DecodedStill take(std::size_t index);

private:
    struct Slot {
        std::optional<DecodedStill> still;
        std::exception_ptr error;
    };
    // One decoding thread's demuxer and decoder, opened when its first run needs them and
    // reused for its later runs.
    struct Decoder {
        std::unique_ptr<MediaAsset> asset;
        std::unique_ptr<StillDecoder> decoder;
    };
    struct RequestStop {
        std::stop_source source;
        void operator()() { source.request_stop(); }
    };

    void decodeRuns(Decoder& decoder);
    void deliver(std::size_t index, Slot slot);

    const std::filesystem::path file_;
    const std::vector<double> times_;
    const int maxDimension_;
    int threadsPerDecoder_ = 0;
    const std::stop_token stop_;
    // Watched by every decoder's demuxer: stopped by the caller's stop and by the destructor.
    std::stop_source decoding_;
    std::stop_callback<RequestStop> forwardStop_;
    // Positions in times_, each run in increasing order; decoding threads take runs in order.
    std::vector<std::vector<std::size_t>> runs_;
    std::atomic<std::size_t> nextRun_ = 0;
    std::vector<Decoder> decoders_;

    // Guards slots_.
    std::mutex mutex_;
    std::condition_variable_any delivered_;
    std::vector<Slot> slots_;

    std::vector<std::jthread> threads_;
};

} // namespace quorv::media
