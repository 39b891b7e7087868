#include "QuorvCore/Catalogue/ShotStills.h"

#include "QuorvCore/Support/Uuid.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace quorv {

namespace {

// Latest end accepted past a clip's duration, for durations rounded by the container.
constexpr double kEndAllowance = 0.001;

[[noreturn]] void throwErrno(const char* what, const std::filesystem::path& path)
{
    throw std::filesystem::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

std::filesystem::path temporaryBeside(const std::filesystem::path& target)
{
    return target.parent_path() / ("." + makeUUID() + ".partial");
}

[[noreturn]] void discardAndThrow(const std::filesystem::path& temporary, std::error_code error)
{
    unlink(temporary.c_str());
    throw std::filesystem::filesystem_error("Cannot write the still", temporary, error);
}

void moveOver(const std::filesystem::path& temporary, const std::filesystem::path& target)
{
    if (std::rename(temporary.c_str(), target.c_str()) != 0)
        discardAndThrow(temporary, std::error_code(errno, std::generic_category()));
}

} // namespace

bool isPlayableRange(double start, double duration, double clipDuration)
{
    return std::isfinite(start) && start >= 0 && std::isfinite(duration) && duration > 0 && start < clipDuration &&
           start + duration <= clipDuration + kEndAllowance;
}

std::optional<PreviewFrame> nearestFrame(const std::vector<PreviewFrame>& frames, double start)
{
    const PreviewFrame* best = nullptr;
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
    const std::filesystem::path temporary = temporaryBeside(target);
    const int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (file < 0)
        throwErrno("Cannot create the still", temporary);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(file, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            const std::error_code error(errno, std::generic_category());
            close(file);
            discardAndThrow(temporary, error);
        }
        written += static_cast<std::size_t>(count);
    }
    if (close(file) != 0)
        discardAndThrow(temporary, std::error_code(errno, std::generic_category()));
    moveOver(temporary, target);
}

void copyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target)
{
    std::filesystem::create_directories(target.parent_path());
    const std::filesystem::path temporary = temporaryBeside(target);
    std::error_code error;
    std::filesystem::copy_file(source, temporary, error);
    if (error)
        discardAndThrow(temporary, error);
    moveOver(temporary, target);
}

void removeQuietly(const std::vector<std::filesystem::path>& files)
{
    for (const std::filesystem::path& file : files) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
}

} // namespace quorv
