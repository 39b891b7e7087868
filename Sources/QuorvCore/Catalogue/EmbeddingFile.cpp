// Layout, native little-endian:
//   0       header: magic, version, row count, clip count, offsets of the row table, the
//           clip table and the strings, and the file's size, each 8 bytes (the rest of the
//           first 4,096 bytes is zero)
//   4096    the vectors, 2,048 bytes per row, as the catalogue stores them
//   rows    per row: clip index (4), frame id length (4), frame id offset (8), revision (8),
//           ordinal (8)
//   clips   per clip: id offset (8), id length (8)
//   strings the clip and frame ids, offsets relative to here
#include "QuorvCore/Catalogue/EmbeddingFile.h"

#include "QuorvCore/Support/FileContents.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorv {

static_assert(std::endian::native == std::endian::little, "embedding files are read in place as little-endian");

namespace {

constexpr std::array<char, 8> kMagic = {'Q', 'V', 'E', 'M', 'B', '0', '0', '1'};
// Also the smallest file open accepts, so the header can be read before anything else is checked.
constexpr std::size_t kVectorsStart = 4096;
constexpr std::size_t kRowBytes = 32;
constexpr std::size_t kClipBytes = 16;
// Buffered bytes at which add writes out; 1 << 20 is 1,048,576.
constexpr std::size_t kPendingBytes = 1 << 20;

// Written and read back as one memory image: eight 8-byte fields, 64 bytes with no padding.
// Reordering or resizing a field changes the file format.
struct Header {
    std::array<char, 8> magic;
    std::int64_t version;
    std::uint64_t rows;
    std::uint64_t clips;
    std::uint64_t rowTable;
    std::uint64_t clipTable;
    std::uint64_t strings;
    std::uint64_t size;
};

// Copies the value out instead of dereferencing a cast pointer, so no read depends on alignment or
// breaks the aliasing rules.
template <class T>
T load(const std::uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Appends the object's raw bytes, so T must be trivially copyable and free of padding.
template <class T>
void append(std::vector<std::uint8_t>& out, const T& value)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

[[noreturn]] void throwErrno(const char* what, const std::filesystem::path& file)
{
    throw std::filesystem::filesystem_error(what, file, std::error_code(errno, std::generic_category()));
}

} // namespace

// The in-memory form of a row table entry, written out unconverted. The readers below use its byte
// offsets directly: clip at 0, frameLength at 4, frameOffset at 8, revision at 16 and ordinal at
// 24.
struct EmbeddingFile::Writer::RowEntry {
    std::uint32_t clip;
    std::uint32_t frameLength;
    std::uint64_t frameOffset;
    std::int64_t revision;
    std::int64_t ordinal;
};

EmbeddingFile::Writer::Writer(std::filesystem::path target)
    : target_(std::move(target))
{
    // Named like the storage folder's other staging entries, so a crash leaves nothing for good.
    std::string pattern = (target_.parent_path() / (".pending-" + target_.filename().string() + ".XXXXXX")).string();
    descriptor_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor_ < 0)
        throwErrno("cannot create the embedding file", target_);
    // mkostemp has replaced the X's in place, so the real name is known only now.
    temporary_ = pattern;
    // Room for one vector beyond the threshold: add flushes as soon as the threshold is reached,
    // so the buffer does not reallocate while rows are added.
    pending_.reserve(kPendingBytes + kEmbeddingBlobSize);
    // Zero bytes holding the header's place, so the first vector lands at kVectorsStart. commit
    // fills them in last.
    pending_.resize(kVectorsStart);
}

EmbeddingFile::Writer::~Writer()
{
    // An open descriptor means commit did not get as far as closing the file, so the temporary
    // file is still this object's to delete. This also covers a commit that threw while writing.
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
    }
}

// Vectors go to the buffer while row, clip and string data stay in memory until commit, because
// their place in the file depends on the final row count. Clip "c1" with frames "f7" and "f8"
// gives the strings "c1f7f8", one clip entry (0, 2) and frame offsets 2 and 4.
void EmbeddingFile::Writer::add(std::string_view clipID, std::int64_t revision, std::string_view frameID,
                                std::int64_t ordinal, std::span<const std::uint8_t, kEmbeddingBlobSize> vector)
{
    // The candidate index is the clip's position in clips_, which grows only when an id is new, so
    // map and table stay in step. Rows of one clip need not be adjacent.
    auto [found, added] = clipIndex_.try_emplace(std::string(clipID), static_cast<std::uint32_t>(clips_.size()));
    if (added) {
        clips_.emplace_back(strings_.size(), clipID.size());
        strings_ += clipID;
    }
    // The offset is the string length before the frame id is appended, so this must precede the
    // next line. Strings have no separators; the stored length alone ends them.
    rows_.push_back({found->second, static_cast<std::uint32_t>(frameID.size()), strings_.size(), revision, ordinal});
    strings_ += frameID;
    pending_.insert(pending_.end(), vector.begin(), vector.end());
    if (pending_.size() >= kPendingBytes)
        flush();
}

