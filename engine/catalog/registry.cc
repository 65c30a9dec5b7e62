#include "catalog/registry.h"

#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/messages.h"
#include "platform/api/file.h"
#include "platform/api/window.h"
#include "query/query.h"
#include "schema/schema.h"
#include "storage/storage.h"

namespace quil::catalog {
namespace {

using schema::CatalogRecord;
using schema::TableDef;

constexpr std::size_t kMaxPath = schema::kPathSize - 1;

// The hourglass while a catalog call runs.
class Hourglass {
 public:
  Hourglass() : previous_(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
  ~Hourglass() { SetCursor(previous_); }
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;

 private:
  HCURSOR previous_;
};

std::vector<CatalogRecord*> LoadedCatalogs() {
  std::vector<CatalogRecord*> out;
  for (frame::Handle user : frame::Registry().users().entries()) {
    frame::Session* session = frame::FindSession(user);
    if (session == nullptr) continue;
    for (frame::Handle handle : session->loaded_catalogs().entries()) {
      if (auto* record = frame::GlobalHandles().Find<CatalogRecord>(handle)) out.push_back(record);
    }
  }
  return out;
}

bool LoadedByAnyone(frame::Handle catalog) {
  for (frame::Handle user : frame::Registry().users().entries()) {
    frame::Session* session = frame::FindSession(user);
    if (session != nullptr && session->loaded_catalogs().Find(catalog) != 0) return true;
  }
  return false;
}

// Closes every session's table handles on the tables of `catalog`: no
// handle may outlive the definition it reads.
void CloseHandlesOn(const CatalogRecord& catalog) {
  for (TableDef* table : catalog.TableDefs()) {
    for (frame::Handle user : frame::Registry().users().entries()) {
      frame::Session* session = frame::FindSession(user);
      if (session == nullptr) continue;
      if (const frame::Handle open = query::TableHandleOf(user, *table); open != frame::kNoHandle) {
        (void)query::CloseTableHandle(*session, open);
      }
    }
  }
}

// Destroys a loaded catalog that nobody holds any more.
void DestroyLoaded(frame::Handle catalog) {
  if (auto* record = frame::GlobalHandles().Find<CatalogRecord>(catalog)) {
    CloseHandlesOn(*record);
    schema::DestroyCatalog(catalog);
  }
}

bool IsDirectory(std::string_view directory) {
  if (directory.empty() || directory.back() == '/' || directory.back() == '\\') return false;
  UINT attributes = 0;
  return FileGetAttributes(directory, &attributes) == kDosOk && (attributes & FA_DIRECTORY) != 0;
}

std::string WithSeparator(std::string_view directory) {
  std::string out(directory);
  if (out.back() != '/' && out.back() != '\\') out += '/';
  return out;
}

Status BeingOpened(const CatalogRecord& catalog) {
  return Status::Busy(FillNames(msg::kCatalogBeingOpened, {{"catalog", catalog.name()}}));
}

// Steps 3 and 4 of a path call on one table; `name` is the table's name
// as the caller gave it (the catalog's own spelling for the calls on all
// tables of a catalog).
Status SetPathOn(TableDef& table, std::string_view name, std::string_view directory, bool index) {
  if (!table.is_base()) {
    return Status::InvalidInput(FillNames(msg::kPathForDerived, {{"table", name}}));
  }
  std::string path = WithSeparator(directory);
  if (path.size() > kMaxPath) {
    return Status::InvalidInput(
        FillNames(msg::kPathTooLong, {{"table", name}, {"directory", directory}}));
  }
  if (index) {
    table.set_index_path(std::move(path));
  } else {
    table.set_table_path(std::move(path));
  }
  return Status::Ok();
}

Status DirectoryCheck(std::string_view directory) {
  if (IsDirectory(directory)) return Status::Ok();
  return Status::NotFound(FillNames(msg::kNotADirectory, {{"directory", directory}}));
}

// Releases a loaded catalog nobody else holds when its session ends. An
// opening in progress (it yields at busy ticks) finishes first and then
// destroys the catalog when nobody holds it.
void ReleaseLoaded(frame::Session&, frame::Handle handle) {
  auto* record = frame::GlobalHandles().Find<CatalogRecord>(handle);
  if (record == nullptr || OpeningInProgress(*record)) return;
  CloseHandlesOn(*record);
  schema::DestroyCatalog(handle);
}

}  // namespace

void Start() {
  frame::Upcalls& up = frame::TheUpcalls();
  up.release_loaded_catalog = &ReleaseLoaded;
  up.open_table_named = &OpenTableNamed;  // DB_DO opens the tables it names.
}

TableDef* FindTableIn(CatalogScope scope, std::string_view name, CatalogRecord** catalog) {
  for (CatalogRecord* record : LoadedCatalogs()) {
    if (record->open() != (scope == CatalogScope::kOpen)) continue;
    if (TableDef* table = record->FindTable(name)) {
      if (catalog != nullptr) *catalog = record;
      return table;
    }
  }
  return nullptr;
}

TableDef* FindTableOpenThenLoaded(std::string_view name, CatalogRecord** catalog) {
  TableDef* table = FindTableIn(CatalogScope::kOpen, name, catalog);
  return table != nullptr ? table : FindTableIn(CatalogScope::kLoadedNotOpen, name, catalog);
}

namespace {

// Loaded catalogs that are not open first, then open ones.
TableDef* FindTableLoadedThenOpen(std::string_view name, CatalogRecord** catalog) {
  TableDef* table = FindTableIn(CatalogScope::kLoadedNotOpen, name, catalog);
  return table != nullptr ? table : FindTableIn(CatalogScope::kOpen, name, catalog);
}

}  // namespace

bool LoadedByAnotherUser(frame::Handle catalog, frame::Handle user) {
  for (frame::Handle other : frame::Registry().users().entries()) {
    if (other == user) continue;
    frame::Session* session = frame::FindSession(other);
    if (session != nullptr && session->loaded_catalogs().Find(catalog) != 0) return true;
  }
  return false;
}

Status LoadCatalog(frame::Session& session, std::string_view name, const char* file_name) {
  Hourglass hourglass;
  if (file_name == nullptr || *file_name == '\0') {
    return Status::InvalidInput(std::string(msg::kLoadWithoutFile));
  }
  frame::Handle handle = frame::kNoHandle;
  if (CatalogRecord* loaded = schema::FindLoadedCatalog(name)) {
    handle = loaded->self();  // Shared: the file name given is not compared.
  } else {
    QUIL_ASSIGN_OR_RETURN(frame::Handle read, schema::ReadCatalog(session, name, file_name));
    handle = read;
  }
  if (session.loaded_catalogs().Find(handle) != 0) {
    // The name as the caller spelled it, as every message of these calls.
    return Status::InvalidInput(FillNames(msg::kCatalogAlreadyLoaded, {{"catalog", name}}));
  }
  session.loaded_catalogs().Append(handle);
  return Status::Ok();
}

Status OpenCatalogNamed(frame::Session& session, std::string_view name) {
  Hourglass hourglass;
  CatalogRecord* record = schema::FindLoadedCatalog(name);
  if (record == nullptr) {
    return Status::NotFound(FillNames(msg::kCatalogNotLoaded, {{"catalog", name}}));
  }
  if (record->open()) {
    if (session.loaded_catalogs().Find(record->self()) == 0) {
      return Status::InvalidInput(FillNames(msg::kCatalogInUse, {{"catalog", name}}));
    }
    return Status::Ok();
  }
  const frame::Handle handle = record->self();
  Status opened = catalog::OpenCatalog(session, *record);
  // Everybody who held the catalog may have let it go while the opening
  // yielded; it was kept for the opening and goes now.
  if (!LoadedByAnyone(handle)) DestroyLoaded(handle);
  return opened;
}

Status CloseCatalogNamed(std::string_view name) {
  const CatalogRecord* record = schema::FindLoadedCatalog(name);
  if (record == nullptr) {
    return Status::NotFound(FillNames(msg::kCatalogNotLoaded, {{"catalog", name}}));
  }
  if (!record->open()) {
    return Status::InvalidInput(FillNames(msg::kCatalogNotOpen, {{"catalog", name}}));
  }
  return Status::Ok();
}

StatusOr<bool> CatalogInUseByOthers(std::string_view name) {
  const CatalogRecord* record = schema::FindLoadedCatalog(name);
  if (record == nullptr) {
    return Status::NotFound(FillNames(msg::kCatalogNotLoaded, {{"catalog", name}}));
  }
  if (!record->open()) {
    return Status::InvalidInput(FillNames(msg::kCatalogNotOpen, {{"catalog", name}}));
  }
  if (const schema::CatalogPresence* presence = record->presence(); presence != nullptr) {
    return presence->HeldByOthers();
  }
  return schema::CatalogPresence::HeldByAnyone(record->FileName());
}

Status UnloadCatalog(frame::Session& session, std::string_view name) {
  CatalogRecord* record = schema::FindLoadedCatalog(name);
  if (record == nullptr) {
    return Status::NotFound(FillNames(msg::kCatalogNotThere, {{"catalog", name}}));
  }
  if (catalog::OpeningInProgress(*record)) return BeingOpened(*record);
  const frame::Handle handle = record->self();
  session.loaded_catalogs().Remove(handle);
  if (!LoadedByAnyone(handle)) DestroyLoaded(handle);
  return Status::Ok();
}

Status SetPath(std::string_view table_name, std::string_view directory, bool index) {
  QUIL_RETURN_IF_ERROR(DirectoryCheck(directory));
  CatalogRecord* owner = nullptr;
  TableDef* table = FindTableIn(CatalogScope::kLoadedNotOpen, table_name, &owner);
  if (table == nullptr) {
    if (FindTableIn(CatalogScope::kOpen, table_name) != nullptr) {
      return Status::InvalidInput(FillNames(
          index ? msg::kIndexPathAfterOpen : msg::kTablePathAfterOpen, {{"table", table_name}}));
    }
    return Status::NotFound(FillNames(msg::kTableNotLoaded, {{"table", table_name}}));
  }
  if (catalog::OpeningInProgress(*owner)) return BeingOpened(*owner);
  return SetPathOn(*table, table_name, directory, index);
}

Status SetPathAll(std::string_view catalog_name, std::string_view directory, bool index) {
  QUIL_RETURN_IF_ERROR(DirectoryCheck(directory));
  CatalogRecord* record = schema::FindLoadedCatalog(catalog_name);
  if (record == nullptr) {
    return Status::NotFound(FillNames(msg::kCatalogNotLoadedAll, {{"catalog", catalog_name}}));
  }
  if (record->open()) {
    return Status::InvalidInput(FillNames(msg::kPathsAfterOpen, {{"catalog", catalog_name}}));
  }
  if (catalog::OpeningInProgress(*record)) return BeingOpened(*record);
  // This catalog's own tables, in order (a lookup by name could reach a
  // table of the same name in another catalog).
  for (TableDef* table : record->TableDefs()) {
    QUIL_RETURN_IF_ERROR(SetPathOn(*table, table->name(), directory, index));
  }
  return Status::Ok();
}

StatusOr<frame::Handle> OpenTableNamed(frame::Session& session, std::string_view name) {
  CatalogRecord* catalog_record = nullptr;
  TableDef* table = FindTableIn(CatalogScope::kOpen, name, &catalog_record);
  if (table == nullptr) {
    return Status::NotFound(FillNames(msg::kCannotOpenTable, {{"table", name}}));
  }
  const frame::Handle user = session.self();
  if (query::TableHandleOf(user, *table) != frame::kNoHandle) {
    return Status::InvalidInput(FillNames(msg::kTableAlreadyOpen, {{"table", name}}));
  }
  if (table->snapshot()) {
    const std::string data_file = schema::DataFileName(*catalog_record, *table);
    HFILE probe;
    if (FileOpen(data_file, OF_READ, &probe) == kDosOk) {
      FileClose(probe);
    } else if (session.read_only()) {
      return Status::InvalidInput(std::string(msg::kSnapshotCreateError));
    } else if (Status made = catalog::CreateTableFiles(user, data_file, 0, *table); !made.ok()) {
      return frame::Chain(session, made,
                          Status::InvalidInput(std::string(msg::kSnapshotCreateError)));
    }
    table->NumberIndexes();
  }
  QUIL_ASSIGN_OR_RETURN(frame::Handle handle, query::NewTableHandle(session, *table));
  const auto fail = [&](const Status& cause, std::string_view then) -> Status {
    (void)query::CloseTableHandle(session, handle);
    return frame::Chain(
        session, cause,
        then.empty() ? Status::Reported() : Status::InvalidInput(std::string(then)));
  };
  // A session that reads only builds nothing: a missing index file fails
  // the opening of the indexes below.
  if (!session.read_only()) {
    catalog::IndexBuildBusy busy;
    Status built = catalog::BuildMissingIndexes(user, *catalog_record, *table, &busy);
    if (busy.begun) frame::EndBusy(user);
    if (!built.ok()) return fail(built, "");
  }
  auto* open = frame::GlobalHandles().Find<query::OpenTable>(handle);
  if (Status indexed = open->OpenIndexes(); !indexed.ok())
    return fail(indexed, msg::kIndexingError);
  if (session.in_transaction()) {
    if (Status joined = open->SetTransactionMode(true); !joined.ok()) {
      return fail(joined, msg::kErrorOpeningTable);
    }
  }
  session.open_tables().Append(handle);
  return handle;
}

Status DropTableNamed(frame::Session& session, std::string_view name) {
  CatalogRecord* owner = nullptr;
  TableDef* table = FindTableLoadedThenOpen(name, &owner);
  if (table == nullptr) return frame::ErrorIn("DB_DropTable");
  if (catalog::OpeningInProgress(*owner)) return BeingOpened(*owner);
  const frame::Handle user = session.self();
  for (frame::Handle other : frame::Registry().users().entries()) {
    if (other != user && query::TableHandleOf(other, *table) != frame::kNoHandle) {
      return Status::Busy(FillNames(msg::kDropTableHeldOpen, {{"table", table->name()}}));
    }
  }
  if (const frame::Handle open = query::TableHandleOf(user, *table); open != frame::kNoHandle) {
    (void)query::CloseTableHandle(session, open);
  }
  if (table->snapshot()) {
    const std::string data_file = schema::DataFileName(*owner, *table);
    FileDelete(data_file);
    FileDelete(catalog::ReplaceExtension(data_file, ".dbb"));
    for (const auto& index : table->indexes()) {
      FileDelete(schema::IndexFileName(*owner, *table, index->number));
    }
  }
  owner->DropTable(table->self());
  return Status::Ok();
}

}  // namespace quil::catalog
