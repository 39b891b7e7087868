/*
 * Builds a benchmark library by inserting rows directly with SQL, without scanning or decoding
 * footage. The constructor makes a temporary folder, opens the catalogue and a connection pool on
 * it, inserts all rows in one write, and then moves the write-ahead log into the database file.
 * One generator feeds the durations, search texts and embeddings in insertion order, and the query
 * vector last. close() gives up both handles but keeps the files, which the destructor deletes.
 */
#include "Support/SyntheticCatalogue.h"

#include "QuorvCore/Catalogue/Database/CatalogueAccess.h"
#include "QuorvCore/Records/EmbeddingVector.h"
#include "QuorvCore/Search/CLIPEncoder.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

#include <stdlib.h>

namespace quorv::bench {

namespace {

// Normally distributed components, scaled to length 1, give directions spread evenly over the
// sphere. The squares are summed over the whole vector before the division: (3, 4) sums to 25 and
// becomes (0.6, 0.8).
std::vector<float> randomUnitVector(std::mt19937& random)
{
    std::normal_distribution<float> normal;
    std::vector<float> vector(kEmbeddingDimensions);
    float norm = 0;
    for (float& value : vector) {
        value = normal(random);
        norm += value * value;
    }
    for (float& value : vector)
        value /= std::sqrt(norm);
    return vector;
}

// Search text as the metadata stage writes it: folded key/value lines of camera, lens,
// location and format details, 1 to 4 KB per clip.
std::string searchText(std::mt19937& random)
{
    static const std::vector<std::string> words = {
        "canon",     "sony",   "fujifilm", "panasonic", "ilce-7sm3", "xf 16-55mm f2.8", "h.264",  "hevc",
        "prores 422", "1920x1080", "3840x2160", "23.976 fps", "29.97", "stereo", "aac",     "lpcm",
        "beach",     "sunset", "harbour",  "mountain",  "cafe",     "plage",           "market", "street",
        "iso 800",   "f/4.0",  "1/50 s",   "slog3",     "rec709",   "latitude 43.29",  "longitude 5.37",
        "creation date 2024-06-14t19:42:07+0200", "make", "model", "software version 2.01", "timecode 01:02:03:04"};
    std::uniform_int_distribution<std::size_t> size(1024, 4096);
    std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1);
    const std::size_t target = size(random);
    std::string text;
    // Stops at the first length that reaches the target, so a text can run a little past 4096
    // characters. About one separator in four is a newline.
    while (text.size() < target) {
        text += words[pick(random)];
        text += pick(random) % 4 == 0 ? "\n" : " ";
    }
    return text;
}

} // namespace

const std::string SyntheticCatalogue::kModel(CLIPEncoder::modelID);

int SyntheticCatalogue::defaultClipCount()
{
    const char* value = std::getenv("QUORV_BENCH_CLIPS");
    // atoi() gives 0 for text that isn't a number, so "abc", "0" and "-5" all end up as one clip.
    return value ? std::max(1, std::atoi(value)) : 100'000;
}

