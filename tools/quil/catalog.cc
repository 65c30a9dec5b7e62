#include "catalog.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "command.h"
#include "platform/platform.h"

namespace quil::cli {
namespace {

struct HeldCatalog {
  std::string path;
  std::string name;
};
std::optional<HeldCatalog> g_held;

std::string CatalogNameOf(const std::string& path) {
  if (const auto facts = ReadCatalogFacts(path); facts) return facts->name;
  // Not readable as a catalog: the file's stem, so that the engine reports
  // what is wrong with the file.
  std::string name = path.substr(path.find_last_of("/\\") + 1);
  return name.substr(0, name.find('.'));
}

}  // namespace

std::optional<dbcheck::CatalogFile> ReadCatalogFacts(const std::string& path) {
  dbcheck::CatalogFile catalog;
  std::string error;
  if (!dbcheck::ReadCatalogFile(Utf8FromAnsi(path), &catalog, &error)) return std::nullopt;
  return catalog;
}

std::string CatalogPath(std::string argument) {
  const std::size_t slash = argument.find_last_of("/\\");
  const std::string last = slash == std::string::npos ? argument : argument.substr(slash + 1);
  if (last.find('.') == std::string::npos) argument += ".sc";
  // The engine opens catalogs by their full path.
  std::error_code error;
  const std::filesystem::path absolute =
      std::filesystem::absolute(std::filesystem::path(Utf8FromAnsi(argument)), error);
  return error ? argument : AnsiFromUtf8(absolute.lexically_normal().string());
}

bool CatalogScope::Open(const std::string& argument) {
  return Start(argument, true);
}
bool CatalogScope::Load(const std::string& argument) {
  return Start(argument, false);
}

bool CatalogScope::Start(const std::string& argument, bool open) {
  user_ = Session();
  if (user_ == 0) return false;
  path_ = CatalogPath(argument);
  if (g_held && g_held->path == path_) {
    name_ = g_held->name;
    return true;
  }
  name_ = CatalogNameOf(path_);
  if (DB_LOADCATALOG(user_, name_.c_str(), path_.c_str()) == 0) return false;
  unload_ = true;
  return !open || DB_OPENCATALOG(user_, name_.c_str()) != 0;
}

CatalogScope::~CatalogScope() {
  if (unload_) DB_UNLOADCATALOG(user_, name_.c_str());
}

void CatalogScope::Hold() {
  HoldCatalog(path_, name_);
  unload_ = false;
}

void HoldCatalog(const std::string& path, const std::string& name) {
  g_held = HeldCatalog{path, name};
}

void ReleaseHeldCatalog(QXUSER user) {
  if (g_held) DB_UNLOADCATALOG(user, g_held->name.c_str());
  g_held.reset();
}

TableScope::TableScope(QXUSER user, const std::string& table)
    : user_(user), table_(DB_OPENTABLE(user, table.c_str())) {}

TableScope::~TableScope() {
  if (table_ != 0) DB_CLOSETABLE(user_, table_);
}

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

std::optional<std::string> SchemaListing(QXUSER user, const std::string& catalog_name) {
  const TempFile file;
  if (DB_WRITESCHEMATEXTFILE(user, catalog_name.c_str(), file.path().c_str()) == 0)
    return std::nullopt;
  return ReadFileBytes(file.path());
}

}  // namespace quil::cli
