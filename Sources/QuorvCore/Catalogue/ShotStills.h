// What shots and proposed shots share: the rule for a playable range of a clip, the choice
// of the still nearest a shot's start, and the shot's own still file under "shot-previews/".
// Internal to the catalogue.
#pragma once

#include "QuorvCore/Records/PreviewFrame.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace quorv {

// Character limits of organisation texts.
inline constexpr std::size_t kTitleLimit = 200;
inline constexpr std::size_t kRoleLimit = 100;
inline constexpr std::size_t kNotesLimit = 20'000;

// start finite and >= 0, duration finite and > 0, start before the clip's end, and the end
// at most 0.001 s past the clip's end (a duration-0 clip takes no shot).
bool isPlayableRange(double start, double duration, double clipDuration);

// The still whose actual time is nearest `start`; on a tie the earlier one in the list
// (the lower ordinal). None for no stills.
std::optional<PreviewFrame> nearestFrame(const std::vector<PreviewFrame>& frames, double start);

// A new storage-relative path "shot-previews/<UUID>.jpg".
std::string newShotStillPath();

// Writes the bytes to a temporary file beside the target and renames it over the target, so
// readers never see a partial still. Creates the folder when missing. Throws
// std::filesystem::filesystem_error.
void writeFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

// Copies the file in the same way (the target never holds a partial copy).
void copyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target);

// Deletes the files, ignoring failures: the copies of a save that did not happen.
void removeQuietly(const std::vector<std::filesystem::path>& files);

// At opening: deletes the files of "shot-previews/" in the storage folder that are not
// `named` (the framePath of every shot) and were last changed before the call: copies a
// crash left between their write and their transaction, and stills of removed shots.
// Deletions are confined to the cache folders; a failure is logged, never thrown.
void removeUnnamedShotStills(const std::filesystem::path& storage, const std::set<std::string>& named);

} // namespace quorv