SyntheticCatalogue::SyntheticCatalogue(Options options)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quorv-bench-XXXXXX").string();
    // mkdtemp() replaces the X's in place, so pattern holds the real folder name only after this
    // call.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    storage_ = pattern;
    catalogue_ = std::make_unique<Catalogue>(storage_);
    pool_ = std::make_unique<ConnectionPool>(storage_ / "catalogue.sqlite", ConnectionPool::Options{});
    // The fixed seed repeats the same sequence on each run with the same standard library, which
    // keeps timings of separate runs comparable.
    std::mt19937 random(42);
    std::uniform_real_distribution<double> duration(1, 120);
    constexpr int kFolders = 97;
    pool_->write([&](Connection& db) {
        db.execute("INSERT INTO roots(id,path,name) VALUES('R','/footage','footage')");
        if (options.folderRows)
            for (int f = 0; f < kFolders; ++f) {
                const std::string folder = "shoot-" + std::to_string(f);
                db.execute("INSERT INTO directories(id,rootID,relativePath,name,lastSeen) VALUES(?,'R',?,?,'SCAN')",
                           "R:" + folder, folder, folder);
            }
        for (int i = 0; i < options.clips; ++i) {
            // Counting from 1,000,000 keeps the numbers at seven digits for up to nine million
            // clips, so ids sort as text in clip order: clip-1000009 comes before clip-1000010.
            const std::string id = "clip-" + std::to_string(1'000'000 + i);
            // Clips go round the folders in turn: clip 100 lands in shoot-3 as shoot-3/C100.mov,
            // and clip 99 in shoot-2 as shoot-2/C99.mp4, since each third clip is an .mp4.
            const std::string folder = "shoot-" + std::to_string(i % kFolders);
            db.execute("INSERT INTO assets(id,rootID,relativePath,directory,identity,size,modified,lastSeen,added,"
                       "duration,width,height,codec) VALUES(?,'R',?,?,?,1000,?,'SCAN',1,?,1920,1080,'hevc')",
                       id, folder + "/C" + std::to_string(i) + (i % 3 ? ".mov" : ".mp4"), folder, id, 1.0 * i,
                       duration(random));
            db.execute("INSERT INTO jobs(assetID,revision,state,priority) VALUES(?,1,'ready',0)", id);
            // One reel word per clip, each in a tenth of the clips.
            db.execute("INSERT INTO details(assetID,revision,json,searchText) VALUES(?,1,'{}',?)", id,
                       searchText(random) + " reel" + std::to_string(i % 10));
            // Relative to storage_, as the frames rows store it: still 3 of clip 0 is
            // previews/clip-1000000/r1/3.jpg. The folder must exist before the stills are written,
            // because ofstream doesn't create one.
            const std::string stillFolder = "previews/" + id + "/r1";
            if (options.stillFiles)
                std::filesystem::create_directories(storage_ / stillFolder);
            for (int s = 0; s < kStillsPerClip; ++s) {
                const std::string frame = id + "-" + std::to_string(s);
                const std::string path = stillFolder + "/" + std::to_string(s) + ".jpg";
                db.execute("INSERT INTO frames(id,assetID,ordinal,requested,actual,path) VALUES(?,?,?,0,0,?)", frame,
                           id, s, path);
                if (options.stillFiles)
                    std::ofstream(storage_ / path) << 'j';
                std::vector<float> vector = randomUnitVector(random);
                db.execute("INSERT INTO embeddings(frameID,assetID,revision,model,vector) VALUES(?,?,1,?,?)", frame,
                           id, kModel, encodeEmbedding(vector));
                // The vectors lie end to end without separators: still s of clip i starts at (i *
                // kStillsPerClip + s) * kEmbeddingDimensions.
                if (options.keepVectors)
                    vectors_.insert(vectors_.end(), vector.begin(), vector.end());
            }
        }
    });
    // Written in one transaction, the library would otherwise be read through a write-ahead
    // log of several gigabytes, every page looked up there first; an application's catalogue,
    // written in small transactions, is checkpointed as it goes.
    pool_->withWriter([](Connection& db) { db.executeScript("PRAGMA wal_checkpoint(TRUNCATE)"); });
    // Drawn after all the rows, so the query changes with the number of clips but not with
    // folderRows, stillFiles or keepVectors, which draw nothing.
    query_ = randomUnitVector(random);
}

SyntheticCatalogue::~SyntheticCatalogue()
{
    // The handles must go before the folder does; left to the members' own destruction, they would
    // still be open during remove_all(). After an earlier close() this call does nothing.
    close();
    std::filesystem::remove_all(storage_);
}

void SyntheticCatalogue::close()
{
    // Released in the reverse order of opening. From here on catalogue() and pool() must not be
    // called, as they dereference these pointers; storage(), query() and vectors() stay usable.
    pool_.reset();
    catalogue_.reset();
}

} // namespace quorv::bench