void EmbeddingFile::Writer::flush()
{
    writeAll(descriptor_, pending_, temporary_);
    pending_.clear();
}

// Writes the tables after the vectors, then the header, then renames. Call it once, after the last
// add. Two rows of one clip with 5 string bytes put the row table at 4096 + 2 * 2048 = 8192, the
// clip table at 8256 and the strings at 8272, for a size of 8277.
void EmbeddingFile::Writer::commit(std::int64_t version)
{
    // The entries are copied as raw memory, so their size must equal the stride the readers use.
    static_assert(sizeof(RowEntry) == kRowBytes);
    const std::uint64_t rowTable = kVectorsStart + rows_.size() * kEmbeddingBlobSize;
    const std::uint64_t clipTable = rowTable + rows_.size() * kRowBytes;
    const std::uint64_t strings = clipTable + clips_.size() * kClipBytes;
    const auto* rowBytes = reinterpret_cast<const std::uint8_t*>(rows_.data());
    pending_.insert(pending_.end(), rowBytes, rowBytes + rows_.size() * kRowBytes);
    for (const auto& [offset, length] : clips_) {
        append(pending_, offset);
        append(pending_, length);
    }
    pending_.insert(pending_.end(), strings_.begin(), strings_.end());
    flush();

    // Written only once the rest is in the file. Until then the header bytes are zero and validate
    // rejects the file for its magic.
    const Header header{kMagic, version, rows_.size(), clips_.size(), rowTable, clipTable, strings,
                        strings + strings_.size()};
    // pwrite takes its own offset, so the header goes to the start although the file position is
    // at the end.
    if (::pwrite(descriptor_, &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header))
        throwErrno("cannot write the embedding file", temporary_);
    // The descriptor is cleared before the result is known, so the destructor cannot close it
    // again. From here the destructor no longer removes the temporary file, and each failure below
    // has to.
    if (::close(std::exchange(descriptor_, -1)) != 0) {
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
        throwErrno("cannot write the embedding file", temporary_);
    }
    std::error_code error;
    // Both names share a folder, so the rename replaces the target in one step. A reader that has
    // the old file mapped keeps the old contents.
    std::filesystem::rename(temporary_, target_, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
        throw std::filesystem::filesystem_error("cannot replace the embedding file", target_, error);
    }
}

std::shared_ptr<const EmbeddingFile> EmbeddingFile::open(const std::filesystem::path& file)
{
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    struct stat info {};
    // A shorter file, an empty one included, is refused before mapping, since validate reads the
    // header without a size check of its own.
    if (::fstat(descriptor, &info) != 0 || static_cast<std::size_t>(info.st_size) < kVectorsStart) {
        ::close(descriptor);
        return nullptr;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    // Mapped in whole at once: a ranking touches every page, and taking them one fault at a
    // time made the first ranking over a new mapping several times slower than the next.
    void* mapping = ::mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, descriptor, 0);
    ::close(descriptor);
    // The mapping stays valid although the descriptor is already closed.
    if (mapping == MAP_FAILED)
        return nullptr;
    // The constructor is private, which rules out make_shared. Once bytes_ and size_ are set, the
    // destructor unmaps, also when validate fails.
    std::shared_ptr<EmbeddingFile> mapped(new EmbeddingFile);
    mapped->bytes_ = static_cast<const std::uint8_t*>(mapping);
    mapped->size_ = size;
    if (!mapped->validate())
        return nullptr;
    return mapped;
}

