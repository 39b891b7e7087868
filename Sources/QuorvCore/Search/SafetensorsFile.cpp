/*
 * Maps a safetensors file read-only and checks its whole header before any tensor can be asked
 * for. The layout is an 8-byte header length, a JSON header, then the data section that the tensor
 * offsets count from. The constructor turns the header into entries whose ranges are known to lie
 * inside the mapping, and the read methods rely on that instead of checking bounds again. They
 * look up an entry, compare dtype and shape, copy the values out and then give the pages back to
 * the system.
 */
#include "QuorvCore/Search/SafetensorsFile.h"

#include "QuorvCore/Search/HalfFloat.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include <bit>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorv {

static_assert(std::endian::native == std::endian::little, "tensor data is read in place as little-endian");

namespace {

constexpr std::size_t kLengthFieldBytes = 8;
// Far above any real header (a ViT-B/32 tower's is under 40 KB); refuses absurd lengths early.
constexpr std::uint64_t kMaxHeaderBytes = 100u * 1024 * 1024;

// A header may list a tensor of any dtype in this table, though floats() and halves() read F32 and
// F16 only. The size is needed to check each entry's byte range; an unlisted name gives nothing
// and is refused as malformed.
std::optional<std::size_t> dtypeBytes(const std::string& dtype)
{
    static const std::map<std::string, std::size_t, std::less<>> sizes = {
        {"F64", 8}, {"I64", 8}, {"U64", 8}, {"F32", 4}, {"I32", 4}, {"U32", 4},
        {"F16", 2}, {"BF16", 2}, {"I16", 2}, {"U16", 2}, {"I8", 1}, {"U8", 1},
        {"BOOL", 1}, {"F8_E4M3", 1}, {"F8_E5M2", 1},
    };
    const auto found = sizes.find(dtype);
    if (found == sizes.end())
        return std::nullopt;
    return found->second;
}

std::string shapeText(const SafetensorsFile::Shape& shape)
{
    return fmt::format("[{}]", fmt::join(shape, ", "));
}

} // namespace

