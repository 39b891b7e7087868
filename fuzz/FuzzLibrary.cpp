/*
 * Builds a small catalogue on disk with agent services over it: the catalogue opens first, a
 * separate pool then seeds rows into the same database file and writes the still files, and the
 * services come last.
 */
#include "FuzzLibrary.h"

#include "Catalogue/CatalogueFixture.h"

#include "QuorvCore/Catalogue/Database/ConnectionPool.h"
#include "QuorvCore/Catalogue/Database/RecordRows.h"

#include <fstream>

namespace quorv::fuzz {

FuzzLibrary::FuzzLibrary()
{
    const std::filesystem::path storage = dir_ / "Storage";
    catalogue_ = std::make_unique<Catalogue>(storage);
    ConnectionPool pool(storage / "catalogue.sqlite", {});
    pool.write([&](Connection& db) {
        test::seedRoot(db, "R");
        test::seedClip(db, {.id = "A", .rootID = "R", .relativePath = "A.mov"});
        db.execute("UPDATE assets SET duration=60 WHERE id='A'");
        for (int ordinal = 0; ordinal < 2; ++ordinal) {
            // Ordinal 1 gives still A-F1 at 30 s, stored in previews/A/r1/frame-01.jpg, with the
            // text "still A-F1" as its bytes.
            const PreviewFrame frame{"A-F" + std::to_string(ordinal), "A", ordinal, ordinal * 30.0, ordinal * 30.0,
                                     "previews/A/r1/frame-0" + std::to_string(ordinal) + ".jpg"};
            insertPreviewFrame(db, frame);
            std::filesystem::create_directories((storage / frame.path).parent_path());
            std::ofstream(storage / frame.path, std::ios::binary) << "still " << frame.id;
        }
    });
    services_ = std::make_unique<test::AgentServices>(*catalogue_, modelFolder());
}

FuzzLibrary::~FuzzLibrary()
{
    // The services were built over the catalogue, so they go before it.
    services_.reset();
    catalogue_.reset();
}

} // namespace quorv::fuzz
