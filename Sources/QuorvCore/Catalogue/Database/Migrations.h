// The catalogue schema's named migrations (the schema itself is described in Migrations.cpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorv {

class Connection;

// Name of the table in which applied migration identifiers are recorded.
inline constexpr std::string_view kMigrationsTable = "schema_migrations";

// The identifiers of every migration, in the order they apply.
std::vector<std::string> migrationIdentifiers();

// Applies, on the writer outside any transaction, each migration not yet recorded, in
// order, each in a transaction of its own with foreign-key checks deferred to its end;
// stops after `lastIdentifier` when one is given. A failing migration is rolled back and
// thrown; those before it stay applied.
void applyMigrations(Connection& writer, std::string_view lastIdentifier = {});

// Creates the indexes that only speed reads up when they are missing: run on every opening,
// after the migrations (they are not migrations: the list of migration identifiers is
// fixed). The embeddings count of a model reads only this covering index.
void ensureReadIndexes(Connection& writer);

} // namespace quorv