// path_ is set first because fail() puts the file name into every message. Until the mapping
// exists, each failing step closes the descriptor itself.
SafetensorsFile::SafetensorsFile(const std::filesystem::path& path)
    : path_(path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail(ModelError::Code::unreadable, std::strerror(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // Saved before close, which may overwrite errno.
        const int error = errno;
        ::close(fd);
        fail(ModelError::Code::unreadable, std::strerror(error));
    }
    size_ = static_cast<std::size_t>(info.st_size);
    // Also keeps out empty files, which mmap refuses, and keeps size_ - kLengthFieldBytes below
    // from wrapping around.
    if (size_ < kLengthFieldBytes) {
        ::close(fd);
        fail(ModelError::Code::malformed, "the file is too short to hold a header");
    }
    void* mapping = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping outlives the descriptor, so it can be closed at once; errno is kept for the test
    // that follows.
    const int mapError = errno;
    ::close(fd);
    if (mapping == MAP_FAILED)
        fail(ModelError::Code::unreadable, std::strerror(mapError));
    mapping_ = mapping;

    // From here on the destructor does not run when parsing throws, so unmap on failure.
    try {
        const auto* bytes = static_cast<const unsigned char*>(mapping_);
        std::uint64_t headerBytes = 0;
        std::memcpy(&headerBytes, bytes, kLengthFieldBytes);
        // Compares against the remaining bytes instead of adding to headerBytes, so a huge claimed
        // length cannot overflow the test.
        if (headerBytes > kMaxHeaderBytes || headerBytes > size_ - kLengthFieldBytes)
            fail(ModelError::Code::malformed,
                 fmt::format("the header claims {} bytes but the file holds {}", headerBytes, size_ - kLengthFieldBytes));
        // A 120-byte header in a file of 1128 bytes puts dataStart_ at 128 and leaves 1000 data
        // bytes.
        dataStart_ = kLengthFieldBytes + static_cast<std::size_t>(headerBytes);
        const std::size_t dataBytes = size_ - dataStart_;

        nlohmann::json header;
        try {
            header = nlohmann::json::parse(bytes + kLengthFieldBytes, bytes + dataStart_);
        } catch (const nlohmann::json::exception& error) {
            fail(ModelError::Code::malformed, fmt::format("the header is not valid JSON ({})", error.what()));
        }
        if (!header.is_object())
            fail(ModelError::Code::malformed, "the header is not a JSON object");

        for (const auto& [name, value] : header.items()) {
            if (name == "__metadata__") {
                if (!value.is_object())
                    fail(ModelError::Code::malformed, "__metadata__ is not an object");
                for (const auto& [key, text] : value.items()) {
                    if (!text.is_string())
                        fail(ModelError::Code::malformed, fmt::format("metadata {} is not a text", key));
                    metadata_[key] = text.get<std::string>();
                }
                continue;
            }
            // Always throws, so the code after each check may rely on what was checked.
            const auto bad = [&, &tensor = name](const std::string& what) {
                fail(ModelError::Code::malformed, fmt::format("tensor {}: {}", tensor, what));
            };
            if (!value.is_object() || !value.contains("dtype") || !value["dtype"].is_string()
                || !value.contains("shape") || !value["shape"].is_array() || !value.contains("data_offsets")
                || !value["data_offsets"].is_array() || value["data_offsets"].size() != 2)
                bad("the entry needs dtype, shape and two data_offsets");
            Entry entry;
            entry.dtype = value["dtype"].get<std::string>();
            const auto elementBytes = dtypeBytes(entry.dtype);
            if (!elementBytes)
                bad(fmt::format("unknown dtype {}", entry.dtype));
            std::uint64_t count = 1;
            for (const auto& dimension : value["shape"]) {
                // The parser marks only non-negative integer literals as unsigned, so both -1 and
                // 3.0 are refused.
                if (!dimension.is_number_unsigned())
                    bad("the shape holds something other than non-negative integers");
                const auto extent = dimension.get<std::uint64_t>();
                // Dividing first keeps the product at 2^48 or less, so neither it nor the later
                // multiplication by up to 8 bytes can wrap. A zero extent skips the division and
                // makes the count zero; an empty shape leaves it at one, a single value.
                if (extent != 0 && count > (std::uint64_t{1} << 48) / extent)
                    bad("the shape is too large");
                count *= extent;
                entry.shape.push_back(static_cast<std::int64_t>(extent));
            }
            const auto& offsets = value["data_offsets"];
            if (!offsets[0].is_number_unsigned() || !offsets[1].is_number_unsigned())
                bad("data_offsets are not non-negative integers");
            const auto begin = offsets[0].get<std::uint64_t>();
            const auto end = offsets[1].get<std::uint64_t>();
            // Must come before the subtraction below, which would wrap for a reversed range.
            // Together with the next check it keeps the tensor inside the mapping.
            if (begin > end)
                bad("data_offsets end before they begin");
            if (end > dataBytes)
                bad(fmt::format("the data ends at byte {} but the file holds only {} data bytes", end, dataBytes));
            // The size must match exactly: an F32 tensor of shape [512, 768] holds 393216 values
            // and needs 1572864 bytes.
            if (end - begin != count * *elementBytes)
                bad(fmt::format("{} data bytes do not hold {} {} values", end - begin, shapeText(entry.shape), entry.dtype));
            entry.begin = static_cast<std::size_t>(begin);
            entry.end = static_cast<std::size_t>(end);
            entries_.emplace(name, std::move(entry));
        }
    } catch (...) {
        ::munmap(mapping_, size_);
        throw;
    }
}

// Runs only for a fully constructed object, so there is always a live mapping to remove.
SafetensorsFile::~SafetensorsFile()
{
    ::munmap(mapping_, size_);
}

bool SafetensorsFile::contains(std::string_view name) const
{
    return entries_.find(name) != entries_.end();
}

std::optional<std::string> SafetensorsFile::metadata(const std::string& key) const
{
    // An absent key is an ordinary answer here, whereas an absent tensor throws in entry().
    const auto found = metadata_.find(key);
    if (found == metadata_.end())
        return std::nullopt;
    return found->second;
}

const std::string& SafetensorsFile::dtype(std::string_view name) const
{
    return entry(name).dtype;
}

const SafetensorsFile::Shape& SafetensorsFile::shape(std::string_view name) const
{
    return entry(name).shape;
}

// Returns a copy that does not depend on the mapping. F32 bytes are copied as they are;
// checkedEntry() lets nothing else but F16 through, so the second half widens each value with
// halfToFloat().
std::vector<float> SafetensorsFile::floats(std::string_view name, const Shape& expected) const
{
    const Entry& found = checkedEntry(name, expected);
    const unsigned char* source = data(found);
    if (found.dtype == "F32") {
        std::vector<float> values((found.end - found.begin) / sizeof(float));
        std::memcpy(values.data(), source, found.end - found.begin);
        release(found);
        return values;
    }
    std::vector<float> values((found.end - found.begin) / sizeof(std::uint16_t));
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::uint16_t half = 0;
        // Copied rather than read through a pointer, since nothing checks that a tensor begins at
        // an aligned offset.
        std::memcpy(&half, source + i * sizeof half, sizeof half);
        values[i] = halfToFloat(half);
    }
    release(found);
    return values;
}

