// quil pack and quil reindex: a table's deleted rows removed for good, its
// index files rebuilt from the data file.
#include <memory>
#include <string>

#include "../catalog.h"
#include "../command.h"

namespace quil::cli {
namespace {

// Registers the pack and reindex commands, which differ only in their texts and in the engine
// function they end in. Register() stores that function as a TableCall in the command's callback,
// and RunOnTable() opens the catalog and the table before calling it.
struct TableOptions {
  std::string catalog;
  std::string table;
};

using TableCall = std::int16_t (*)(QXUSER, QXTABLE);

// Write access is requested for both commands, since either call changes files. The engine
// function reports success as nonzero, which is turned into the exit code here.
int RunOnTable(const TableOptions& options, TableCall call) {
  CatalogScope catalog;
  if (!catalog.Open(options.catalog, CatalogScope::Access::kWrite)) return kExitEngineFailure;
  const TableScope table(catalog.user(), options.table);
  if (!table) return kExitEngineFailure;
  return call(catalog.user(), table.handle()) != 0 ? kExitOk : kExitEngineFailure;
}

void Register(CLI::App& app, const char* name, const char* summary, const char* description,
              TableCall call) {
  auto options = std::make_shared<TableOptions>();
  CLI::App* command = app.add_subcommand(name, summary);
  command->footer(description);
  command->add_option("CATALOG", options->catalog, "The catalog file")->required();
  command->add_option("TABLE", options->table, "The table")->required();
  // The captured shared pointer keeps alive the fields that the options above write into during
  // parsing.
  command->callback([options, call] { SetExitStatus(RunOnTable(*options, call)); });
}

}  // namespace

void RegisterPackReindex(CLI::App& app) {
  Register(app, "pack", "Remove a table's deleted rows for good",
           "Removes the rows marked deleted from the data file and rebuilds the indexes; for a\n"
           "derived table, of each base table under it.",
           &DB_PACK);
  Register(app, "reindex", "Rebuild a table's index files",
           "Rebuilds every index file of TABLE from its data file.", &DB_REINDEX);
}

}  // namespace quil::cli
