/*
 * Takes a catalog argument from the command line to a catalog loaded, and if wanted opened, in the
 * engine, and unloads it again when its scope ends. The argument is checked and made a full path,
 * the catalog's name is read from the file, and the engine then works by that name. Opening first
 * asks the engine for its plan and refuses a catalog whose tables need work. One catalog can be
 * held beyond its scope in a process-wide variable, and later scopes on the same path reuse it
 * without loading or unloading. The rest lists a catalog's files and wraps tables, temporary files
 * and file contents.
 */
#include "catalog.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "command.h"
#include "platform/platform.h"
#include "text.h"

namespace quil::cli {
namespace {

struct HeldCatalog {
  std::string path;
  std::string name;
};
// Empty while no catalog is held. Paths are compared as plain strings, so the one stored must be
// in the form CatalogPath returns.
std::optional<HeldCatalog> g_held;

std::string CatalogNameOf(const std::string& path) {
  if (const auto facts = ReadCatalogFacts(path); facts) return facts->name;
  // Not readable as a catalog: the file's stem, so that the engine reports
  // what is wrong with the file.
  std::string name = path.substr(path.find_last_of("/\\") + 1);
  // Cuts at the first dot, so "/data/sales.v2.sc" gives "sales".
  return name.substr(0, name.find('.'));
}

}  // namespace

// The reader's error text is dropped here; callers learn just that the facts could not be read.
std::optional<dbcheck::CatalogFile> ReadCatalogFacts(const std::string& path) {
  dbcheck::CatalogFile catalog;
  std::string error;
  if (!dbcheck::ReadCatalogFile(Utf8FromAnsi(path), &catalog, &error)) return std::nullopt;
  return catalog;
}

// Adds ".sc" when the last part of the path has no dot: in /data, "stock" becomes
// "/data/stock.sc", while "stock.old" keeps its extension. Looking at the last part alone lets
// "my.dir/stock" get the extension too. If no absolute path can be formed, the argument is
// returned with just that addition.
std::string CatalogPath(std::string argument) {
  const std::size_t slash = argument.find_last_of("/\\");
  const std::string last = slash == std::string::npos ? argument : argument.substr(slash + 1);
  if (last.find('.') == std::string::npos) argument += ".sc";
  // The engine opens catalogs by their full path.
  std::error_code error;
  const std::filesystem::path absolute =
      std::filesystem::absolute(std::filesystem::path(Utf8FromAnsi(argument)), error);
  // Normalised by text alone, so "a/../b" becomes "b" without consulting the disk or following
  // links.
  return error ? argument : AnsiFromUtf8(absolute.lexically_normal().string());
}

// Returns an empty string when the argument will do, otherwise the end of an error message. The
// directory test uses the argument as given, before CatalogPath would add an extension to it.
std::string CatalogArgumentProblem(const std::string& argument) {
  std::error_code error;
  const std::filesystem::path given(Utf8FromAnsi(argument));
  if (std::filesystem::is_directory(given, error)) {
    std::vector<std::string> catalogs;
    for (const auto& entry : std::filesystem::directory_iterator(given, error)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && Upper(entry.path().extension().string()) == ".SC")
        catalogs.push_back(name);
    }
    // A directory is read in no particular order; sorting makes the message the same each time.
    std::sort(catalogs.begin(), catalogs.end());
    std::string list;
    for (const std::string& name : catalogs)
      list += (list.empty() ? "" : ", ") + name;
    return "\"" + argument + "\" is a directory; name a catalog file in it" +
           (list.empty() ? " (it holds none)." : " (it holds " + AnsiFromUtf8(list) + ").");
  }
  const std::string path = CatalogPath(argument);
  // Measured on the full path, so a short argument can still fail in a deep directory.
  if (path.size() > kMaxFileName) {
    return "the catalog file \"" + path + "\" has a name of " + std::to_string(path.size()) +
           " characters with its directory; the engine's file names have at most " +
           std::to_string(kMaxFileName) + ".";
  }
  return {};
}