std::vector<std::uint16_t> SafetensorsFile::halves(std::string_view name, const Shape& expected) const
{
    const Entry& found = checkedEntry(name, expected);
    // Needed on top of checkedEntry(), which accepts F32 as well.
    if (found.dtype != "F16")
        fail(ModelError::Code::wrongTensor, fmt::format("tensor {}: got dtype {}, expected F16", name, found.dtype));
    std::vector<std::uint16_t> values((found.end - found.begin) / sizeof(std::uint16_t));
    std::memcpy(values.data(), data(found), found.end - found.begin);
    release(found);
    return values;
}

const SafetensorsFile::Entry& SafetensorsFile::entry(std::string_view name) const
{
    const auto found = entries_.find(name);
    if (found == entries_.end())
        fail(ModelError::Code::missingTensor, fmt::format("tensor {} is missing", name));
    return found->second;
}

// Dtype is tested before shape, so a tensor wrong in both is reported for its dtype. Shapes must
// agree in rank and in each extent; no reshaping is attempted.
const SafetensorsFile::Entry& SafetensorsFile::checkedEntry(std::string_view name, const Shape& expected) const
{
    const Entry& found = entry(name);
    if (found.dtype != "F32" && found.dtype != "F16")
        fail(ModelError::Code::wrongTensor, fmt::format("tensor {}: got dtype {}, expected F32 or F16", name, found.dtype));
    if (found.shape != expected)
        fail(ModelError::Code::wrongTensor, fmt::format("tensor {}: got shape {}, expected {}", name,
                                                        shapeText(found.shape), shapeText(expected)));
    return found;
}

const unsigned char* SafetensorsFile::data(const Entry& entry) const
{
    return static_cast<const unsigned char*>(mapping_) + dataStart_ + entry.begin;
}

// Called after a tensor has been copied out, so that its file pages stop counting towards resident
// memory. The mapping stays valid: a later read of the same tensor loads the pages from the file
// again.
void SafetensorsFile::release(const Entry& entry) const
{
    // Only whole pages of the tensor: a page it shares with a neighbour may be read again.
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data(entry));
    // Rounds the start up and the end down. With 4096-byte pages, a tensor from 5000 to 14000 past
    // a page boundary gives 8192 and 12288, one page to drop. One from 5000 to 6000 gives 8192 and
    // 4096, so nothing is dropped.
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t last = (begin + (entry.end - entry.begin)) / page * page;
    // Advice only: a failure leaves the pages resident, nothing else.
    if (first < last)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

// Never returns, which lets callers use a looked-up entry right after the check. Only the file's
// name goes into the message, not its folder.
void SafetensorsFile::fail(ModelError::Code code, const std::string& detail) const
{
    throw ModelError(code, fmt::format("{}: {}", path_.filename().string(), detail));
}

} // namespace quorv
