// Catalog opening: compare the catalog with its backup copy, give each base
// table a restructure status, do the work on temporary files, put them in
// place, refresh the backup and build the missing index files.
//
// What holds whatever step fails (a full disk, a conversion error, a missing
// or damaged file, a rename that is refused) and wherever it fails:
//
//  (1) No data, memo or binary-column file that existed before the opening
//      is written in place. New contents go to temporary files beside the
//      originals ("qxTmp001.dbf" ... of the restructure list), the new
//      backup copy to "{catalog}.qx@".
//  (2) Originals are replaced only after every temporary file of every
//      table and the backup copy have been written, flushed and closed.
//  (3) The replacement is one commit of the directory's commit log: every
//      temporary file takes the place of its original, the old index files
//      of replaced tables go and the backup copy replaces ".sco", all
//      together. A failure before the commit point leaves the originals
//      byte for byte as they were; a crash after it is finished by the next
//      process that opens the directory.
//  (4) A failure before the replacement deletes every temporary file. No
//      index file is deleted before the data files have been replaced (the
//      old index files still match the old data files).
//  (5) Only after the replacement is every missing index file built; a
//      build that fails or dies leaves no partial file, so the next opening
//      builds it again.
//  (6) One opening of a catalog file at a time: the catalog lock
//      (catalog_lock.h) is held from before the first file is looked at
//      until the last index is built.
//
// tests/engine/catalog/catalog_open_fault_test.cc fails every create, write
// and rename of an opening in turn and checks (1) to (5) after each.
#include "catalog/catalog_open.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "catalog/convert_previous.h"
#include "catalog/messages.h"
#include "catalog/opening.h"
#include "catalog/table_rows.h"
#include "platform/api/file.h"
#include "query/query.h"
#include "schema/schema.h"
#include "storage/storage.h"

namespace quil::catalog {
namespace {

using namespace opening;  // NOLINT(build/namespaces): the opening's own names.

// The fields of a restructure list entry hold this many characters.
constexpr std::size_t kMaxRestructureName = 98;
constexpr std::size_t kBackupCopyBlock = 4096;
// Fatal errors of the work by status.
constexpr int kFatalUnknownFieldType = 207;
constexpr int kFatalNoBackupTable = 203;
constexpr std::uint16_t kPreviousVersionSecondWord = 152;
constexpr std::int64_t kPreviousVersionOffset = 79;

// The catalogs being opened in this process (by handle).
std::set<Handle>& OpeningsHere() {
  static std::set<Handle> openings;
  return openings;
}

// Adds an entry when the session still exists: a program's window may end
// it while an opening yields.
void AddIfAlive(Handle user, std::string_view text) {
  if (frame::Session* session = frame::FindSession(user)) session->AddWarning(text);
}

void FatalIfAlive(Handle user, int number) {
  AddIfAlive(user, Fill(frame::msg::kFatalError, "number", std::to_string(number)));
}

// A cause's entry in the session's list, unless the session is gone.
void AddCauseIfAlive(Handle user, const Status& cause) {
  if (frame::Session* session = frame::FindSession(user)) session->AddCause(cause);
}

std::string ThreeDigits(std::size_t number) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%03zu", number);
  return digits;
}

std::size_t NameStart(std::string_view path) {
  return path.find_last_of("/\\") + 1;  // npos + 1 == 0.
}

std::string DirectoryOf(std::string_view path) {
  return std::string(path.substr(0, NameStart(path)));
}

// The extension of the last name, with its ".", or "" when it has none.
std::string ExtensionOf(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || dot < NameStart(path)) return "";
  return std::string(path.substr(dot));
}

// An absolute name (design: a full path), or one on a drive letter.
bool IsFullPath(std::string_view path) {
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
  return path.size() > 2 && path[1] == ':' && (path[2] == '/' || path[2] == '\\');
}

// The name as it is spelled on disk (the file layer resolves letter case),
// so that a file renamed aside and back keeps its spelling.
std::string OnDiskName(const std::string& path) {
  FindData found;
  FindHandle* raw = nullptr;
  if (FindFirst(path, 0, &found, &raw) != kDosOk) return path;
  FindSearch search(raw);
  return DirectoryOf(path) + found.name;
}

struct Stamp {
  WORD date = 0;
  WORD time = 0;
  bool operator==(const Stamp&) const = default;
};

// A file opened for reading while the object lives, or not opened.
class OpenedFile {
 public:
  explicit OpenedFile(std::string_view path) : open_(FileOpen(path, OF_READ, &file_) == kDosOk) {}
  ~OpenedFile() {
    if (open_) FileClose(file_);
  }
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;

  // The file's date and time, or nothing when it is not open.
  std::optional<Stamp> DateTime() const {
    Stamp stamp;
    if (!open_ || FileGetDateTime(file_, &stamp.date, &stamp.time) != kDosOk) return std::nullopt;
    return stamp;
  }

