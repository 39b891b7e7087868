// Clip checks and reads of cached stills: whether a clip may still be used, and at which
// revision, before anyone acts on it.
#include "QuorvCore/Catalogue/Catalogue.h"

#include "QuorvCore/Catalogue/CachePaths.h"
#include "QuorvCore/Catalogue/ContentAccessError.h"
#include "QuorvCore/Catalogue/Database/CatalogueAccess.h"
#include "QuorvCore/Catalogue/Database/ClipSelect.h"
#include "QuorvCore/Catalogue/Database/RecordRows.h"
#include "QuorvCore/Support/LibraryWorkError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace quorv {

namespace {

// Reads errno while the exception is being built, so it must be called straight after the failing
// call. In readLimited, the descriptor is closed only during unwinding, after the code has been
// captured.
[[noreturn]] void throwFileSystemError(const char* what, const std::filesystem::path& path)
{
    throw std::filesystem::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

// Reads a whole file of at most `limit` bytes; the size is asked first, and a file that grew
// past the limit while it was read is refused as well. The last component is never followed.
std::vector<std::uint8_t> readLimited(const std::filesystem::path& path, std::int64_t limit)
{
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (file < 0)
        throwFileSystemError("Cannot open the cached file", path);
    // Closes the descriptor on every way out, including the throws below and a failed allocation.
    struct Closer {
        int file;
        ~Closer() { close(file); }
    } closer{file};

    struct stat info {};
    if (fstat(file, &info) != 0)
        throwFileSystemError("Cannot read the cached file's size", path);
    // The limit is inclusive: a file of exactly `limit` bytes passes.
    if (info.st_size > limit)
        throw LibraryWorkError(LibraryWorkError::Code::responseTooLarge);

    // The spare byte leaves room for the read that reports the end of the file. With 1000 bytes
    // the buffer holds 1001: one read may fill 1000, and the next, asked for 1 byte, returns 0
    // without the buffer growing. It also keeps an empty file's buffer from starting at 0, which
    // doubling could not enlarge.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (static_cast<std::int64_t>(total) > limit)
                throw LibraryWorkError(LibraryWorkError::Code::responseTooLarge);
            // Growth stops at one byte past the limit. Filling that byte proves the file too
            // large, so the check above throws before a resize that could add nothing.
            bytes.resize(std::min<std::size_t>(bytes.size() * 2, static_cast<std::size_t>(limit) + 1));
        }
        const ssize_t count = read(file, bytes.data() + total, bytes.size() - total);
        // A signal interrupted the read before any data arrived; `total` is unchanged, so the same
        // read is repeated.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throwFileSystemError("Cannot read the cached file", path);
        if (count == 0)
            break;
        total += static_cast<std::size_t>(count);
    }
    if (static_cast<std::int64_t>(total) > limit)
        throw LibraryWorkError(LibraryWorkError::Code::responseTooLarge);
    bytes.resize(total);
    return bytes;
}

} // namespace

Clip Catalogue::requireClip(const std::string& id, std::optional<std::int64_t> revision) const
{
    // The query does not filter out removed clips, so that a removed clip can be told apart from
    // an unknown id.
    std::optional<Clip> clip =
        read([&](Connection& db) { return db.fetchOne(clipQuery("a.id=?"), readClip, id); });
    if (!clip)
        throw ContentAccessError(ContentAccessError::Code::unknownClip);
    if (clip->status == "removed")
        throw ContentAccessError(ContentAccessError::Code::sourceRemoved);
    if (revision && *revision != clip->revision)
        throw ContentAccessError(ContentAccessError::Code::sourceChanged);
    // The optional's content is not moved implicitly on return; without the move the clip would be
    // copied.
    return std::move(*clip);
}

bool Catalogue::canAccessClip(const std::string& id, std::optional<std::int64_t> revision) const noexcept
{
    // The function is noexcept, so an exception that escaped, even a database error, would end the
    // process.
    try {
        requireClip(id, revision);
        return true;
    } catch (...) {
        return false;
    }
}

std::optional<Clip> Catalogue::workingClip(const std::string& id) const
{
    return read([&](Connection& db) { return db.fetchOne(clipQuery("a.id=? AND a.removed=0"), readClip, id); });
}

void Catalogue::requirePreparation(const Clip& clip) const
{
    const std::optional<std::int64_t> revision = read([&](Connection& db) {
        return db.queryValue<std::int64_t>("SELECT revision FROM assets WHERE id=? AND removed=0", clip.id);
    });
    // An empty optional equals no revision, so a missing or removed clip throws here too.
    if (revision != clip.revision)
        throw ContentAccessError(ContentAccessError::Code::sourceChanged);
}

std::filesystem::path Catalogue::cacheURL(std::string_view path) const
{
    return confinedCacheFile(storageURL_, path);
}

std::vector<std::uint8_t> Catalogue::previewData(std::string_view path, const std::string& clipID,
                                                 std::int64_t revision) const
{
    // Checked first, so a clip that fails throws its own error before the path is examined or a
    // file opened.
    requireClip(clipID, revision);
    std::vector<std::uint8_t> bytes = readLimited(cacheURL(path), kCacheReadLimit);
    // The clip may have been removed or changed while its still was read.
    requireClip(clipID, revision);
    return bytes;
}

} // namespace quorv
