// A catalog opened for one command, tables opened in it, and the engine's
// schema listing of it.
#pragma once

#include <optional>
#include <string>

#include "dbcheck/catalog_file.h"
#include "quilbase.h"
#include "schema_text.h"

namespace quil::cli {

// The catalog file a CATALOG argument names: ".sc" is added when the last
// component has no extension.
std::string CatalogPath(std::string argument);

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

  // False after the engine's report when the catalog cannot be loaded or
  // opened (or the session not started). Opening brings the data files in
  // line with the catalog; Load alone changes no file.
  bool Open(const std::string& argument);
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
  bool Start(const std::string& argument, bool open);

  bool unload_ = false;
};

// The shell keeps its catalog loaded and open from one command to the next
// (a transaction may span commands); CatalogScope then leaves it loaded.
void HoldCatalog(const std::string& path, const std::string& name);
void ReleaseHeldCatalog(QXUSER user);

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