  // The whole contents, or nothing when they cannot be read: as many bytes
  // as the file holds in one read, then in pieces whatever it has grown by.
  std::optional<std::string> Contents() const {
    std::uint64_t size = 0;
    if (!open_ || FileSize(file_, &size) != kDosOk) return std::nullopt;
    std::string bytes(size, '\0');
    std::uint32_t got = 0;
    if (!bytes.empty()) {
      if (FileRead(file_, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &got) != kDosOk) {
        return std::nullopt;
      }
      bytes.resize(got);
    }
    std::array<char, 4096> piece;
    int code = kDosOk;
    while ((code = FileRead(file_, piece.data(), piece.size(), &got)) == kDosOk && got > 0) {
      bytes.append(piece.data(), got);
    }
    if (code != kDosOk) return std::nullopt;
    return bytes;
  }

 private:
  HFILE file_{};
  bool open_ = false;
};

// Whether the catalog file is as it was when the backup was taken: the same
// date and time and, since stamps have a resolution of two seconds and a
// catalog written again within them would pass for unchanged, the same
// bytes. Each file is opened once for both.
bool UnchangedSinceBackup(std::string_view backup_file, std::string_view catalog_file) {
  const OpenedFile backup(backup_file);
  const OpenedFile catalog(catalog_file);
  const std::optional<Stamp> backup_stamp = backup.DateTime();
  if (!backup_stamp.has_value() || backup_stamp != catalog.DateTime()) return false;
  const std::optional<std::string> backup_bytes = backup.Contents();
  return backup_bytes.has_value() && backup_bytes == catalog.Contents();
}

// ---- The restructure list ---------------------------------------------------

struct RestructureEntry {
  std::string temporary;
  std::string target;
};

class RestructureList {
 public:
  RestructureList() { entries_.reserve(100); }
  // A failed opening leaves no temporary file behind, whatever path it took.
  ~RestructureList() { Abandon(); }
  RestructureList(const RestructureList&) = delete;
  RestructureList& operator=(const RestructureList&) = delete;

  // A new entry for the data file `target` of `table`.
  StatusOr<const RestructureEntry*> Add(const schema::TableDef& table, const std::string& target) {
    if (!IsFullPath(target)) return Status::InvalidInput(std::string(msg::kFullPathRequired));
    const std::string extension = ExtensionOf(target);
    if (extension.empty()) return Status::InvalidInput(std::string(msg::kExtensionRequired));
    std::string temporary =
        DirectoryOf(target) + "qxTmp" + ThreeDigits(entries_.size() + 1) + extension;
    for (const std::string* name : std::array<const std::string*, 2>{&target, &temporary}) {
      if (name->size() > kMaxRestructureName) {
        return Status::InvalidInput(
            FillNames(msg::kRestructureNameTooLong, {{"table", table.name()}, {"file", *name}}));
      }
    }
    entries_.push_back({std::move(temporary), target});
    return &entries_.back();
  }

  bool empty() const { return entries_.empty(); }

  // Puts every temporary file in place of its target and `backup_copy`
  // (when not empty) in place of `backup`, and deletes `stale_indexes`, in
  // one commit of the directory's log: a crash or a failure at any point
  // leaves every original as it was or every file replaced (invariant 3),
  // never a table without its data file or new rows beside old indexes.
  // The list is empty afterwards.
  Status Commit(Handle user, const std::string& backup_copy, const std::string& backup,
                const std::vector<std::string>& stale_indexes) {
    storage::CallScope scope(user);
    Status outcome = QueueReplacements(backup_copy, backup, stale_indexes);
    if (outcome.ok()) outcome = storage::CommitCallNow();
    if (!outcome.ok()) {
      Abandon();
      if (!backup_copy.empty() && IsFile(backup_copy)) FileDelete(backup_copy);
      AddCauseIfAlive(user, outcome);
      return Status::Reported();
    }
    entries_.clear();
    return scope.Finish();
  }

  // Deletes every temporary file of the list; the list is empty afterwards.
  void Abandon() {
    for (const RestructureEntry& entry : entries_) {
      for (const std::string& file : FilesOf(entry.temporary)) {
        if (IsFile(file)) FileDelete(file);
      }
    }
    entries_.clear();
  }

 private:
  // A data file comes with its memo and binary-column files, their
  // extensions in the letter case of its own.
  static std::vector<std::string> FilesOf(const std::string& name) {
    std::vector<std::string> files = {name};
    const std::string extension = ExtensionOf(name);
    if (EqualsIgnoreCase(extension, ".dbf")) {
      const bool upper = extension == ".DBF";
      files.push_back(ReplaceExtension(name, upper ? ".DBT" : ".dbt"));
      files.push_back(ReplaceExtension(name, upper ? ".DBB" : ".dbb"));
    }
    return files;
  }

  // The name the file layer gives a file to other libraries (and the log).
  static std::string SystemName(const std::string& path) {
    std::string system;
    return ResolvePath(path, &system) == kDosOk ? system : path;
  }

