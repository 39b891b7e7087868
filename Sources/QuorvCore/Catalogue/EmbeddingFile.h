// One model's current embeddings in a flat file beside the catalogue, read through a
// read-only memory map, so the visual ranking reads no blob through SQLite and the vectors
// live in the page cache, not in the process's own memory. Never the source of truth: the
// file carries the catalogue's embedding version it was written at, and is written anew
// (whole, then renamed into place) when that version has moved.
#pragma once

#include "QuorvCore/Records/EmbeddingVector.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorv {

class EmbeddingFile {
public:
    // Writes a new file: rows are added one by one (vectors go straight to a ".pending-"
    // file beside the target), commit renames it into place. Dropped uncommitted, it leaves no
    // file. Throws std::filesystem::filesystem_error.
    class Writer {
    public:
        explicit Writer(std::filesystem::path target);
        ~Writer();
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;

        void add(std::string_view clipID, std::int64_t revision, std::string_view frameID, std::int64_t ordinal,
                 std::span<const std::uint8_t, kEmbeddingBlobSize> vector);
        void commit(std::int64_t version);

    private:
        struct RowEntry;
        void flush();

        std::filesystem::path target_;
        std::filesystem::path temporary_;
        int descriptor_ = -1;
        std::vector<std::uint8_t> pending_;
        std::vector<RowEntry> rows_;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> clips_;
        std::unordered_map<std::string, std::uint32_t> clipIndex_;
        std::string strings_;
    };

    // The mapped file, or nullptr when it is missing, unreadable or not a well-formed file of
    // this kind.
    static std::shared_ptr<const EmbeddingFile> open(const std::filesystem::path& file);

    ~EmbeddingFile();
    EmbeddingFile(const EmbeddingFile&) = delete;
    EmbeddingFile& operator=(const EmbeddingFile&) = delete;

    std::int64_t version() const noexcept { return version_; }
    std::size_t rowCount() const noexcept { return rowCount_; }
    std::size_t clipCount() const noexcept { return clipCount_; }
    std::string_view clipID(std::size_t clip) const;
    // The index of the clip with this id, if the file has rows of it.
    std::optional<std::uint32_t> clipIndex(std::string_view clipID) const;
    // The index of the row's clip, below clipCount().
    std::uint32_t clipOf(std::size_t row) const;
    std::int64_t revision(std::size_t row) const;
    std::string_view frameID(std::size_t row) const;
    std::int64_t ordinal(std::size_t row) const;
    std::span<const std::uint8_t, kEmbeddingBlobSize> vector(std::size_t row) const;

private:
    EmbeddingFile() = default;
    // Checks every offset and index against the mapped size; false when any is out of bounds.
    bool validate();

    const std::uint8_t* bytes_ = nullptr;
    std::size_t size_ = 0;
    std::int64_t version_ = 0;
    std::size_t rowCount_ = 0;
    std::size_t clipCount_ = 0;
    std::size_t rowTable_ = 0;
    std::size_t clipTable_ = 0;
    std::size_t strings_ = 0;
    // Clip ids (viewing the mapping) to their indexes, so a ranking looks its candidates up
    // without copying an id.
    std::unordered_map<std::string_view, std::uint32_t> clipIndexes_;
};

} // namespace quorv
