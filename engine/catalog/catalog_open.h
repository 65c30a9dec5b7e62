// Catalog opening: bringing a loaded catalog's data files in line with its
// definitions before its tables are used, and the file work table opening
// shares with it (creating a table's files, building missing index files).
//
// The first DB_OPENCATALOG of a loaded catalog compares the catalog file
// with its backup copy (".sco", the catalog file as it was at the last
// successful opening), gives each base table a restructure status, does the
// work on temporary files, and only when all of it succeeded puts the new
// files in place, refreshes the backup and builds the index files that are
// missing. catalog_open.cc starts with the rules that keep data safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"
#include "schema/schema.h"

namespace quil::catalog {

using frame::Handle;

// Open catalog: the whole procedure, under the catalog's lock. Sets the
// catalog's open flag to the result. On failure the entries are in the
// session's warning list, the last one "Could not open the catalog
// "{catalog}".", and every file is as it was before the call (see the top
// of catalog_open.cc). Refuses (kBusy) while another opening of the same
// catalog file runs in this process.
Status OpenCatalog(frame::Session& session, schema::CatalogRecord& catalog);

// The plan of an opening (catalog_plan.cc): what opening `catalog` would
// do, one line per step in the order it would take them (a table's column
// changes on lines of their own, indented), and whether any table's data
// or index files need work -- as against the backup copy only. Changes no
// file: a restructure's rows are read and converted without being written.
// An open catalog has nothing left to do.
struct OpeningPlan {
  std::vector<std::string> lines;
  bool tables_need_work = false;
};
StatusOr<OpeningPlan> PlanOpening(frame::Session& session, schema::CatalogRecord& catalog);

// The opening of a session that reads only: open at once when no table
// needs work (a backup copy to write waits for an opening that writes),
// otherwise fails with "Catalog "{catalog}" cannot be opened for reading
// only: its files need work first.", the plan's lines and "Could not open
// the catalog "{catalog}".", changing no file.
Status OpenForReading(frame::Session& session, schema::CatalogRecord& catalog);

// Whether an opening of `catalog` is in progress (it yields at busy ticks,
// so other calls can run meanwhile).
bool OpeningInProgress(const schema::CatalogRecord& catalog);

// Creating a table's files: a new, empty data file for `table`'s columns at
// `file_name` (an extension is replaced by the data file's own), its memo
// file when it has Memo columns, and its binary-column file with the AutoKey
// counter `counter_start` when it has AutoKey or Binary columns (otherwise a
// binary-column file of that name is deleted). Derived tables fail.
Status CreateTableFiles(frame::Handle user, std::string_view file_name, std::int32_t counter_start,
                        const schema::TableDef& table);

// What the index builds of one call have shown: "Building index..." is
// shown at the first build, by beginning a busy notification when none is
// showing (the caller then ends it after its last table) or by changing the
// text of the one that is.
struct IndexBuildBusy {
  bool shown = false;
  bool begun = false;
};

// Building missing index files: every index of `table` whose file cannot be
// opened is built from the data file.
Status BuildMissingIndexes(frame::Handle user, const schema::CatalogRecord& catalog,
                           const schema::TableDef& table, IndexBuildBusy* busy);

// The file name `name` with the extension of its last name replaced by
// `extension` (which starts with "."), or `extension` appended when it has
// none.
std::string ReplaceExtension(std::string_view name, std::string_view extension);

}  // namespace quil::catalog