  Status QueueReplacements(const std::string& backup_copy, const std::string& backup,
                           const std::vector<std::string>& stale_indexes) {
    for (const RestructureEntry& entry : entries_) {
      const std::vector<std::string> temporaries = FilesOf(entry.temporary);
      const std::vector<std::string> targets = FilesOf(entry.target);
      for (std::size_t k = 0; k < targets.size(); ++k) {
        // An original keeps its spelling on disk.
        const std::string target = IsFile(targets[k]) ? OnDiskName(targets[k]) : targets[k];
        if (IsFile(temporaries[k])) {
          QUIL_RETURN_IF_ERROR(
              storage::QueueReplace(SystemName(temporaries[k]), SystemName(target)));
        } else if (IsFile(target)) {
          // A companion the new table does not have goes with its original:
          // the new table has no memo (or binary) columns.
          QUIL_RETURN_IF_ERROR(storage::QueueDelete(SystemName(target)));
        }
      }
    }
    // The old index files describe the old records: they go with them.
    for (const std::string& index : stale_indexes) {
      if (IsFile(index)) QUIL_RETURN_IF_ERROR(storage::QueueDelete(SystemName(OnDiskName(index))));
    }
    if (!backup_copy.empty()) {
      QUIL_RETURN_IF_ERROR(storage::QueueReplace(SystemName(backup_copy), SystemName(backup)));
    }
    return Status::Ok();
  }

  std::vector<RestructureEntry> entries_;
};

// ---- Creating files -----------------------------------------------------------

StatusOr<char> TypeLetter(Handle user, schema::ColumnType type) {
  switch (type) {
    case schema::ColumnType::kCharacter:
    case schema::ColumnType::kBinary: return 'C';
    case schema::ColumnType::kNumeric:
    case schema::ColumnType::kAutoKey: return 'N';
    case schema::ColumnType::kDate: return 'D';
    case schema::ColumnType::kMemo: return 'M';
    case schema::ColumnType::kLogical: return 'L';
  }
  FatalIfAlive(user, 6);
  return Status::Reported();
}

// ---- The backup copy ------------------------------------------------------------

// Copies the catalog file to `copy` with the catalog file's date and time.
Status WriteBackupCopy(const std::string& catalog_file, const std::string& copy) {
  HFILE source;
  if (FileOpen(catalog_file, OF_READ, &source) != kDosOk) {
    return Status::NotFound(FillNames(msg::kCatalogFileMissing, {{"file", catalog_file}}));
  }
  HFILE target;
  if (FileCreate(copy, &target) != kDosOk) {
    FileClose(source);
    return Status::IoError(kDosAccessDenied, FillNames(msg::kErrorWritingBackup, {{"file", copy}}));
  }
  Status outcome;
  std::array<char, kBackupCopyBlock> block;
  for (;;) {
    std::uint32_t got = 0;
    if (FileRead(source, block.data(), block.size(), &got) != kDosOk) {
      outcome = Status::IoError(kDosDiskReadError,
                                FillNames(msg::kCatalogFileMissing, {{"file", catalog_file}}));
      break;
    }
    if (got == 0) break;
    std::uint32_t put = 0;
    if (FileWrite(target, block.data(), got, &put) != kDosOk || put != got) {
      outcome =
          Status::IoError(kDosDiskWriteError, FillNames(msg::kBackupDiskFull, {{"file", copy}}));
      break;
    }
  }
  Stamp stamp;
  if (outcome.ok() &&
      (FileGetDateTime(source, &stamp.date, &stamp.time) != kDosOk || FileFlush(target) != kDosOk ||
       FileSetDateTime(target, stamp.date, stamp.time) != kDosOk)) {
    outcome =
        Status::IoError(kDosDiskWriteError, FillNames(msg::kErrorWritingBackup, {{"file", copy}}));
  }
  FileClose(source);
  FileClose(target);
  if (!outcome.ok()) FileDelete(copy);
  return outcome;
}

// ---- Comparing definitions ------------------------------------------------------

// Two column lists differ when their counts do, or a new column has no old
// column of its id, or the pair differs in type, width or decimals. Names and
// order do not count.
bool ColumnsDiffer(const std::vector<const schema::ColumnDef*>& now,
                   const std::vector<const schema::ColumnDef*>& before) {
  if (now.size() != before.size()) return true;
  return std::any_of(now.begin(), now.end(), [&](const schema::ColumnDef* column) {
    const schema::ColumnDef* old = ColumnWithId(before, column->id());
    return old == nullptr || old->type() != column->type() || old->width() != column->width() ||
           old->decimals() != column->decimals();
  });
}

// The key columns of each index differ (by id, in order), or their number:
// an index file numbered n would then hold another key than index n.
bool IndexesDiffer(const schema::TableDef& now, const schema::TableDef& before) {
  if (now.indexes().size() != before.indexes().size()) return true;
  for (std::size_t i = 0; i < now.indexes().size(); ++i) {
    const auto& a = now.indexes()[i]->key_columns;
    const auto& b = before.indexes()[i]->key_columns;
    if (a.size() != b.size()) return true;
    for (std::size_t k = 0; k < a.size(); ++k) {
      if (a[k]->id() != b[k]->id()) return true;
    }
  }
  return false;
}

