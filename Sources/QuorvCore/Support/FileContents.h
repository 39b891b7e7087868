// Whole-file reads and writes of the core's own small files (settings, configuration,
// tokenizer tables, stills). Paths are used as their bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace quorv {

// The file's bytes. Throws std::filesystem::filesystem_error when it cannot be opened or
// read in full.
std::string readWholeFile(const std::filesystem::path& file);

// The text's bytes, for the writers below.
inline std::span<const std::uint8_t> bytesOf(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Writes every byte to the open descriptor, retrying short and interrupted writes. Throws
// std::filesystem::filesystem_error naming `file` when a write fails.
void writeAll(int descriptor, std::span<const std::uint8_t> bytes, const std::filesystem::path& file);

// Replaces `target` with a file holding exactly `bytes` and the given permission bits:
// the bytes go to a temporary file beside it, are flushed to disk and then renamed over the
// target, so readers see the old file or the new one, never a part. Throws std::filesystem::filesystem_error; no temporary file is left behind.
void replaceFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                           mode_t permissions);

} // namespace quorv
