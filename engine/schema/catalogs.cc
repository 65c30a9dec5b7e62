#include "schema/catalogs.h"

#include <memory>
#include <string>

#include "platform/api/file.h"
#include "schema/catalog_file.h"
#include "schema/catalog_lock.h"
#include "schema/messages.h"
#include "schema/schema.h"

namespace quil::schema {

void Start() {
  // The session's lists are emptied by the session's end itself.
  frame::TheUpcalls().release_defined_catalog = [](frame::Session&, Handle catalog) {
    DestroyCatalog(catalog);
  };
}

StatusOr<CatalogRecord*> CheckCatalog(Handle catalog) {
  CatalogRecord* record = frame::GlobalHandles().Find<CatalogRecord>(catalog);
  if (record == nullptr) {
    return Status::InvalidInput(std::string(frame::msg::kInvalidCatalogHandle));
  }
  return record;
}

StatusOr<TableDef*> CheckTableDef(Handle table) {
  TableDef* record = frame::GlobalHandles().Find<TableDef>(table);
  if (record == nullptr) {
    return Status::InvalidInput(std::string(frame::msg::kInvalidTableDefHandle));
  }
  return record;
}

StatusOr<Handle> CreateCatalog(frame::Session& session, OptionalText name, OptionalText file_name) {
  const std::string file(file_name.value_or(""));
  HFILE handle;
  if (FileOpen(file, OF_READ, &handle) == kDosOk) {
    FileClose(handle);
    return Status::InvalidInput(Fill(msg::kCatalogFileExists, "file", file));
  }
  auto record = std::make_unique<CatalogRecord>();
  QUIL_RETURN_IF_ERROR(StartCatalog(*record, name, file));
  if (const int code = FileCreate(file, &handle); code != kDosOk) {
    return Status::IoError(code, Fill(msg::kErrorCreatingCatalogFile, "file", file));
  }
  FileClose(handle);
  const Handle catalog = frame::GlobalHandles().Add(std::move(record));
  if (catalog == frame::kNoHandle) {
    FileDelete(file);  // Made by this call, and empty.
    return Status::OutOfMemory(std::string(frame::msg::kOutOfMemory));
  }
  session.created_catalogs().Append(catalog);
  return catalog;
}

namespace {

// Whether a session is defining the catalog (it is in a created-catalogs
// list).
bool BeingDefined(Handle catalog) {
  for (Handle user : frame::Registry().users().entries()) {
    frame::Session* session = frame::FindSession(user);
    if (session != nullptr && session->created_catalogs().Find(catalog) != 0) return true;
  }
  return false;
}

}  // namespace

Status WriteCatalog(CatalogRecord& catalog) {
  // A loaded catalog is never written, nor released under its users.
  if (!BeingDefined(catalog.self())) {
    return Status::InvalidInput(std::string(frame::msg::kInvalidCatalogHandle));
  }
  {
    // Another process opening a catalog of this file must not read it half
    // replaced, nor compare it with its backup while it changes.
    StatusOr<std::unique_ptr<CatalogLock>> lock = CatalogLock::Acquire(catalog.FileName(), {});
    if (!lock.ok()) return lock.status();
    QUIL_RETURN_IF_ERROR(WriteCatalogFile(catalog));
  }
  ReleaseCatalog(catalog.self());
  return Status::Ok();
}

void DestroyCatalog(Handle catalog) {
  if (frame::GlobalHandles().Find<CatalogRecord>(catalog) != nullptr) {
    frame::GlobalHandles().Remove(catalog);
  }
}

void ReleaseCatalog(Handle catalog) {
  if (frame::GlobalHandles().Find<CatalogRecord>(catalog) == nullptr) return;
  for (Handle user : frame::Registry().users().entries()) {
    if (frame::Session* session = frame::FindSession(user); session != nullptr) {
      session->created_catalogs().Remove(catalog);
    }
  }
  DestroyCatalog(catalog);
}

}  // namespace quil::schema
