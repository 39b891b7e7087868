#include "TestSupport/Fixtures.h"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace quorv::test {

namespace {

std::string shortHash(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < 8; ++i)
        hex += fmt::format("{:02x}", digest[i]);
    return hex;
}

std::string shellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

std::filesystem::path sharedPath(const std::filesystem::path& relative)
{
    return std::filesystem::path(QUORV_SHARED_DIR) / relative;
}

int runCommand(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::filesystem::path generatedMedia(const std::string& arguments, const std::string& fileName)
{
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    const std::filesystem::path folder = std::filesystem::path(QUORV_TEST_CACHE_DIR) / shortHash(arguments + "\n" + fileName);
    const std::filesystem::path output = folder / fileName;
    if (std::filesystem::exists(output))
        return output;
    std::filesystem::create_directories(folder);
    // Written under a temporary name and renamed, so parallel test processes never see half a file.
    const std::filesystem::path partial = folder / ("partial-" + std::to_string(getpid()) + "-" + fileName);
    const std::string command = fmt::format("ffmpeg -nostdin -y -hide_banner -loglevel error {} {}", arguments,
                                            shellQuote(partial.string()));
    if (runCommand(command) != 0)
        throw std::runtime_error("ffmpeg failed: " + command);
    std::filesystem::rename(partial, output);
    return output;
}

std::filesystem::path testPatternClip(double seconds, int width, int height, const std::string& fileName)
{
    return generatedMedia(fmt::format("-f lavfi -i testsrc2=size={}x{}:rate=25:duration={} -c:v libx264 "
                                      "-pix_fmt yuv420p -preset ultrafast",
                                      width, height, seconds),
                          fileName);
}

} // namespace quorv::test
