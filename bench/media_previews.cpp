// Preparing a clip's overview (metadata, 12 stills, contact sheet) against one ffmpeg run
// whose select filter picks the same 12 frames, against the command-line pipeline that seeks
// and scales one still per ffmpeg run, and against one full decode of the clip (the bound for
// any approach that decodes every frame). Clips are generated into a cache folder: the one
// given (kept for later runs), or a fresh one in the temporary folder, removed at the end.
//
//   bench_media_previews [cache folder]
#include "QuorvCore/Media/MediaProcessor.h"

#include <fmt/format.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The arguments go into a shell command unquoted, so that they split into separate options. The
// file name's extension selects the container, and its presence in the cache stands for the clip:
// changed arguments need a new name or a cleared cache.
struct BenchClip {
    const char* codec;
    const char* fileName;
    const char* ffmpegArguments;
};

// The clips differ in how far a seek must decode. At 25 frames/s a GOP of 250 puts H.264 keyframes
// 10 s apart, so reaching a still can mean decoding up to 249 earlier frames, while in ProRes
// every frame stands alone.
const BenchClip kClips[] = {
    {"H.264 1080p 60 s, GOP 250", "h264-1080p.mp4",
     "-f lavfi -i testsrc2=size=1920x1080:rate=25:duration=60 -c:v libx264 -preset veryfast -g 250 "
     "-keyint_min 250 -sc_threshold 0 -pix_fmt yuv420p"},
    {"HEVC 2160p 30 s", "hevc-2160p.mp4",
     "-f lavfi -i testsrc2=size=3840x2160:rate=25:duration=30 -c:v libx265 -preset ultrafast "
     "-x265-params log-level=error -tag:v hvc1 -pix_fmt yuv420p"},
    {"ProRes 422 1080p 30 s", "prores-1080p.mov",
     "-f lavfi -i testsrc2=size=1920x1080:rate=25:duration=30 -c:v prores_ks -profile:v 2"},
};

// Throws on any non-zero status, so a failed ffmpeg run never yields a timing.
void run(const std::string& command)
{
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("command failed: " + command);
}

// Makes the path one shell argument even with spaces in it; the path must not contain a single
// quote itself.
std::string quoted(const fs::path& path)
{
    return "'" + path.string() + "'";
}

fs::path generated(const fs::path& cache, const BenchClip& clip)
{
    const fs::path file = cache / clip.fileName;
    if (!fs::exists(file)) {
        std::printf("generating %s ...\n", clip.fileName);
        std::fflush(stdout);
        // Encoding under another name and renaming afterwards keeps an interrupted run from
        // leaving a file that passes for a finished clip. The marker is a prefix because ffmpeg
        // reads the format from the extension.
        const fs::path partial = cache / (std::string("partial-") + clip.fileName);
        run(fmt::format("ffmpeg -nostdin -y -hide_banner -loglevel error {} {}", clip.ffmpegArguments, quoted(partial)));
        fs::rename(partial, file);
    }
    return file;
}

// Selects the frames that start at the given times (to within half a millisecond).
std::string selectFilter(const std::vector<quorv::PreviewFrame>& frames)
{
    // Frames at 2.5 and 7.5 s give lt(abs(t-2.500000),0.0005)+lt(abs(t-7.500000),0.0005): the sum
    // is non-zero when either matches. The single quotes put around it keep its commas from
    // separating filters, so the caller wraps the whole in double quotes.
    std::string expression;
    for (const quorv::PreviewFrame& frame : frames)
        expression += fmt::format("{}lt(abs(t-{:.6f}),0.0005)", expression.empty() ? "" : "+", frame.actual);
    return "select='" + expression + "',scale=960:960:force_original_aspect_ratio=decrease";
}

std::size_t filesIn(const fs::path& folder)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Measures elapsed time rather than CPU time, so the work of ffmpeg child processes is included.
template <typename Work>
double secondsOf(Work&& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const bool keepClips = argc > 1;
    const fs::path cache = keepClips ? fs::path(argv[1])
                                     : fs::temp_directory_path() / fmt::format("quorv-bench-media-{}", ::getpid());
    fs::create_directories(cache);
    const fs::path scratch = cache / "out";

    std::printf("bound: the H.264 clip's 12 stills at least 1.5x faster than one ffmpeg run with a select filter\n");
    std::printf("%-28s %10s %10s %9s %13s %10s %10s\n", "clip", "prepare s", "select s", "speed-up", "ffmpeg x12 s",
                "decode s", "of decode");
    for (const BenchClip& clip : kClips) {
        const fs::path file = generated(cache, clip);
        // Stills left from the previous clip would otherwise be counted by filesIn below.
        fs::remove_all(scratch);

        const quorv::MediaProcessor processor;
        std::vector<quorv::PreviewFrame> frames;
        // Reading the metadata belongs to the timed work, since previews needs the duration from
        // it.
        const double prepare = secondsOf([&] {
            const auto metadata = processor.metadata(file);
            frames = processor.previews(file, "BENCH", metadata.duration, scratch / "ours", "previews/BENCH/r1",
                                        std::nullopt, 12, [] {});
        });

        fs::create_directories(scratch / "select");
        // Must follow the preparation, whose `actual` frame times build the filter. Passthrough
        // writes each picked frame once, with none repeated to fill a constant frame rate.
        const double select = secondsOf([&] {
            run(fmt::format("ffmpeg -nostdin -y -hide_banner -loglevel error -i {} -map 0:v:0 -vf \"{}\" "
                            "-vsync passthrough -q:v 3 {}",
                            quoted(file), selectFilter(frames), quoted(scratch / "select" / "%02d.jpg")));
        });
        // With a different number of stills the two timings would not describe the same work.
        if (filesIn(scratch / "select") != frames.size())
            throw std::runtime_error(fmt::format("the select filter picked {} frames of {}", filesIn(scratch / "select"),
                                                 frames.size()));

        const double duration = processor.metadata(file).duration;
        // These are the requested times, not the actual ones: placing -ss before -i makes each run
        // seek there by itself. Both lines stay outside the timing.
        const auto times = quorv::MediaProcessor::sampleTimes(duration, std::nullopt, 12);
        fs::create_directories(scratch / "cli");
        const double commandLine = secondsOf([&] {
            for (std::size_t i = 0; i < times.size(); ++i)
                run(fmt::format("ffmpeg -nostdin -y -hide_banner -loglevel error -ss {} -i {} -frames:v 1 "
                                "-vf scale=960:960:force_original_aspect_ratio=decrease -q:v 3 {}",
                                times[i], quoted(file), quoted(scratch / "cli" / fmt::format("{:02}.jpg", i))));
        });

        // The null output discards the frames, leaving out scaling and JPEG encoding.
        const double fullDecode = secondsOf([&] {
            run(fmt::format("ffmpeg -nostdin -hide_banner -loglevel error -i {} -map 0:v:0 -f null -", quoted(file)));
        });

        // For example, 0.5 s to prepare, 2 s for select and 2.5 s to decode print as 4.00x and
        // 20%.
        std::printf("%-28s %10.3f %10.3f %8.2fx %13.3f %10.3f %9.0f%%\n", clip.codec, prepare, select,
                    select / prepare, commandLine, fullDecode, 100.0 * prepare / fullDecode);
        std::fflush(stdout);
    }
    // The scratch folder lies inside the cache, so removing the cache takes the last stills with
    // it.
    fs::remove_all(keepClips ? scratch : cache);
    return 0;
}
