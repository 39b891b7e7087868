// Preparing a clip's overview (metadata, 12 stills, contact sheet) against the command-line
// pipeline that seeks and scales one still per ffmpeg run, and against one full decode of
// the clip (the bound for any approach that decodes every frame). Clips are generated once
// into a cache folder (first argument, default /tmp/quorv-bench-media).
//
//   bench_media_previews [cache folder]
#include "QuorvCore/Media/MediaProcessor.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct BenchClip {
    const char* codec;
    const char* fileName;
    const char* ffmpegArguments;
};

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

void run(const std::string& command)
{
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("command failed: " + command);
}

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
        const fs::path partial = cache / (std::string("partial-") + clip.fileName);
        run(fmt::format("ffmpeg -nostdin -y -hide_banner -loglevel error {} {}", clip.ffmpegArguments, quoted(partial)));
        fs::rename(partial, file);
    }
    return file;
}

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
    const fs::path cache = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "quorv-bench-media";
    fs::create_directories(cache);
    const fs::path scratch = cache / "out";

    std::printf("%-28s %12s %12s %12s %10s %12s\n", "clip", "prepare s", "ffmpeg x12 s", "decode s", "speed-up",
                "of decode");
    for (const BenchClip& clip : kClips) {
        const fs::path file = generated(cache, clip);
        fs::remove_all(scratch);

        const quorv::MediaProcessor processor;
        const double prepare = secondsOf([&] {
            const auto metadata = processor.metadata(file);
            processor.previews(file, "BENCH", metadata.duration, scratch / "ours", "previews/BENCH/r1", std::nullopt,
                               12, [] {});
        });

        const double duration = processor.metadata(file).duration;
        const auto times = quorv::MediaProcessor::sampleTimes(duration, std::nullopt, 12);
        fs::create_directories(scratch / "cli");
        const double commandLine = secondsOf([&] {
            for (std::size_t i = 0; i < times.size(); ++i)
                run(fmt::format("ffmpeg -nostdin -y -hide_banner -loglevel error -ss {} -i {} -frames:v 1 "
                                "-vf scale=960:960:force_original_aspect_ratio=decrease -q:v 3 {}",
                                times[i], quoted(file), quoted(scratch / "cli" / fmt::format("{:02}.jpg", i))));
        });

        const double fullDecode = secondsOf([&] {
            run(fmt::format("ffmpeg -nostdin -hide_banner -loglevel error -i {} -map 0:v:0 -f null -", quoted(file)));
        });

        std::printf("%-28s %12.3f %12.3f %12.3f %9.2fx %11.0f%%\n", clip.codec, prepare, commandLine, fullDecode,
                    commandLine / prepare, 100.0 * prepare / fullDecode);
        std::fflush(stdout);
    }
    fs::remove_all(scratch);
    return 0;
}
