// quil create --from: a new catalog from a schema text in the layout
// `quil schema` prints, with the optional lines of `quil schema --full`.
#include <algorithm>
#include <cctype>
#include <iostream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "../catalog.h"
#include "../command.h"
#include "../schema_text.h"
#include "../text.h"
#include "platform/platform.h"

namespace quil::cli {
namespace {

// Builds a catalog file from a schema text, stage by stage, and stops at the first stage that
// fails. RunCreate reads and parses the text, CheckWhole adds the faults that span lines, and
// DefaultIndexNames fills in missing index names; only then does the engine create the file.
// Definer replays the schema as engine calls, tying a refusal to its schema line. The files the
// written catalog names are looked for on disk, then it is loaded and opened once so that its
// table files are made. Definer dereferences optional fields that the earlier steps have checked
// or filled.
constexpr const char* kDescription =
    "Makes the catalog file CATALOG (it must not exist) from a schema text (\"-\" reads\n"
    "standard input) in the layout `quil schema` prints; the catalog's name is the one in\n"
    "its first line. After a table's keys and indexes, optional lines (printed by\n"
    "`quil schema --full`) give what the layout does not show:\n"
    "   Index Name \"CUST\"            index base name, 1 to 5 characters\n"
    "                                (default: from the data file name)\n"
    "   Format dBase4 NTX            dBase3 or dBase4, NDX or NTX (default dBase3 NDX)\n"
    "   Previous Extension \"DAT\"     previous-format data file extension (default none)\n"
    "   Character Overflows 3        1 error, 2 use the default, 3 cut (default 3)\n"
    "   Numeric Overflows 1          1 error, 2 use the default (default 1)\n"
    "   Conversion Errors 1          1 error, 2 use the default (default 1)\n"
    "   Column Ids 1, 2, 3           one per column (default 1 to n)\n"
    "   Foreign Key Options 36, 72   one per foreign key: the sum of 1 update cascade,\n"
    "                                2 update set default, 4 update restrict, 8 delete\n"
    "                                cascade, 16 delete set default, 32 delete restrict,\n"
    "                                64 nulls allowed (default 36)\n"
    "   Binary Default COLUMN \"x\"    a Binary column's default (default none)\n"
    "   Expression \"...\"             a derived table's relational expression (required)\n"
    "Errors name the line they were found on; nothing is created when there is one.";

// The data file format sits in the low byte and the index format in the byte above it, hence the
// factor 256.
constexpr std::int16_t kDefaultFormat = QXFormat_dBase3 + 256 * QXIndex_NDX;
// 4 + 32 = 36, the default the help text states: restrict on update and on delete, without nulls.
constexpr std::int16_t kDefaultForeignKeyOptions = QXFK_UpdateRestrict + QXFK_DeleteRestrict;

struct CreateOptions {
  std::string catalog;
  std::string from;
  bool adopt = false;
};

// Index base names default to the data file's name, made unique among the
// catalog's tables so that no two share index files.
void DefaultIndexNames(Schema& schema) {
  // Given names are reserved in a pass of their own, so that a default for an early table also
  // avoids a name written out for a later one. Upper-casing makes the comparison ignore case.
  std::set<std::string> taken;
  for (const SchemaTable& table : schema.tables) {
    if (table.index_name) taken.insert(Upper(*table.index_name));
  }
  for (SchemaTable& table : schema.tables) {
    if (table.derived || table.index_name) continue;
    std::string name;
    // Only the part before the first dot counts, and of it only letters, digits and underscores:
    // "my-file.dbf" gives MYFILE.
    for (const char c : Upper(table.file_name.substr(0, table.file_name.find('.')))) {
      if (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_') name += c;
    }
    name = name.substr(0, 5);
    if (name.empty()) name = "T";
    // Four characters are kept so that a digit still fits in the five allowed. CUSTOMER.DBF gives
    // CUSTO; if that is taken, CUST1 is tried, then CUST2, up to CUST9.
    const std::string base = name.substr(0, 4);
    for (char digit = '1'; taken.contains(name) && digit <= '9'; ++digit)
      name = base + digit;
    taken.insert(name);
    table.index_name = name;
  }
}

// What the engine would refuse only when the catalog is written, found on
// the line that causes it.
void CheckWhole(const Schema& schema, std::vector<SchemaError>* errors) {
  // All table names are gathered first, so a foreign key may reference a table that comes later in
  // the text, or its own table.
  std::set<std::string> names;
  for (const SchemaTable& table : schema.tables)
    names.insert(Upper(table.name));
  for (const SchemaTable& table : schema.tables) {
    if (table.derived) {
      // DefineDerived dereferences the expression without a test, so a missing one must be stopped
      // here.
      if (!table.expression)
        errors->push_back(
            {table.line, "derived table \"" + table.name + "\" needs its Expression line"});
      continue;
    }
    if (!table.primary_key)
      errors->push_back({table.line, "table \"" + table.name + "\" has no Primary Key line"});
    for (const SchemaKey& key : table.foreign_keys) {
      if (!names.contains(Upper(key.referenced_table)))
        errors->push_back({key.line, "the foreign key references table \"" + key.referenced_table +
                                         "\", which the schema lacks"});
    }
    // DefineBase indexes this list by column position; unequal sizes would read past its end or
    // leave ids unused. Without the line, ids run from 1.
    if (table.column_ids && table.column_ids->size() != table.columns.size())
      errors->push_back({table.column_ids_line,
                         "Column Ids lists " + std::to_string(table.column_ids->size()) +
                             " ids for " + std::to_string(table.columns.size()) + " columns"});
    if (table.foreign_key_options && table.foreign_key_options->size() != table.foreign_keys.size())
      errors->push_back({table.foreign_key_options_line,
                         "Foreign Key Options lists " +
                             std::to_string(table.foreign_key_options->size()) + " values for " +
                             std::to_string(table.foreign_keys.size()) + " foreign keys"});
  }
}

// Defines the catalog call by call; on the first refusal prints the line
// it came from with the engine's report.
class Definer {
 public:
  Definer(QXUSER user, std::string source) : user_(user), source_(std::move(source)) {}

  bool Define(const Schema& schema, QXCATALOG catalog) {
    for (const SchemaTable& table : schema.tables) {
      if (!(table.derived ? DefineDerived(catalog, table) : DefineBase(catalog, table)))
        return false;
    }
    return true;
  }

  // Prints `line`'s position and the engine's kept report; false.
  bool Refused(int line) {
    // The capture has to exist before DB_WARNING, which brings out the report the engine held back
    // while error handling was off.
    ReportCapture report;
    DB_WARNING(user_);
    PrintError(source_ + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " +
               Rendered(report.text()) + "\n");
    // The constant false lets callers write `call != 0 || Refused(line)` and return the result at
    // once.
    return false;
  }

 private:
  bool DefineDerived(QXCATALOG catalog, const SchemaTable& table) {
    return DB_DEFINEDERIVEDTABLE(user_, catalog, table.name.c_str(), table.expression->c_str()) !=
               0 ||
           Refused(table.line);
  }

  // Needs index_name set (DefaultIndexNames does it) and primary_key present (CheckWhole insists
  // on it); both are dereferenced untested. The order is table, columns, primary key, foreign
  // keys, indexes, then overflow rules, all on the one handle `def`.
  bool DefineBase(QXCATALOG catalog, const SchemaTable& table) {
    const QXTABLEDEF def =
        DB_DEFINETABLE(user_, catalog, table.name.c_str(), table.file_name.c_str(),
                       table.index_name->c_str(), table.format.value_or(kDefaultFormat),
                       table.previous_extension ? table.previous_extension->c_str() : nullptr);
    if (def == 0) return Refused(table.line);
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
      const SchemaColumn& column = table.columns[i];
      std::string default_text = column.default_text;
      // A Binary Default line names its column, compared without case, and replaces the text from
      // the column's own line; with several for one column the last wins.
      for (const auto& [name, text] : table.binary_defaults) {
        if (Upper(name) == Upper(column.name)) default_text = text;
      }
      // Positions count from 0 and default ids from 1, so the third column gets id 3.
      const std::int32_t id =
          table.column_ids ? (*table.column_ids)[i] : static_cast<std::int32_t>(i + 1);
      if (DB_DEFINECOLUMN(user_, def, column.name.c_str(), column.type, column.width,
                          column.decimals, default_text.c_str(), id) == 0)
        return Refused(column.line);
    }
    if (DB_DEFINEPK(user_, def, table.primary_key->columns.c_str()) == 0)
      return Refused(table.primary_key->line);
    for (std::size_t i = 0; i < table.foreign_keys.size(); ++i) {
      const SchemaKey& key = table.foreign_keys[i];
      const std::int16_t options =
          table.foreign_key_options ? (*table.foreign_key_options)[i] : kDefaultForeignKeyOptions;
      if (DB_DEFINEFK(user_, def, key.columns.c_str(), key.referenced_table.c_str(), options) == 0)
        return Refused(key.line);
    }
    for (const SchemaKey& index : table.indexes) {
      if (DB_DEFINEINDEX(user_, def, index.columns.c_str()) == 0) return Refused(index.line);
    }
    if (DB_SETCHARACTEROVERFLOWS(user_, def, table.character_overflows.value_or(3)) == 0 ||
        DB_SETNUMERICOVERFLOWS(user_, def, table.numeric_overflows.value_or(1)) == 0 ||
        DB_SETCONVERSIONERRORS(user_, def, table.conversion_errors.value_or(1)) == 0)
      return Refused(table.line);
    return true;
  }

  QXUSER user_;
  std::string source_;
};

// The schema text as the engine's Windows-1252: `quil schema` prints UTF-8,
// the engine's own listing file is Windows-1252 already.
std::optional<std::string> ReadSource(const std::string& from) {
  const std::optional<std::string> bytes =
      from == "-" ? std::string{std::istreambuf_iterator<char>(std::cin), {}}
                  : ReadFileBytes(Utf8FromAnsi(from));
  if (!bytes) return std::nullopt;
  std::string ansi;
  // Bytes that do not convert exactly are kept as they are and taken to be Windows-1252; plain
  // ASCII comes out the same either way.
  return AnsiFromUtf8Exact(*bytes, &ansi) ? ansi : *bytes;
}

// None of the files the new catalog's tables would use exists: the first
// opening would take them over (another catalog's files of the same names,
// whose data it would then restructure into this catalog's layout).
bool NoFileTaken(const std::string& path) {
  // The file names come from the catalog file itself, so this works only after DB_WRITECATALOG has
  // written it.
  const std::optional<dbcheck::CatalogFile> facts = ReadCatalogFacts(path);
  if (!facts) return true;
  std::string taken;
  for (const std::string& file : CatalogFiles(*facts, path)) {
    if (FileExists(file)) taken += (taken.empty() ? "" : ", ") + file;
  }
  if (taken.empty()) return true;
  PrintError("quil create: files the catalog's tables would use exist already: " + taken +
             ". Nothing was made. With --adopt the new catalog takes them over (its first "
             "opening reads them as its tables' files).\n");
  return false;
}

int RunCreate(const CreateOptions& options) {
  const std::string source = options.from == "-" ? "<stdin>" : options.from;
  const auto text = ReadSource(options.from);
  if (!text) {
    PrintError("quil create: cannot read \"" + source + "\".\n");
    return kExitEngineFailure;
  }
  std::vector<SchemaError> errors;
  Schema schema = ParseSchemaText(*text, &errors);
  // Cross-checks run on a cleanly parsed schema only; after a parse error, a skipped line could
  // bring follow-on errors.
  if (errors.empty()) CheckWhole(schema, &errors);
  if (!errors.empty()) {
    // CheckWhole goes table by table and kind by kind, so its errors are not in line order by
    // themselves.
    std::sort(errors.begin(), errors.end(),
              [](const SchemaError& a, const SchemaError& b) { return a.line < b.line; });
    for (const SchemaError& error : errors)
      PrintError(source + ":" + std::to_string(error.line) + ": " + error.message + "\n");
    return kExitEngineFailure;
  }
  DefaultIndexNames(schema);
  const QXUSER user = Session();
  if (user == 0) return kExitEngineFailure;
  const std::string path = CatalogPath(options.catalog);
  // With no slash in the path, find_last_of gives npos, npos + 1 wraps to 0 and the directory part
  // is empty.
  if (const std::string problem = DirectoryProblem(path.substr(0, path.find_last_of('/') + 1));
      !problem.empty()) {
    PrintError("quil create: " + problem + " Nothing was made.\n");
    return kExitEngineFailure;
  }
  const QXCATALOG catalog = DB_CREATECATALOG(user, schema.catalog_name.c_str(), path.c_str());
  if (catalog == 0) return kExitEngineFailure;
  // The engine's reports wait until the line they belong to is printed.
  DB_ENABLEERRORHANDLING(user, 0);
  Definer definer(user, source);
  // Refused(0) runs only when every definition was accepted and the write failed; 0 leaves out the
  // line, as no single one is to blame.
  const bool ok = definer.Define(schema, catalog) &&
                  (DB_WRITECATALOG(user, catalog) != 0 || definer.Refused(0));
  DB_ENABLEERRORHANDLING(user, 1);
  if (!ok) {
    // The catalog stays defined in this session until it ends; its file,
    // made empty by the engine, goes at once.
    FileDelete(path);
    return kExitEngineFailure;
  }
  if (!options.adopt && !NoFileTaken(path)) {
    FileDelete(path);
    return kExitEngineFailure;
  }
  // The first opening makes the tables' files (adopting the ones --adopt
  // let stand), so that the catalog is ready for every other command.
  if (DB_LOADCATALOG(user, schema.catalog_name.c_str(), path.c_str()) == 0)
    return kExitEngineFailure;
  // The result is kept so that the catalog is unloaded after a failed opening too.
  const bool opened = DB_OPENCATALOG(user, schema.catalog_name.c_str()) != 0;
  DB_UNLOADCATALOG(user, schema.catalog_name.c_str());
  return opened ? kExitOk : kExitEngineFailure;
}

}  // namespace

void RegisterCreate(CLI::App& app) {
  // CLI11 writes the parsed values into these strings by reference, after this function has
  // returned; the callback's copy of the pointer keeps them alive.
  auto options = std::make_shared<CreateOptions>();
  CLI::App* create = app.add_subcommand("create", "Make a catalog from a schema text");
  create->footer(kDescription);
  create->add_option("CATALOG", options->catalog, "The catalog file to make")->required();
  create->add_option("--from", options->from, "The schema text; - for standard input")->required();
  create->add_flag("--adopt", options->adopt,
                   "Take over table files of the same names that exist already");
  create->callback([options] { SetExitStatus(RunCreate(*options)); });
}

}  // namespace quil::cli