// ---- One table's work -----------------------------------------------------------

struct OpeningState : Decision {
  using Decision::Decision;
  RestructureList list;
  // Index files deleted once the data files are in place (invariant 5).
  std::vector<std::string> stale_indexes;
};

// Copying rows: every live row of `from` (physical order) into `to`, each
// column of the new definition from the old column with its id, converted,
// or cleared to its default.
Status CopyRows(Handle user, TableRows& from, const schema::TableDef& old_table, TableRows& to,
                const schema::TableDef& new_table, std::int32_t counter) {
  const std::vector<const schema::ColumnDef*> old_columns = Pointers(old_table);
  bool found = false;
  QUIL_RETURN_IF_ERROR(from.First(&found));
  while (found) {
    frame::TickBusy(user);
    frame::Session* session = frame::FindSession(user);
    if (session == nullptr) return Status::Reported();  // Ended while the wait dialog ran.
    to.Blank();
    for (const auto& column : new_table.columns()) {
      const schema::ColumnDef* old = ColumnWithId(old_columns, column->id());
      if (old == nullptr) {
        if (column->type() == schema::ColumnType::kAutoKey ||
            column->type() == schema::ColumnType::kBinary) {
          continue;  // Cleared as DB_CLEARCOLUMN does: left as they are.
        }
        QUIL_RETURN_IF_ERROR(to.Put(*column, column->default_text()));
        continue;
      }
      QUIL_ASSIGN_OR_RETURN(std::string value, from.Get(*old));
      QUIL_ASSIGN_OR_RETURN(std::string converted,
                            query::ConvertValue(*session, *old, *column, value));
      QUIL_RETURN_IF_ERROR(to.Put(*column, converted));
    }
    QUIL_RETURN_IF_ERROR(to.Append());
    QUIL_RETURN_IF_ERROR(from.Next(&found));
  }
  if (HasBinaryFile(new_table)) QUIL_RETURN_IF_ERROR(to.WriteAutoKey(counter));
  return Status::Ok();
}

// Copies the rows of `old_file`, read through `old_table`, into the new
// table's files under the entry's temporary name.
Status CopyInto(OpeningState& state, const schema::TableDef& table, const std::string& old_file,
                const schema::TableDef& old_table, const RestructureEntry& entry,
                bool keep_counter) {
  QUIL_ASSIGN_OR_RETURN(std::unique_ptr<TableRows> from,
                        TableRows::Open(state.user, old_file, old_table));
  const std::int32_t counter = keep_counter ? from->auto_key() : 0;
  QUIL_RETURN_IF_ERROR(CreateTableFiles(state.user, entry.temporary, counter, table));
  QUIL_ASSIGN_OR_RETURN(std::unique_ptr<TableRows> to,
                        TableRows::Open(state.user, entry.temporary, table));
  QUIL_RETURN_IF_ERROR(CopyRows(state.user, *from, old_table, *to, table, counter));
  QUIL_RETURN_IF_ERROR(from->Close());
  return to->Close();
}

Status DoWork(OpeningState& state, schema::TableDef& table) {
  const int status = table.restructure_status();
  if (status == kStatusPresent || status == kStatusUnchanged) return Status::Ok();
  const std::string target = schema::DataFileName(*state.catalog, table);
  std::unique_ptr<ScratchCatalog> scratch;
  schema::TableDef* fields = nullptr;
  if (status == kStatusAdopt) {
    QUIL_ASSIGN_OR_RETURN(scratch, ScratchCatalog::Make(*state.catalog));
    QUIL_ASSIGN_OR_RETURN(fields, DefinitionFromFile(state.user, *scratch, table, target));
    // A file already laid out as the catalog says stays as it is (with its
    // AutoKey counter and Binary values); only its index files are built
    // again. It gets no restructure entry: nothing replaces it.
    if (LayoutMatches(table, *fields, target)) return Status::Ok();
  }
  QUIL_ASSIGN_OR_RETURN(const RestructureEntry* entry, state.list.Add(table, target));
  switch (status) {
    case kStatusNoDataFile: return CreateTableFiles(state.user, entry->temporary, 0, table);
    case kStatusChanged: {
      const schema::TableDef* old =
          state.backup == nullptr ? nullptr : state.backup->FindTable(table.name());
      if (old == nullptr) {
        FatalIfAlive(state.user, kFatalNoBackupTable);
        return Status::Reported();
      }
      // The old file is the one at the table's name now (it was found
      // there), read through the backup's columns.
      return CopyInto(state, table, target, *old, *entry, /*keep_counter=*/true);
    }
    case kStatusPrevious: {
      QUIL_RETURN_IF_ERROR(CreateTableFiles(state.user, entry->temporary, 0, table));
      frame::Session* session = frame::FindSession(state.user);
      if (session == nullptr) return Status::Reported();
      return ConvertPreviousTable(*session, table, entry->temporary,
                                  PreviousFormatFileName(*state.catalog, table));
    }
    case kStatusAdopt:
      return CopyInto(state, table, target, *fields, *entry, /*keep_counter=*/false);
    default: return Status::Ok();
  }
}

