// Reading library records from catalogue rows by column name (extra columns are ignored, an
// optional field reads NULL or a missing column as absent, a required one throws
// CodingError), and writing the records that are inserted whole.
#pragma once

#include "QuorvCore/Records/Clip.h"
#include "QuorvCore/Records/LibraryCollection.h"
#include "QuorvCore/Records/LibraryDirectory.h"
#include "QuorvCore/Records/LibraryRoot.h"
#include "QuorvCore/Records/PreviewFrame.h"
#include "QuorvCore/Records/ShotEntry.h"
#include "QuorvCore/Records/Shotlist.h"

namespace quorv {

class Connection;
class Row;

LibraryRoot readLibraryRoot(const Row& row);
LibraryDirectory readLibraryDirectory(const Row& row);
PreviewFrame readPreviewFrame(const Row& row);
// A row of "collections" with the computed column clipCount.
LibraryCollection readLibraryCollection(const Row& row);
Shotlist readShotlist(const Row& row);
ShotEntry readShotEntry(const Row& row);
// A row of the clip select list (ClipSelect.h); clips are built in no other way.
Clip readClip(const Row& row);

// Insert every column of the record into "roots" / "frames", absent optionals as NULL.
void insertLibraryRoot(Connection& db, const LibraryRoot& root);
void insertPreviewFrame(Connection& db, const PreviewFrame& frame);

} // namespace quorv
