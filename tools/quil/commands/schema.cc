// quil schema: the engine's listing of a catalog, with --full also the
// optional lines that `quil create --from` reads back.
#include <memory>
#include <string>

#include "../catalog.h"
#include "../command.h"

namespace quil::cli {
namespace {

constexpr const char* kDescription =
    "Prints the schema text of the catalog: every table with its data file, its columns\n"
    "with type, width and default, its primary key, foreign keys and indexes.\n"
    "--full adds, per table, the lines the listing does not show (index name, formats,\n"
    "overflow and conversion settings, column ids, foreign-key options, a derived table's\n"
    "expression); `quil create --help` describes them. `quil schema --full A | quil create\n"
    "B --from -` makes a catalog file equal to A's.";

struct SchemaOptions {
  std::string catalog;
  bool full = false;
};

std::string WithoutCarriageReturns(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

int RunSchema(const SchemaOptions& options) {
  CatalogScope catalog;
  if (!catalog.Load(options.catalog)) return kExitEngineFailure;
  auto listing = SchemaListing(catalog.user(), catalog.name());
  if (!listing) return kExitEngineFailure;
  if (options.full) {
    const auto facts = ReadCatalogFacts(catalog.path());
    if (!facts) {
      PrintError("quil schema: cannot read the catalog file \"" + catalog.path() + "\".\n");
      return kExitEngineFailure;
    }
    listing = FullSchemaText(*listing, *facts);
  }
  PrintOut(WithoutCarriageReturns(*listing));
  return kExitOk;
}

}  // namespace

void RegisterSchema(CLI::App& app) {
  auto options = std::make_shared<SchemaOptions>();
  CLI::App* schema = app.add_subcommand("schema", "Print the schema text of a catalog");
  schema->footer(kDescription);
  schema->add_option("CATALOG", options->catalog, "The catalog file")->required();
  schema->add_flag("--full", options->full, "Add the optional lines that quil create reads");
  schema->callback([options] { SetExitStatus(RunSchema(*options)); });
}

}  // namespace quil::cli