// ---- Classification ---------------------------------------------------------------

void Classify(const schema::CatalogRecord& catalog, bool backup_exists) {
  for (schema::TableDef* table : BaseTables(catalog)) {
    const bool present = IsFile(schema::DataFileName(catalog, *table));
    int status = present ? kStatusPresent : kStatusNoDataFile;
    if (!backup_exists && present) status = kStatusAdopt;
    if (!backup_exists && !present && IsFile(PreviousFormatFileName(catalog, *table))) {
      status = kStatusPresent;
    }
    table->set_restructure_status(status);
    table->set_restructure_needed(status == kStatusNoDataFile || status == kStatusAdopt);
  }
}

// Index files of `table` numbered 1 to `count` in both formats' names.
void NoteIndexFiles(OpeningState& state, const schema::TableDef& table, std::size_t count) {
  for (std::size_t n = 1; n <= count; ++n) {
    const std::string stem = schema::IndexFileStem(*state.catalog, table, static_cast<int>(n));
    state.stale_indexes.push_back(stem + ".NDX");
    state.stale_indexes.push_back(stem + ".NTX");
  }
}

// Compares every table with its backup definition (backup with another
// date and time).
Status CompareWithBackup(Decision& state, frame::Session& session, const std::string& backup_file) {
  QUIL_ASSIGN_OR_RETURN(Handle read,
                        schema::ReadCatalog(session, state.catalog->name(), backup_file));
  state.backup = frame::GlobalHandles().Find<schema::CatalogRecord>(read);
  for (schema::TableDef* table : BaseTables(*state.catalog)) {
    if (table->restructure_status() == kStatusNoDataFile) continue;
    const schema::TableDef* old = state.backup->FindTable(table->name());
    if (old == nullptr || !old->is_base()) {
      table->set_restructure_status(kStatusAdopt);
      continue;
    }
    const bool changed =
        ColumnsDiffer(Pointers(*table), Pointers(*old)) || table->format() != old->format();
    table->set_restructure_status(changed ? kStatusChanged : kStatusUnchanged);
    if (changed || ColumnsDiffer(table->primary_key(), old->primary_key()) ||
        IndexesDiffer(*table, *old)) {
      table->set_restructure_needed(true);
    }
  }
  return Status::Ok();
}

// No backup: every table whose data file is missing but whose previous-
// format file exists must hold the previous release's table.
Status CheckPreviousFormat(const schema::CatalogRecord& catalog) {
  for (schema::TableDef* table : BaseTables(catalog)) {
    if (table->restructure_status() != kStatusPresent) continue;
    HFILE file;
    std::array<std::uint8_t, 4> version{};
    std::uint32_t got = 0;
    bool previous = false;
    if (FileOpen(PreviousFormatFileName(catalog, *table), OF_READ, &file) == kDosOk) {
      std::uint64_t position = 0;
      previous = FileSeek(file, kPreviousVersionOffset, FILE_BEGIN, &position) == kDosOk &&
                 FileRead(file, version.data(), 4, &got) == kDosOk && got == 4 &&
                 (version[0] | (version[1] << 8)) == schema::kPreviousVersionWord &&
                 (version[2] | (version[3] << 8)) == kPreviousVersionSecondWord;
      FileClose(file);
    }
    if (!previous) return Status::NotFound(std::string(msg::kOldBackupMissing));
    table->set_restructure_status(kStatusPrevious);
  }
  return Status::Ok();
}

// A process that died in the middle of a commit in a directory of the
// catalog's tables left it to the next one: finished before the opening
// looks at any file there.
Status FinishInterruptedCommits(const schema::CatalogRecord& catalog) {
  for (const std::string& directory : TableDirectories(catalog)) {
    QUIL_RETURN_IF_ERROR(storage::FinishInterruptedCommits(directory));
  }
  return Status::Ok();
}

