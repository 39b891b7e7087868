/*
 * Checks shot ranges, picks the preview frame closest to a start time, and names, writes, copies
 * and removes still files.
 */
#include "QuorvCore/Catalogue/ShotStills.h"

#include "QuorvCore/Support/FileContents.h"
#include "QuorvCore/Support/Uuid.h"

#include <cmath>

namespace quorv {

namespace {

// Latest end accepted past a clip's duration, for durations rounded by the container.
constexpr double kEndAllowance = 0.001;

} // namespace

// A NaN clip duration fails the comparisons and is refused. In a 10-second clip, start 9.5 with
// duration 0.5005 passes (10.0005), while 0.502 does not.
bool isPlayableRange(double start, double duration, double clipDuration)
{
    return std::isfinite(start) && start >= 0 && std::isfinite(duration) && duration > 0 && start < clipDuration &&
           start + duration <= clipDuration + kEndAllowance;
}

std::optional<PreviewFrame> nearestFrame(const std::vector<PreviewFrame>& frames, double start)
{
    const PreviewFrame* best = nullptr;
    // The strict comparison keeps the earlier entry on a tie: for start 2, frames at 1 and 3 give
    // the one listed first.
    for (const PreviewFrame& frame : frames)
        if (!best || std::abs(frame.actual - start) < std::abs(best->actual - start))
            best = &frame;
    return best ? std::optional(*best) : std::nullopt;
}

std::string newShotStillPath()
{
    return "shot-previews/" + makeUUID() + ".jpg";
}

void writeFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes)
{
    std::filesystem::create_directories(target.parent_path());
    replaceFileAtomically(target, bytes, 0644);
}

void copyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target)
{
    // Read completely before the target is touched, so an unreadable source leaves the target as
    // it was.
    const std::string bytes = readWholeFile(source);
    writeFileAtomically(target, bytesOf(bytes));
}

void removeQuietly(const std::vector<std::filesystem::path>& files)
{
    for (const std::filesystem::path& file : files) {
        std::error_code ignored;
        // With an error code a failed removal does not throw, and the remaining files are still
        // tried.
        std::filesystem::remove(file, ignored);
    }
}

} // namespace quorv
