/*
 * Checks the record types without a database: their JSON form, their derived values, their
 * defaults and the wording of library errors. Most of the JSON tests start from a complete valid
 * record, change one thing and look at whether encoding or decoding accepts it. A shared
 * round-trip helper compares the written keys with an explicit list, so adding a field to a record
 * means updating its list here. The remaining tests build records directly and ask them for names,
 * counts and ids.
 */
#include "QuorvCore/Catalogue/LibraryError.h"
#include "QuorvCore/Records/CataloguePreparation.h"
#include "QuorvCore/Records/Clip.h"
#include "QuorvCore/Records/LibraryCollection.h"
#include "QuorvCore/Records/LibraryRoot.h"
#include "QuorvCore/Records/LibrarySnapshot.h"
#include "QuorvCore/Records/MediaMetadata.h"
#include "QuorvCore/Records/ProposedShot.h"
#include "QuorvCore/Records/SearchHit.h"
#include "QuorvCore/Records/ShotEntry.h"
#include "QuorvCore/Records/Shotlist.h"
#include "QuorvCore/Support/CodingError.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <set>
#include <string>

namespace quorv {
namespace {

using nlohmann::json;

// Collects only the top-level keys. As a set they compare without regard to the order in which
// they were written.
std::set<std::string> keysOf(const json& object)
{
    std::set<std::string> keys;
    for (const auto& item : object.items())
        keys.insert(item.key());
    return keys;
}

// Encodes, checks the written keys, decodes back to an equal value, then removes each
// required key in turn and expects the decoding to refuse the object.
template <class Record>
void expectStrictRoundTrip(const Record& record, const std::set<std::string>& writtenKeys,
                           const std::set<std::string>& optionalKeys)
{
    // The conversion runs the record's own encoder. The result stays a JSON value and is never
    // turned into text, so a number such as 29.97 comes back as exactly the same double.
    const json encoded = record;
    EXPECT_EQ(keysOf(encoded), writtenKeys);
    EXPECT_EQ(encoded.get<Record>(), record);
    // Walks the written keys only, so an optional key is tried just when the record passed in has
    // a value for it. Callers therefore fill in every optional they list.
    for (const std::string& key : writtenKeys) {
        // A fresh copy for each pass, so that exactly one key is missing at a time.
        json partial = encoded;
        partial.erase(key);
        SCOPED_TRACE("without " + key);
        if (optionalKeys.contains(key)) {
            // Only requires that decoding succeeds; the value that results is not compared.
            EXPECT_NO_THROW(partial.get<Record>());
        } else {
            try {
                (void)partial.get<Record>();
                ADD_FAILURE() << "decoded without a required key";
            } catch (const CodingError& error) {
                EXPECT_EQ(error.code(), CodingError::Code::missingValue);
                // The error has to name the key that was taken out, which also proves that the
                // other keys were still accepted.
                EXPECT_EQ(error.key(), key);
            }
        }
    }
}

// Sets the optional capture time as well, so the encoded form contains every key. Tests that need
// it absent or wrong change their own copy.
MediaMetadata sampleMetadata()
{
    MediaMetadata metadata;
    metadata.duration = 12.5;
    metadata.width = 1920;
    metadata.height = 1080;
    metadata.codec = "H.264";
    metadata.captured = 1700000000.25;
    metadata.fields = {{"Video", "Duration", "0:12"}, {"Camera", "Make", "Acme"}};
    metadata.frameRate = 29.97;
    metadata.bitRate = 8e6;
    metadata.audioChannels = 2;
    return metadata;
}

TEST(RecordJSON, FullRecordsRoundTripAndRefuseMissingRequiredKeys)
{
    {
        // Each record has its own block so that the trace ends with it and a failure is reported
        // under the right name.
        SCOPED_TRACE("MediaMetadata");
        expectStrictRoundTrip(sampleMetadata(),
                              {"duration", "width", "height", "codec", "captured", "fields", "frameRate", "bitRate",
                               "audioChannels"},
                              {"captured"});
    }
    {
        SCOPED_TRACE("MetadataField");
        expectStrictRoundTrip(MetadataField{"Video", "Codec", "HEVC"}, {"section", "label", "value"}, {});
    }
    {
        SCOPED_TRACE("LibraryCollection");
        expectStrictRoundTrip(LibraryCollection{"C1", "Beach", "sunny", 1700000000.5, 3},
                              {"id", "name", "notes", "created", "clipCount"}, {});
    }
    {
        SCOPED_TRACE("Shotlist");
        expectStrictRoundTrip(Shotlist{"S1", "Opening", "C1", "", "Vertical (9:16)", 1.5, 2.5},
                              {"id", "title", "collectionID", "notes", "orientation", "created", "updated"},
                              {"collectionID"});
    }
    {
        SCOPED_TRACE("ShotEntry");
        // Three optionals belong to the clip behind the shot. The start and duration stay required
        // even for a shot without one.
        expectStrictRoundTrip(ShotEntry{"E1", "S1", 0, "A1", 2, 1.25, 3.5, "shot-previews/X.jpg", "hook", "n"},
                              {"id", "shotlistID", "position", "clipID", "revision", "start", "duration", "framePath",
                               "role", "notes"},
                              {"clipID", "revision", "framePath"});
    }
    {
        SCOPED_TRACE("ProposedShot");
        // Unlike a stored shot, a proposed one must name its clip and revision, so no key is
        // optional.
        expectStrictRoundTrip(ProposedShot{"A1", 3, 0.5, 2, "wide"}, {"clipID", "revision", "start", "duration", "notes"},
                              {});
    }
    {
        SCOPED_TRACE("CataloguePreparation");
        expectStrictRoundTrip(CataloguePreparation{true, 1, 2, 3, {"R1", "R2"}},
                              {"scanning", "pending", "running", "failed", "incompleteSources"}, {});
    }
}

TEST(RecordJSON, AbsentOptionalsAreLeftOut)
{
    MediaMetadata metadata = sampleMetadata();
    metadata.captured.reset();
    const json encodedMetadata = metadata;
    EXPECT_FALSE(encodedMetadata.contains("captured"));
    EXPECT_EQ(encodedMetadata.get<MediaMetadata>(), metadata);

    const ShotEntry gap{"E2", "S1", 1, std::nullopt, std::nullopt, 0, 0, std::nullopt, "", ""};
    EXPECT_TRUE(gap.isGap());
    const json encodedGap = gap;
    // Of the ten keys of a full shot, the three absent optionals are left out and not written as
    // null, which leaves seven.
    EXPECT_EQ(keysOf(encodedGap), (std::set<std::string>{"id", "shotlistID", "position", "start", "duration", "role", "notes"}));

    const Shotlist loose{"S2", "Loose", std::nullopt, "", "Original", 1, 1};
    EXPECT_FALSE(json(loose).contains("collectionID"));
    // A null optional reads as absent, like a missing key.
    json withNull = json(loose);
    withNull["collectionID"] = nullptr;
    EXPECT_EQ(withNull.get<Shotlist>(), loose);
}

TEST(RecordJSON, RefusesNonFiniteNumbersAndWrongTypes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto encode = [](const auto& record) { return json(record); };
    MediaMetadata metadata = sampleMetadata();
    metadata.frameRate = nan;
    EXPECT_THROW(encode(metadata), CodingError);
    // Starts again from the sample, because the bad frame rate left in place would make the next
    // check pass by itself.
    metadata = sampleMetadata();
    // An optional number is checked too once it has a value.
    metadata.captured = std::numeric_limits<double>::infinity();
    EXPECT_THROW(encode(metadata), CodingError);
    EXPECT_THROW(encode(ProposedShot{"A1", 1, nan, 1, ""}), CodingError);
    EXPECT_THROW(encode(ShotEntry{"E", "S", 0, std::nullopt, std::nullopt, 0, nan, std::nullopt, "", ""}), CodingError);

    struct Case {
        const char* name;
        const char* key;
        json value;
    };
    // Every value replaces one key of an otherwise valid object. Nothing is converted to fit:
    // 1920.5 is not cut to 1920, "2" is not read as 2 and true does not count as 1. The incomplete
    // field entry shows that errors inside the list reach the caller.
    const Case cases[] = {
        {"fractional integer", "width", 1920.5},
        {"integer as text", "audioChannels", "2"},
        {"number as text", "duration", "12.5"},
        {"boolean for a number", "bitRate", true},
        {"fields not a list", "fields", json::object()},
        {"field missing its label", "fields", json::array({{{"section", "Video"}, {"value", "x"}}})},
        {"captured as text", "captured", "2024-01-01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json encoded = json(sampleMetadata());
        encoded[c.key] = c.value;
        EXPECT_THROW(encoded.get<MediaMetadata>(), CodingError);
    }
    EXPECT_THROW(json::array().get<MediaMetadata>(), CodingError);
    // The reverse of the boolean case above: the number 1 is not taken for true. The other keys
    // are valid, so only "scanning" can cause the refusal.
    EXPECT_THROW((json{{"scanning", 1}, {"pending", 0}, {"running", 0}, {"failed", 0}, {"incompleteSources", json::array()}})
                     .get<CataloguePreparation>(),
                 CodingError);
}

TEST(RecordJSON, StoredMetadataWithoutFrameRateDoesNotDecode)
{
    // The capture time is missing as well, but that is optional; the frame rate is what makes
    // decoding fail, as it has no fallback value.
    const json stored = json::parse(R"({"duration":3,"width":640,"height":360,"codec":"avc1","fields":[],)"
                                    R"("bitRate":1000,"audioChannels":0})");
    EXPECT_THROW(stored.get<MediaMetadata>(), CodingError);
}

TEST(Records, ClipNameDropsTheLastExtension)
{
    // Only the last path component counts, and only its last dot. So "clip.final.mov" keeps
    // "clip.final", and the dot in "A.dir" is ignored. A name whose only dot comes first ends up
    // empty, which differs from what the standard path stem gives.
    const std::pair<const char*, const char*> cases[] = {
        {"clip.mov", "clip"}, {"A/B/clip.final.mov", "clip.final"}, {"A/README", "README"}, {".hidden", ""},
        {"A.dir/file", "file"},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        Clip clip;
        clip.relativePath = path;
        EXPECT_EQ(clip.name(), expected);
    }
}

TEST(Records, SnapshotCountsFollowStatusWords)
{
    LibrarySnapshot empty;
    EXPECT_EQ(empty.ready() + empty.failures() + empty.unavailable() + empty.pending() + empty.inventoryCount(), 0);
    EXPECT_EQ(empty.generation, 0);

    LibrarySnapshot snapshot;
    // Pending and running clips are counted together, which gives 2. A removed clip falls in none
    // of the four groups: they add up to 2 + 1 + 1 + 2 = 6, while the inventory holds all 7.
    for (const char* status : {"ready", "ready", "failed", "missing", "pending", "running", "removed"}) {
        Clip clip;
        clip.status = status;
        snapshot.clips.push_back(clip);
    }
    EXPECT_EQ(snapshot.ready(), 2);
    EXPECT_EQ(snapshot.failures(), 1);
    EXPECT_EQ(snapshot.unavailable(), 1);
    EXPECT_EQ(snapshot.pending(), 2);
    EXPECT_EQ(snapshot.inventoryCount(), 7);
}

TEST(Records, IdentitiesAndDefaults)
{
    // The id joins section and label and leaves out the value, so two fields that share both also
    // share an id.
    EXPECT_EQ((MetadataField{"Video", "Duration", "1:00"}).id(), "Video:Duration");
    Clip clip;
    clip.id = "A1";
    // The hit takes its identity from the clip alone; neither the still nor the score changes it.
    EXPECT_EQ(SearchHit(clip, std::nullopt, std::nullopt).id(), SearchHit(clip, PreviewFrame{}, 0.5f).id());
    LibraryRoot root;
    root.id = "R";
    // A root that sets nothing but its id counts as a connected, available local folder.
    EXPECT_EQ(root.sourceType, "local");
    EXPECT_EQ(root.connectionState, "connected");
    EXPECT_FALSE(root.bookmark.has_value());
    EXPECT_TRUE(root.available);
}

TEST(Records, LibraryErrorMessages)
{
    using Code = LibraryError::Code;
    const std::pair<Code, const char*> cases[] = {
        {Code::overlappingRoot, "This folder is already inside a connected library, or contains one. Choose a separate folder."},
        {Code::noVideoTrack, "This file has no readable video track."},
        {Code::unreadableVideo, "This video could not be opened by this system."},
        {Code::sourceChanged, "The source changed while previews were being prepared. Rescan to try again."},
        {Code::invalidRange, "Choose a range within the clip, with the end after the start."},
    };
    // Compares the characters, since the message is a C string and plain equality would compare
    // pointers.
    for (const auto& [code, message] : cases)
        EXPECT_STREQ(LibraryError(code).what(), message);
    EXPECT_EQ(LibraryError(Code::sourceChanged), LibraryError(Code::sourceChanged));
}

} // namespace
} // namespace quorv
