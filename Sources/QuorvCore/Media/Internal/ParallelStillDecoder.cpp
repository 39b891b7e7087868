/*
 * Decodes stills ahead of the caller on several threads. The constructor groups the times into
 * runs by keyframe and starts the threads; each claims runs through an atomic counter and puts
 * every result or exception into the slot of its time, where take waits for it. The mutex guards
 * only the slots, since runs and times no longer change once threads exist. The caller's stop and
 * the destructor both act through decoding_, whose token every demuxer watches.
 */
#include "QuorvCore/Media/Internal/ParallelStillDecoder.h"

#include "QuorvCore/Support/Cancelled.h"

#include <algorithm>
#include <utility>

namespace quorv::media {

namespace {

// Runs of consecutive times that share the keyframe decoding starts from.
std::vector<std::vector<std::size_t>> runsOf(const MediaAsset& asset, const std::vector<double>& times)
{
    std::vector<std::vector<std::size_t>> runs;
    int runKeyframe = 0;
    for (std::size_t i = 0; i < times.size(); ++i) {
        const int keyframe = StillDecoder::keyframeBefore(asset, times[i]);
        // Keyframes 0, 0, 250, 250 give the runs {0, 1} and {2, 3}. The empty test opens the first
        // run whatever its keyframe, so the initial 0 is never compared.
        if (runs.empty() || keyframe != runKeyframe)
            runs.emplace_back();
        runs.back().push_back(i);
        runKeyframe = keyframe;
    }
    return runs;
}

} // namespace

ParallelStillDecoder::ParallelStillDecoder(const std::filesystem::path& file, std::vector<double> times,
                                           int maxDimension, std::stop_token stop)
    : file_(file), times_(std::move(times)), maxDimension_(maxDimension), stop_(std::move(stop)),
      forwardStop_(stop_, RequestStop{decoding_}), slots_(times_.size())
{
    // If the caller's stop was requested already, forwardStop_ has passed it on during
    // initialisation, so this open sees it.
    auto asset = std::make_unique<MediaAsset>(file_, decoding_.get_token());
    runs_ = runsOf(*asset, times_);
    const auto hardwareThreads = static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
    // An empty list of times still yields one decoder, whose thread finds no run and returns. With
    // 8 hardware threads and 3 runs, 3 decoders get (8 + 2) / 3 = 3 threads each.
    const int decoderCount = std::clamp(static_cast<int>(runs_.size()), 1, hardwareThreads);
    // A lone decoder keeps FFmpeg's own choice of threads; several share the machine, rounded
    // up so that no core idles while the longer runs finish.
    threadsPerDecoder_ = decoderCount == 1 ? 0 : (hardwareThreads + decoderCount - 1) / decoderCount;

    // Sized once before any thread starts, because each thread keeps a reference to its element.
    decoders_.resize(static_cast<std::size_t>(decoderCount));
    decoders_[0].decoder = std::make_unique<StillDecoder>(*asset, maxDimension_, threadsPerDecoder_);
    decoders_[0].asset = std::move(asset);
    try {
        for (Decoder& decoder : decoders_)
            threads_.emplace_back([this, &decoder] { decodeRuns(decoder); });
    } catch (...) {
        // The threads already started end before the members they use go.
        decoding_.request_stop();
        throw;
    }
}

ParallelStillDecoder::~ParallelStillDecoder()
{
    // The thread function takes no stop token, so the stop a jthread requests when destroyed would
    // not reach it; decoding_ must be stopped before clearing joins the threads.
    decoding_.request_stop();
    threads_.clear();
}

DecodedStill ParallelStillDecoder::take(std::size_t index)
{
    std::unique_lock lock(mutex_);
    Slot& slot = slots_.at(index);
    // A result that is already there is returned even after a stop; Cancelled is thrown only while
    // the slot is still empty.
    if (!delivered_.wait(lock, stop_, [&] { return slot.still || slot.error; }))
        throw Cancelled();
    if (slot.error)
        std::rethrow_exception(slot.error);
    // Moves the picture out but leaves the slot filled, so a second call for this index would not
    // wait and would get a moved-from still.
    return std::move(*slot.still);
}

void ParallelStillDecoder::decodeRuns(Decoder& decoder)
{
    while (!decoding_.stop_requested()) {
        // The increment hands each run to exactly one thread.
        const std::size_t run = nextRun_++;
        if (run >= runs_.size())
            return;
        for (const std::size_t index : runs_[run]) {
            Slot slot;
            try {
                if (!decoder.decoder) {
                    decoder.asset = std::make_unique<MediaAsset>(file_, decoding_.get_token());
                    decoder.decoder = std::make_unique<StillDecoder>(*decoder.asset, maxDimension_, threadsPerDecoder_);
                }
                slot.still = decoder.decoder->stillAt(times_[index]);
            } catch (...) {
                slot.error = std::current_exception();
            }
            const bool failed = slot.error != nullptr;
            deliver(index, std::move(slot));
            if (failed) {
                // A decoder is not used again after an error; a later run starts afresh.
                decoder.decoder.reset();
                decoder.asset.reset();
                // The run's remaining slots stay empty, so a take on one of them would wait until
                // the caller's stop.
                break;
            }
        }
    }
}

void ParallelStillDecoder::deliver(std::size_t index, Slot slot)
{
    {
        const std::lock_guard lock(mutex_);
        slots_[index] = std::move(slot);
    }
    delivered_.notify_all();
}

} // namespace quorv::media
