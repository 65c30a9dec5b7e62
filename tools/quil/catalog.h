// A catalog opened for one command, tables opened in it, and the engine's
// schema listing of it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "dbcheck/catalog_file.h"
#include "quilbase.h"
#include "schema_text.h"

namespace quil::cli {

// The catalog file a CATALOG argument names: ".sc" is added when the last
// component has no extension.
std::string CatalogPath(std::string argument);

// The engine's file names hold at most this many characters, directory
// included; a catalog's own files have names of at most 12 (8.3).
inline constexpr std::size_t kMaxFileName = 80;
inline constexpr std::size_t kMaxCatalogFileName = 12;

// Why a catalog's files cannot be made in `directory` (ANSI, absolute, with
// its final "/"), or "" when they can: the engine's file names hold at most
// kMaxFileName characters with their directory.
std::string DirectoryProblem(const std::string& directory);

// Why `argument` cannot name a catalog file, as a sentence for the person
// ("" when nothing is wrong with it): a directory (the catalogs in it are
// named), or a name longer than the engine's file names hold.
std::string CatalogArgumentProblem(const std::string& argument);

// The work the opening of a loaded catalog would do (QUIL_CATALOGPLAN): its
// lines, and whether a table's files need work (not only the backup copy).
// nullopt after the engine's report.
struct OpeningPlan {
  std::vector<std::string> lines;
  bool tables_need_work = false;
};
std::optional<OpeningPlan> PlanOpening(QXUSER user, const std::string& catalog_name);

// Prints the plan for a person: "quil: catalog "{name}" needs work before
// it can be used; nothing was changed:", the lines indented, and how `quil
// upgrade` applies it.
void PrintNeedsWork(const std::string& catalog_name, const std::string& argument,
                    const OpeningPlan& plan);

// The catalog file at `path` (ANSI, as the arguments are) read from its
// bytes, for the facts the engine's interface does not hand out; nullopt
// when it cannot be read or is not a catalog of the current layout. quil
// reads the file (never writes it); everything else it learns through the
// engine.
std::optional<dbcheck::CatalogFile> ReadCatalogFacts(const std::string& path);

// Loads and opens the catalog of a file for the session, and unloads it at
// the end of the command, unless the shell holds it for all its commands.
class CatalogScope {
 public:
  CatalogScope() = default;
  ~CatalogScope();
  CatalogScope(const CatalogScope&) = delete;
  CatalogScope& operator=(const CatalogScope&) = delete;

  // False after the report when the catalog cannot be loaded or opened (or
  // the session not started). Load changes no file. Open first asks the
  // engine what opening would do: when a table's files need work
  // (restructure, missing files, conversion, adoption, index files) it
  // prints the plan and fails, changing nothing -- only `quil upgrade`
  // does that work. kRead makes the session one that reads only, so that
  // nothing the command does changes a byte; kWrite lets the opening write
  // the backup copy when that is all it has to do.
  enum class Access { kRead, kWrite };
  bool Open(const std::string& argument, Access access);
  bool Load(const std::string& argument);

  // Keeps the catalog loaded past the scope, for all later commands of the
  // run (the shell's catalog).
  void Hold();

  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }
  QXUSER user() const { return user_; }

 private:
  QXUSER user_ = 0;
  std::string name_;
  std::string path_;
  bool Start(const std::string& argument);

  bool unload_ = false;
};

// The shell keeps its catalog loaded and open from one command to the next
// (a transaction may span commands); CatalogScope then leaves it loaded.
void HoldCatalog(const std::string& path, const std::string& name);
void ReleaseHeldCatalog(QXUSER user);

// Every file a catalog's tables keep beside the catalog file -- its backup
// copy ".sco", each base table's data file with its memo and binary-column
// files, its index files and its previous release's file -- whether it
// exists or not (full names, ANSI). `path` is the catalog file's.
std::vector<std::string> CatalogFiles(const dbcheck::CatalogFile& facts, const std::string& path);

// Whether a file of that name exists (in any letter case, as the engine
// finds it).
bool FileExists(const std::string& path);

// An open table, closed at the end of the scope.
class TableScope {
 public:
  TableScope(QXUSER user, const std::string& table);
  ~TableScope();
  TableScope(const TableScope&) = delete;
  TableScope& operator=(const TableScope&) = delete;

  QXTABLE handle() const { return table_; }
  explicit operator bool() const { return table_ != 0; }

 private:
  QXUSER user_;
  QXTABLE table_;
};

// The engine's schema listing of a loaded catalog (CR LF lines), or nullopt
// after its report.
std::optional<std::string> SchemaListing(QXUSER user, const std::string& catalog_name);

// A file name for temporary use, removed with the object.
class TempFile {
 public:
  TempFile();
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Whole files as bytes; nullopt (or false) when they cannot be read (written).
std::optional<std::string> ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace quil::cli
