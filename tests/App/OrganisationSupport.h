// Helpers of the organisation tests: direct edits of a catalogue copy, records of the model's
// snapshot, and waiting until the commands invoked so far have run to their end.
#pragma once

#include "App/Model/AppModel.h"

#include <filesystem>
#include <string>

namespace quorv::test {

// Runs SQL on the catalogue of the storage folder; a failure ends the test program.
void executeSQL(const std::filesystem::path& storage, const std::string& sql);

// The clip of the model's snapshot; a missing one ends the test program.
Clip snapshotClip(AppModel& model, const std::string& id);

// Invokes a command after those already invoked (opening the collection editor, closed
// again afterwards) and waits until it
// has applied, so that everything invoked before it has run to its end.
bool settle(AppModel& model);

// Makes a shotlist through the model and waits until it is open with its shots listed.
std::string openNewShotlist(AppModel& model);

} // namespace quorv::test