// Steps 3 to 11 under the lock; the open flag and the final entry are the
// caller's.
Status OpenLocked(OpeningState& state) {
  schema::CatalogRecord& catalog = *state.catalog;
  QUIL_RETURN_IF_ERROR(FinishInterruptedCommits(catalog));
  const std::string catalog_file = CatalogFileOf(catalog);
  const std::string backup_file = BackupFileOf(catalog);
  QUIL_RETURN_IF_ERROR(Decide(state));
  if (state.restructure) frame::ChangeBusyText(state.user, msg::kRestructuringDatabase);

  for (schema::TableDef* table : BaseTables(catalog)) {
    QUIL_RETURN_IF_ERROR(DoWork(state, *table));
    const schema::TableDef* old =
        state.backup == nullptr ? nullptr : state.backup->FindTable(table->name());
    const std::size_t old_count = old == nullptr ? 0 : old->indexes().size();
    // A data file that is replaced takes its index files with it, whatever
    // its status: they describe the records of the old one.
    const int status = table->restructure_status();
    if (table->restructure_needed() || (status != kStatusPresent && status != kStatusUnchanged)) {
      NoteIndexFiles(state, *table, std::max(table->indexes().size(), old_count));
    }
    if (table->restructure_status() == kStatusPrevious) {
      for (std::size_t n = 1; n <= table->indexes().size(); ++n) {
        state.stale_indexes.push_back(
            schema::PreviousFormatIndexFileName(catalog, *table, static_cast<int>(n)));
      }
    }
  }

  std::string backup_copy;
  if (state.restructure) {
    backup_copy = catalog.directory() + catalog.name() + ".qx@";
    QUIL_RETURN_IF_ERROR(WriteBackupCopy(catalog_file, backup_copy));
  }
  QUIL_RETURN_IF_ERROR(
      state.list.Commit(state.user, backup_copy, backup_file, state.stale_indexes));

  IndexBuildBusy busy;  // Inside "Opening Catalog...": never begun here.
  for (schema::TableDef* table : BaseTables(catalog)) {
    QUIL_RETURN_IF_ERROR(BuildMissingIndexes(state.user, catalog, *table, &busy));
  }
  return Status::Ok();
}

}  // namespace

