// quil add: one row added by hand, its values in a set expression, as a
// program adds one (DB_ADDROW).
#include <memory>
#include <string>

#include "../catalog.h"
#include "../command.h"

namespace quil::cli {
namespace {

// Hands one hand-typed set expression to the engine as a single row. RegisterAdd binds the
// arguments to shared options; parsing then runs RunAdd, which opens the catalog for writing,
// opens the table, adds the row and reports it. The values are not checked here, so what is wrong
// with them is the engine's to refuse.
constexpr const char* kDescription =
    "Adds one row to TABLE with the values of VALUES, a set expression: column = value\n"
    "items separated by \",\". A value is text between ^ characters (it may hold commas and\n"
    "blanks, but no ^), or unquoted text up to the next \",\". Columns not named take their\n"
    "defaults; AutoKey columns are numbered by the engine and cannot be named; the primary\n"
    "key must be given and unique. Dates are read in the picture YYYYMMDD.\n"
    "\n"
    "  quil add demo/srvca11.SC later \"problem = ^Printer jams, page 2^, name = ^Ann^\"";

struct AddOptions {
  std::string catalog;
  std::string table;
  std::string values;
};

int RunAdd(const AddOptions& options) {
  // The catalog must be declared before the table: locals are destroyed in reverse order, so the
  // table scope ends first.
  CatalogScope catalog;
  if (!catalog.Open(options.catalog, CatalogScope::Access::kWrite)) return kExitEngineFailure;
  const TableScope table(catalog.user(), options.table);
  if (!table) return kExitEngineFailure;
  if (DB_ADDROW(catalog.user(), table.handle(), options.values.c_str()) == 0)
    return kExitEngineFailure;
  PrintOut("Added 1 row to \"" + options.table + "\".\n");
  return kExitOk;
}

}  // namespace

void RegisterAdd(CLI::App& app) {
  // Shared ownership, because the callback runs after RegisterAdd has returned; its by-value
  // capture keeps the strings alive.
  auto options = std::make_shared<AddOptions>();
  CLI::App* add = app.add_subcommand("add", "Add one row to a table");
  add->footer(kDescription);
  add->add_option("CATALOG", options->catalog, "The catalog file")->required();
  add->add_option("TABLE", options->table, "The table")->required();
  add->add_option("VALUES", options->values, "The row's values: \"Column = value, ...\"")
      ->required();
  add->callback([options] { SetExitStatus(RunAdd(*options)); });
}

}  // namespace quil::cli