// Expects the directory with its final slash, which counts towards the length. It reserves room
// for the longest name a catalog's file can have, so a directory that passes has room for any of
// them.
std::string DirectoryProblem(const std::string& directory) {
  if (directory.size() + kMaxCatalogFileName <= kMaxFileName) return {};
  return "the directory \"" + directory + "\" has " + std::to_string(directory.size()) +
         " characters; the engine's file names have at most " + std::to_string(kMaxFileName) +
         " with their directory, and a catalog's files have names of up to " +
         std::to_string(kMaxCatalogFileName) + ", so its directory may have at most " +
         std::to_string(kMaxFileName - kMaxCatalogFileName) + " (its final \"/\" included).";
}

std::optional<OpeningPlan> PlanOpening(QXUSER user, const std::string& catalog_name) {
  int16_t tables_need_work = 0;
  // Most plans fit the first buffer; a longer one is asked for again.
  std::string text(16 * 1024, '\0');
  for (;;) {
    const int32_t length = QUIL_CATALOGPLAN(user, catalog_name.c_str(), text.data(),
                                            static_cast<int32_t>(text.size()), &tables_need_work);
    if (length < 0) return std::nullopt;
    // The result counts as complete only if it leaves room for a terminator. From a buffer of
    // 16384, a length of 16384 or 20000 leads to another call with 16385 or 20001 bytes. The loop
    // also copes with a plan that has grown between calls.
    if (static_cast<std::size_t>(length) < text.size()) {
      text.resize(static_cast<std::size_t>(length));
      break;
    }
    text.assign(static_cast<std::size_t>(length) + 1, '\0');
  }
  OpeningPlan plan;
  plan.tables_need_work = tables_need_work != 0;
  for (std::size_t at = 0; at < text.size();) {
    // Text after the last line break still counts as a line: "a\r\nb" gives "a" and "b", while
    // "a\r\n" gives just "a" because the position then equals the size.
    const std::size_t end = std::min(text.find("\r\n", at), text.size());
    plan.lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return plan;
}

void PrintNeedsWork(const std::string& catalog_name, const std::string& argument,
                    const OpeningPlan& plan) {
  std::string text = "quil: catalog \"" + catalog_name +
                     "\" needs work before it can be used; nothing was changed:\n";
  for (const std::string& line : plan.lines)
    text += "  " + line + "\n";
  text += "Run `quil upgrade " + argument +
          "` to see what the work does and to apply it (a copy of every file it rewrites is "
          "kept).\n";
  PrintError(text);
}

// A catalog loaded here stays marked for unloading when the plan or the opening fails, so the
// destructor cleans up after each early return.
bool CatalogScope::Open(const std::string& argument, Access access) {
  if (!Start(argument)) return false;
  if (!unload_) return true;  // The shell's catalog, open already.
  const std::optional<OpeningPlan> plan = PlanOpening(user_, name_);
  if (!plan) return false;
  if (plan->tables_need_work) {
    PrintNeedsWork(name_, argument, *plan);
    return false;
  }
  // Set before the opening, so that the catalog is opened under it.
  if (access == Access::kRead) QUIL_SETREADONLY(user_, 1);
  return DB_OPENCATALOG(user_, name_.c_str()) != 0;
}

// Stops after loading, without asking for the plan or opening, so a catalog that needs work is not
// refused here.
bool CatalogScope::Load(const std::string& argument) {
  return Start(argument);
}

// Fills in the user, path and name that the other methods rely on. A path equal to the held one
// takes over its name and leaves unload_ alone, which is how Open knows the catalog is already
// open.
bool CatalogScope::Start(const std::string& argument) {
  user_ = Session();
  if (user_ == 0) return false;
  if (const std::string problem = CatalogArgumentProblem(argument); !problem.empty()) {
    PrintError("quil: " + problem + "\n");
    return false;
  }
  path_ = CatalogPath(argument);
  if (g_held && g_held->path == path_) {
    name_ = g_held->name;
    return true;
  }
  name_ = CatalogNameOf(path_);
  if (DB_LOADCATALOG(user_, name_.c_str(), path_.c_str()) == 0) return false;
  // Set after the load has succeeded, so the destructor does not unload a catalog that was not
  // loaded by this scope.
  unload_ = true;
  return true;
}

CatalogScope::~CatalogScope() {
  if (unload_) DB_UNLOADCATALOG(user_, name_.c_str());
}

// Hands the catalog over to g_held. Clearing unload_ is what lets it survive this scope; from then
// on ReleaseHeldCatalog unloads it.
void CatalogScope::Hold() {
  HoldCatalog(path_, name_);
  unload_ = false;
}

void HoldCatalog(const std::string& path, const std::string& name) {
  g_held = HeldCatalog{path, name};
}

// Does nothing to the engine when no catalog is held, so it may be called more than once.
void ReleaseHeldCatalog(QXUSER user) {
  if (g_held) DB_UNLOADCATALOG(user, g_held->name.c_str());
  g_held.reset();
}

// Builds the names from the catalog's facts without looking at the disk, so a listed file need not
// exist; the catalog file itself is not in the list. For "/d/stock.sc" with a table in "ITEMS.DBF"
// that has a memo column, it gives "/d/stock.sco", "/d/ITEMS.DBF" and "/d/ITEMS.DBT", then any
// index files.
std::vector<std::string> CatalogFiles(const dbcheck::CatalogFile& facts, const std::string& path) {
  const std::string directory = path.substr(0, path.find_last_of("/\\") + 1);
  const auto with_extension = [](const std::string& file, const std::string& extension) {
    const std::size_t dot = file.find_last_of('.');
    return (dot == std::string::npos ? file : file.substr(0, dot)) + extension;
  };
  std::vector<std::string> files = {with_extension(path, ".sco")};
  for (const dbcheck::CatalogTable& table : facts.tables) {
    if (table.kind != 1) continue;
    const std::string data = directory + table.file_name;
    files.push_back(data);
    const auto has = [&](int type) {
      return std::any_of(table.columns.begin(), table.columns.end(),
                         [type](const dbcheck::CatalogColumn& c) { return c.type == type; });
    };
    if (has(dbcheck::kMemo)) files.push_back(with_extension(data, ".DBT"));
    // Both column types share one .DBB file, so it is listed once even when a table has both.
    if (has(dbcheck::kAutoKey) || has(dbcheck::kBinary))
      files.push_back(with_extension(data, ".DBB"));
    // Index files are numbered from 1, not 0.
    for (std::size_t n = 1; n <= table.indexes.size(); ++n)
      files.push_back(directory + dbcheck::IndexFileName(table, static_cast<int>(n)));
    if (!table.previous_extension.empty())
      files.push_back(with_extension(data, "." + table.previous_extension));
  }
  return files;
}

// False for a directory as well as for a path whose attributes cannot be read.
bool FileExists(const std::string& path) {
  UINT attributes = 0;
  return FileGetAttributes(path, &attributes) == kDosOk && (attributes & FA_DIRECTORY) == 0;
}

TableScope::TableScope(QXUSER user, const std::string& table)
    : user_(user), table_(DB_OPENTABLE(user, table.c_str())) {}

// A table_ of 0 stands for a table that did not open, and there is then nothing to close.
TableScope::~TableScope() {
  if (table_ != 0) DB_CLOSETABLE(user_, table_);
}

// An empty TMPDIR counts as unset. mkstemp creates the file and writes its final name into the
// pattern; the descriptor is closed because users of the class reach the file by its path.
TempFile::TempFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/quilXXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd >= 0) close(fd);
  path_ = pattern;
}

TempFile::~TempFile() {
  unlink(path_.c_str());
}

// An empty file gives an empty string; nullopt is for one that cannot be opened.
std::optional<std::string> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The engine writes the listing to a file, so it passes through a temporary one. The bytes are
// read before the TempFile goes out of scope and deletes it.
std::optional<std::string> SchemaListing(QXUSER user, const std::string& catalog_name) {
  const TempFile file;
  if (DB_WRITESCHEMATEXTFILE(user, catalog_name.c_str(), file.path().c_str()) == 0)
    return std::nullopt;
  return ReadFileBytes(file.path());
}

}  // namespace quil::cli
