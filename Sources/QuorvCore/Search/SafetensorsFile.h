// Read-only, memory-mapped access to one safetensors file. The format:
//
//   8 bytes   header length N, unsigned little-endian
//   N bytes   JSON object: for each tensor name {"dtype": "F32", "shape": [d0, d1, ...],
//             "data_offsets": [begin, end]}, plus an optional "__metadata__" object of
//             text values
//   rest      tensor data; offsets are relative to its start, end - begin is exactly the
//             element count times the dtype's size
//
// The constructor validates the whole header against the file size, so a truncated file
// or a malformed entry fails before any tensor is read. Tensors are copied out (widened to
// float32 when stored as F16), and the pages they were read from are dropped from memory;
// the mapping is released when the object goes away.
#pragma once

#include "QuorvCore/Search/ModelError.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorv {

class SafetensorsFile {
public:
    using Shape = std::vector<std::int64_t>;

    // Maps the file and validates its header. Throws ModelError (unreadable, malformed).
    explicit SafetensorsFile(const std::filesystem::path& path);
    ~SafetensorsFile();
    SafetensorsFile(const SafetensorsFile&) = delete;
    SafetensorsFile& operator=(const SafetensorsFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    bool contains(std::string_view name) const;
    std::optional<std::string> metadata(const std::string& key) const;

    // The stored dtype text ("F32", "F16", ...) and shape. Throw ModelError::missingTensor.
    const std::string& dtype(std::string_view name) const;
    const Shape& shape(std::string_view name) const;

    // The tensor as float32 values in storage order, after checking it is F32 or F16 and
    // has exactly the expected shape. Throws ModelError (missingTensor, wrongTensor).
    std::vector<float> floats(std::string_view name, const Shape& expected) const;
    // The raw values of an F16 tensor of the expected shape, for tables kept in half
    // precision. Throws ModelError (missingTensor, wrongTensor).
    std::vector<std::uint16_t> halves(std::string_view name, const Shape& expected) const;

private:
    struct Entry {
        std::string dtype;
        Shape shape;
        std::size_t begin = 0;
        std::size_t end = 0;
    };

    const Entry& entry(std::string_view name) const;
    const Entry& checkedEntry(std::string_view name, const Shape& expected) const;
    const unsigned char* data(const Entry& entry) const;
    // Drops the tensor's pages from memory once it is copied out, so a loading tower never
    // holds the whole file beside its own copy of the weights.
    void release(const Entry& entry) const;
    [[noreturn]] void fail(ModelError::Code code, const std::string& detail) const;

    std::filesystem::path path_;
    void* mapping_ = nullptr;
    std::size_t size_ = 0;
    std::size_t dataStart_ = 0;
    std::map<std::string, Entry, std::less<>> entries_;
    std::map<std::string, std::string> metadata_;
};

} // namespace quorv
