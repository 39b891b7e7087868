// The library catalogue: the one object of the process that owns catalogue.sqlite in the
// storage folder. Every library read and write goes through its methods, each running its
// database work as one transaction on the connection pool (reads on readers beside the one
// writer, writes serialised on the writer), so it is safe to call from any thread and holds
// no lock of its own. Mutations that the window and agents must notice increment the change
// counter library_state.generation in the same transaction.
//
// Implementation is split by topic: Catalogue.cpp (opening, migrations, change counter) and
// one Catalogue<Topic>.cpp per section below. Methods use read()/write() and the helpers of
// Database/CatalogueAccess.h, which only core .cpp files include.
#pragma once

#include "QuorvCore/Catalogue/InventoryRevision.h"
#include "QuorvCore/SourceAccess/SourceIO.h"
#include "QuorvCore/SourceAccess/SourceLookup.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace quorv {

class Connection;
class ConnectionPool;

struct CatalogueOptions {
    // How long a statement retries while another process holds the database file.
    std::chrono::milliseconds busyTimeout{5000};
    // Reader connections opened at most, beside the one writer.
    int readerCount = 4;
    // Admission and time limits of every read of a source folder.
    SourceIO::Limits sourceIO;
    // The file-system questions of source look-ups.
    SourceLookup::Probes sourceProbes = SourceLookup::systemProbes();
};

class Catalogue {
public:
    using InventoryRevision = quorv::InventoryRevision;

    // ---- Opening -------------------------------------------------------------------------
    // Creates the storage folder (with intermediate folders), opens the pool on
    // catalogue.sqlite there (created when missing) and applies the pending migrations.
    // Throws std::filesystem::filesystem_error or DatabaseError; no catalogue exists then.
    explicit Catalogue(std::filesystem::path storageURL, CatalogueOptions options = {});
    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // The storage folder; every stored cache path is relative to it.
    const std::filesystem::path& storageURL() const noexcept { return storageURL_; }

    // ---- Change counter ------------------------------------------------------------------
    // The change counter; 0 when its row is missing. One read.
    std::int64_t generation() const;

    // ---- Roots and the library snapshot --------------------------------------------------

    // ---- Scans and reconciliation --------------------------------------------------------

    // ---- Preparation queue ---------------------------------------------------------------

    // ---- Clip access, removal and cache clean-up -----------------------------------------

    // ---- Preparation summary and inventory -----------------------------------------------

    // ---- Collections, favourites and notes -----------------------------------------------

    // ---- Shotlists and shots -------------------------------------------------------------

    // ---- Agent shotlist proposals --------------------------------------------------------

    // ---- Source resolution ---------------------------------------------------------------
    // The governor through which every access to a source folder runs; lives as long as the
    // catalogue (stuck reads may outlive both, harmlessly).
    SourceIO& sourceIO() const noexcept { return *sourceIO_; }

    // ---- Search, embeddings and discovery states -----------------------------------------

private:
    // Run `work(Connection&)` in one read transaction / one write transaction and return its
    // result; an exception from the work rolls the transaction back and propagates.
    // Defined in Database/CatalogueAccess.h.
    template <class Work>
    auto read(Work&& work) const;
    template <class Work>
    auto write(Work&& work) const;

    // Made first, before the storage folder exists.
    std::unique_ptr<SourceIO> sourceIO_;
    // Shared with look-ups that may still run on a stuck worker after the catalogue is gone.
    std::shared_ptr<const SourceLookup> sourceLookup_;
    std::filesystem::path storageURL_;
    std::unique_ptr<ConnectionPool> pool_;
};

} // namespace quorv