// Runs once, before the object is shared. The accessors check nothing themselves and rely on what
// is established here.
bool EmbeddingFile::validate()
{
    const auto header = load<Header>(bytes_);
    if (header.magic != kMagic || header.size != size_)
        return false;
    // Bounds first, so that the products below cannot overflow; rows and clips are counted in
    // 32 bits by a ranking.
    if (header.rows > size_ / kEmbeddingBlobSize || header.clips > size_ / kClipBytes ||
        header.rows >= std::numeric_limits<std::uint32_t>::max() ||
        header.clips >= std::numeric_limits<std::uint32_t>::max())
        return false;
    // Each table must start exactly where the one before it ends, so the counts alone fix the
    // layout and gaps or overlaps are refused.
    if (header.rowTable != kVectorsStart + header.rows * kEmbeddingBlobSize ||
        header.clipTable != header.rowTable + header.rows * kRowBytes ||
        header.strings != header.clipTable + header.clips * kClipBytes || header.strings > size_)
        return false;
    // Set before the string checks are complete because clipID, called below, reads these fields.
    version_ = header.version;
    rowCount_ = header.rows;
    clipCount_ = header.clips;
    rowTable_ = header.rowTable;
    clipTable_ = header.clipTable;
    strings_ = header.strings;
    const std::size_t stringBytes = size_ - strings_;
    const auto inStrings = [stringBytes](std::uint64_t offset, std::uint64_t length) {
        // Subtracting avoids the overflow that offset + length could have. With 10 string bytes,
        // offset 8 and length 3 fail because 3 > 2.
        return offset <= stringBytes && length <= stringBytes - offset;
    };
    for (std::size_t clip = 0; clip < clipCount_; ++clip) {
        const std::uint8_t* entry = bytes_ + clipTable_ + clip * kClipBytes;
        if (!inStrings(load<std::uint64_t>(entry), load<std::uint64_t>(entry + 8)))
            return false;
    }
    // Filled only after every clip entry has passed, since clipID follows the stored offsets. If
    // an id occurs twice, emplace keeps the first index.
    clipIndexes_.reserve(clipCount_);
    for (std::size_t clip = 0; clip < clipCount_; ++clip)
        clipIndexes_.emplace(clipID(clip), static_cast<std::uint32_t>(clip));
    for (std::size_t row = 0; row < rowCount_; ++row) {
        const std::uint8_t* entry = bytes_ + rowTable_ + row * kRowBytes;
        if (load<std::uint32_t>(entry) >= clipCount_ ||
            !inStrings(load<std::uint64_t>(entry + 8), load<std::uint32_t>(entry + 4)))
            return false;
    }
    return true;
}

EmbeddingFile::~EmbeddingFile()
{
    // The keys of clipIndexes_ are destroyed after this and then point at unmapped memory, which
    // is harmless because destroying a view reads nothing.
    if (bytes_)
        ::munmap(const_cast<std::uint8_t*>(bytes_), size_);
}

// The view points into the mapping and must not outlive this object. The index must be below
// clipCount().
std::string_view EmbeddingFile::clipID(std::size_t clip) const
{
    const std::uint8_t* entry = bytes_ + clipTable_ + clip * kClipBytes;
    return {reinterpret_cast<const char*>(bytes_ + strings_ + load<std::uint64_t>(entry)),
            static_cast<std::size_t>(load<std::uint64_t>(entry + 8))};
}

std::optional<std::uint32_t> EmbeddingFile::clipIndex(std::string_view clipID) const
{
    const auto found = clipIndexes_.find(clipID);
    if (found == clipIndexes_.end())
        return std::nullopt;
    return found->second;
}

std::uint32_t EmbeddingFile::clipOf(std::size_t row) const
{
    return load<std::uint32_t>(bytes_ + rowTable_ + row * kRowBytes);
}

std::string_view EmbeddingFile::frameID(std::size_t row) const
{
    const std::uint8_t* entry = bytes_ + rowTable_ + row * kRowBytes;
    return {reinterpret_cast<const char*>(bytes_ + strings_ + load<std::uint64_t>(entry + 8)),
            static_cast<std::size_t>(load<std::uint32_t>(entry + 4))};
}

std::int64_t EmbeddingFile::revision(std::size_t row) const
{
    return load<std::int64_t>(bytes_ + rowTable_ + row * kRowBytes + 16);
}

std::int64_t EmbeddingFile::ordinal(std::size_t row) const
{
    return load<std::int64_t>(bytes_ + rowTable_ + row * kRowBytes + 24);
}

// Points into the mapping without copying, so the caller keeps the file object alive while using
// it. The row must be below rowCount().
std::span<const std::uint8_t, kEmbeddingBlobSize> EmbeddingFile::vector(std::size_t row) const
{
    return std::span<const std::uint8_t, kEmbeddingBlobSize>(bytes_ + kVectorsStart + row * kEmbeddingBlobSize,
                                                             kEmbeddingBlobSize);
}

} // namespace quorv