namespace opening {

Decision::~Decision() {
  if (backup != nullptr) schema::DestroyCatalog(backup->self());
}

Status Decide(Decision& decision) {
  schema::CatalogRecord& catalog = *decision.catalog;
  const std::string catalog_file = CatalogFileOf(catalog);
  const std::string backup_file = BackupFileOf(catalog);
  decision.backup_exists = IsFile(backup_file);
  Classify(catalog, decision.backup_exists);

  frame::Session* session = frame::FindSession(decision.user);
  if (session == nullptr) return Status::Reported();
  if (!decision.backup_exists) {
    decision.restructure = true;
    return CheckPreviousFormat(catalog);
  }
  decision.restructure = !UnchangedSinceBackup(backup_file, catalog_file);
  if (decision.restructure) return CompareWithBackup(decision, *session, backup_file);
  return Status::Ok();
}

std::vector<schema::TableDef*> BaseTables(const schema::CatalogRecord& catalog) {
  std::vector<schema::TableDef*> tables;
  for (schema::TableDef* table : catalog.TableDefs()) {
    if (table->is_base()) tables.push_back(table);
  }
  return tables;
}

// The catalog's file ("{directory}{file part}" with the extension ".sc")
// and its backup (".sco").
std::string CatalogFileOf(const schema::CatalogRecord& catalog) {
  return ReplaceExtension(catalog.FileName(), ".sc");
}

std::string BackupFileOf(const schema::CatalogRecord& catalog) {
  return ReplaceExtension(catalog.FileName(), ".sco");
}

// The previous release's data file of a table: its data file's full name
// with the extension (after the last "." of the last name) replaced by the
// table's previous-format extension.
std::string PreviousFormatFileName(const schema::CatalogRecord& catalog,
                                   const schema::TableDef& table) {
  return ReplaceExtension(schema::DataFileName(catalog, table), "." + table.previous_extension());
}

std::vector<std::string> TableDirectories(const schema::CatalogRecord& catalog) {
  std::set<std::string> directories;
  for (schema::TableDef* table : BaseTables(catalog)) {
    std::string system;
    if (ResolvePath(schema::DataFileName(catalog, *table), &system) != kDosOk) continue;
    directories.insert(system.substr(0, system.find_last_of('/') + 1));
  }
  return {directories.begin(), directories.end()};
}

bool IsFile(std::string_view path) {
  UINT attributes = 0;
  return FileGetAttributes(path, &attributes) == kDosOk && (attributes & FA_DIRECTORY) == 0;
}

const schema::ColumnDef* ColumnWithId(const std::vector<const schema::ColumnDef*>& columns,
                                      std::uint32_t id) {
  const auto found =
      std::find_if(columns.begin(), columns.end(),
                   [&](const schema::ColumnDef* column) { return column->id() == id; });
  return found == columns.end() ? nullptr : *found;
}

std::vector<const schema::ColumnDef*> Pointers(const schema::TableDef& table) {
  std::vector<const schema::ColumnDef*> out;
  for (const auto& column : table.columns())
    out.push_back(column.get());
  return out;
}

// A catalog record outside every session's lists that holds table
// definitions made for one opening (an existing dBase file's fields).
StatusOr<std::unique_ptr<ScratchCatalog>> ScratchCatalog::Make(const schema::CatalogRecord& like) {
  auto record = std::make_unique<schema::CatalogRecord>();
  QUIL_RETURN_IF_ERROR(schema::StartCatalog(*record, like.name(), like.FileName()));
  schema::CatalogRecord* raw = record.get();
  const Handle handle = frame::GlobalHandles().Add(std::move(record));
  if (handle == frame::kNoHandle) return Status::OutOfMemory(std::string(frame::msg::kOutOfMemory));
  return std::make_unique<ScratchCatalog>(handle, *raw);
}

ScratchCatalog::~ScratchCatalog() {
  frame::GlobalHandles().Remove(handle_);
}

// Status 6: the existing dBase file's fields as a table definition, column
// ids 1, 2, 3 in field order.
StatusOr<schema::TableDef*> DefinitionFromFile(Handle user, ScratchCatalog& scratch,
                                               const schema::TableDef& table,
                                               const std::string& file) {
  HFILE handle;
  if (FileOpen(file, OF_READ, &handle) != kDosOk) {
    return Status::NotFound(std::string(msg::kDbaseFileMissing));
  }
  struct Closer {
    HFILE file;
    ~Closer() { FileClose(file); }
  } closer{handle};
  const auto read = [&](void* buffer, std::uint32_t count) {
    std::uint32_t got = 0;
    return FileRead(handle, buffer, count, &got) == kDosOk && got == count;
  };
  std::array<std::uint8_t, 32> header;
  if (!read(header.data(), header.size())) {
    return Status::Corruption(std::string(msg::kDbaseReadError));
  }
  if (header[0] != 0x03 && header[0] != 0x83 && header[0] != 0x8B) {
    return Status::Corruption(std::string(msg::kNotADbaseFile));
  }
  const int header_length = header[8] | (header[9] << 8);
  const int fields = header_length < 33 ? 0 : (header_length - 33) / 32;
  QUIL_ASSIGN_OR_RETURN(auto* made,
                        schema::AddBaseTable(scratch.record(), table.name(), "EXISTING.DBF", "X",
                                             table.format(), std::nullopt));
  for (int k = 1; k <= fields; ++k) {
    std::array<std::uint8_t, 32> field;
    if (!read(field.data(), field.size())) {
      return Status::Corruption(std::string(msg::kDbaseReadError));
    }
    const auto* name_bytes = reinterpret_cast<const char*>(field.data());
    const std::string name(name_bytes, std::find(name_bytes, name_bytes + 11, '\0'));
    int type = 0;
    switch (field[11]) {
      case 'C': type = static_cast<int>(schema::ColumnType::kCharacter); break;
      case 'D': type = static_cast<int>(schema::ColumnType::kDate); break;
      case 'F':
      case 'N': type = static_cast<int>(schema::ColumnType::kNumeric); break;
      case 'L': type = static_cast<int>(schema::ColumnType::kLogical); break;
      case 'M': type = static_cast<int>(schema::ColumnType::kMemo); break;
      default: FatalIfAlive(user, kFatalUnknownFieldType); return Status::Reported();
    }
    QUIL_RETURN_IF_ERROR(schema::AddColumn(*made, name, type, field[16], field[17], "",
                                           static_cast<std::uint32_t>(k)));
  }
  std::uint8_t end = 0;
  if (!read(&end, 1) || end != 0x0D) return Status::Corruption(std::string(msg::kDbaseReadError));
  return made;
}

bool LayoutMatches(const schema::TableDef& table, const schema::TableDef& fields,
                   const std::string& file) {
  const auto& want = table.columns();
  const auto& have = fields.columns();
  if (want.size() != have.size()) return false;
  bool memo = false;
  for (std::size_t i = 0; i < want.size(); ++i) {
    const schema::ColumnDef& column = *want[i];
    const schema::ColumnDef& field = *have[i];
    const StatusOr<char> letter = TypeLetter(frame::kNoHandle, column.type());
    const StatusOr<char> stored = TypeLetter(frame::kNoHandle, field.type());
    if (!letter.ok() || !stored.ok() || letter.value() != stored.value() ||
        !EqualsIgnoreCase(column.FieldName(), field.name()) || column.width() != field.width() ||
        column.decimals() != field.decimals()) {
      return false;
    }
    memo = memo || column.type() == schema::ColumnType::kMemo;
  }
  // The first byte says which memo file the data file goes with.
  HFILE handle;
  if (FileOpen(file, OF_READ, &handle) != kDosOk) return false;
  std::uint8_t version = 0;
  std::uint32_t got = 0;
  const bool read = FileRead(handle, &version, 1, &got) == kDosOk && got == 1;
  FileClose(handle);
  const bool dbase3 = schema::DataFormat(table.format()) == schema::kFormatDbase3;
  const std::uint8_t expected = !memo ? 0x03 : dbase3 ? 0x83 : 0x8B;
  if (!read || version != expected) return false;
  if (memo && !IsFile(ReplaceExtension(file, ".dbt"))) return false;
  return !HasBinaryFile(table) || IsFile(ReplaceExtension(file, ".dbb"));
}

}  // namespace opening

std::string ReplaceExtension(std::string_view name, std::string_view extension) {
  return WithoutExtension(name) + std::string(extension);
}

bool OpeningInProgress(const schema::CatalogRecord& catalog) {
  return OpeningsHere().count(catalog.self()) != 0;
}

Status CreateTableFiles(Handle user, std::string_view file_name, std::int32_t counter_start,
                        const schema::TableDef& table) {
  if (!table.is_base()) {
    return Status::InvalidInput(FillNames(msg::kDerivedTableHasNoFiles, {{"table", table.name()}}));
  }
  storage::ScopedCurrentUser reporting(user);
  const std::string path = WithoutExtension(file_name);
  storage::DbfCreator creator(path, schema::DataFormat(table.format()) == schema::kFormatDbase3
                                        ? storage::MemoVariant::kDbase3
                                        : storage::MemoVariant::kDbase4);
  for (const auto& column : table.columns()) {
    QUIL_ASSIGN_OR_RETURN(char letter, TypeLetter(user, column->type()));
    QUIL_RETURN_IF_ERROR(
        creator.AddColumn(column->FieldName(), letter, column->width(), column->decimals()));
  }
  QUIL_RETURN_IF_ERROR(creator.Create());
  storage::BinaryColumnFile binary;
  binary.Assign(user, file_name);
  if (HasBinaryFile(table)) return binary.Create(counter_start);
  if (IsFile(binary.path())) FileDelete(binary.path());
  return Status::Ok();
}

Status BuildMissingIndexes(Handle user, const schema::CatalogRecord& catalog,
                           const schema::TableDef& table, IndexBuildBusy* busy) {
  if (!table.is_base()) return Status::Ok();
  std::unique_ptr<storage::TableStore> store;
  for (const auto& index : table.indexes()) {
    const std::string file = schema::IndexFileName(catalog, table, index->number);
    HFILE probe;
    if (FileOpen(file, OF_READ, &probe) == kDosOk) {
      FileClose(probe);
      continue;
    }
    if (!busy->shown) {
      busy->shown = true;
      if (frame::BusyShown(user)) {
        frame::ChangeBusyText(user, msg::kBuildingIndex);
      } else {
        frame::BeginBusy(user, msg::kBuildingIndex);
        busy->begun = true;
      }
    }
    QUIL_ASSIGN_OR_RETURN(std::string expression, schema::IndexKeyExpression(*index));
    storage::ScopedCurrentUser reporting(user);
    if (store == nullptr) {
      QUIL_ASSIGN_OR_RETURN(
          std::unique_ptr<storage::TableStore> opened,
          storage::TableStore::OpenTable(WithoutExtension(schema::DataFileName(catalog, table)),
                                         schema::IndexFormat(table.format()) == schema::kIndexNtx
                                             ? storage::IndexFormat::kNtx
                                             : storage::IndexFormat::kNdx));
      store = std::move(opened);
    }
    StatusOr<int> built =
        store->CreateIndex(schema::IndexFileStem(catalog, table, index->number), expression);
    if (!built.ok()) {
      (void)store->Close();
      if (IsFile(file)) FileDelete(file);  // Invariant (5): no partial index survives.
      return built.status();
    }
  }
  if (store != nullptr) {
    storage::ScopedCurrentUser reporting(user);
    QUIL_RETURN_IF_ERROR(store->Close());
  }
  return Status::Ok();
}

Status OpenCatalog(frame::Session& session, schema::CatalogRecord& catalog) {
  if (session.read_only()) return OpenForReading(session, catalog);
  const Handle user = session.self();
  OpeningState state(user, catalog);
  for (schema::TableDef* table : catalog.TableDefs())
    table->NumberIndexes();

  frame::BeginBusy(user, msg::kOpeningCatalog);
  Status outcome;
  if (!OpeningsHere().insert(catalog.self()).second) {
    outcome =
        Status::Busy(FillNames(schema::msg::kCatalogBusyHere, {{"file", catalog.FileName()}}));
  } else {
    StatusOr<std::unique_ptr<schema::CatalogLock>> lock =
        schema::CatalogLock::Acquire(CatalogFileOf(catalog), [user] { frame::TickBusy(user); });
    outcome = lock.ok() ? OpenLocked(state) : lock.status();
    state.list.Abandon();
    OpeningsHere().erase(catalog.self());
  }
  catalog.set_open(outcome.ok());
  // Marked open for other processes until the record goes (see
  // CatalogPresence).
  if (outcome.ok()) catalog.set_presence(schema::CatalogPresence::Take(CatalogFileOf(catalog)));
  if (!outcome.ok()) {
    AddCauseIfAlive(user, outcome);
    outcome = Status::Reported(FillNames(msg::kCouldNotOpenCatalog, {{"catalog", catalog.name()}}));
  }
  frame::EndBusy(user);
  return outcome;
}

}  // namespace quil::catalog
