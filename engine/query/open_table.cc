#include "query/open_table.h"

#include <cassert>
#include <utility>

#include "query/base_cursor.h"
#include "query/messages.h"

namespace quil::query {
namespace {

// Fatal error numbers of this file's internal inconsistencies.
constexpr int kFatalNoPrototype = 121;
constexpr int kFatalColumnNotInTree = 122;

}  // namespace

// ---- Prototype cursors ----------------------------------------------------------

StatusOr<Cursor*> PrototypeOf(frame::Handle user, schema::TableDef& table) {
  schema::TablePart* part = table.table_object();
  if (auto* object = dynamic_cast<TableObject*>(part); object != nullptr) {
    return &object->prototype();
  }
  if (part != nullptr || !table.is_base()) {
    frame::FatalError(user, kFatalNoPrototype);
    return Status::Reported();
  }
  auto object = std::make_unique<TableObject>(std::make_unique<BaseCursor>(table));
  Cursor* prototype = &object->prototype();
  table.set_table_object(std::move(object));
  return prototype;
}

void SetTableObject(schema::TableDef& table, std::unique_ptr<TableObject> object) {
  table.set_table_object(std::move(object));
}

// ---- Opening and closing --------------------------------------------------------

OpenTable::~OpenTable() {
  (void)Close();
}

Status OpenTable::Init(frame::Handle user, schema::TableDef& table) {
  assert(!is_open() && self() != frame::kNoHandle);
  storage::ScopedCurrentUser current(user);
  signature_ = kSignature;
  user_ = user;
  table_ = &table;
  where_key_.clear();
  current_key_.clear();

  StatusOr<Cursor*> prototype = PrototypeOf(user, table);
  if (!prototype.ok()) {
    (void)Close();
    return prototype.status();
  }
  StatusOr<std::unique_ptr<Cursor>> clone = prototype.value()->Clone();
  if (!clone.ok()) {
    (void)Close();
    return clone.status();
  }
  cursor_ = std::move(clone).value();
  cursor_->SetOwner(this);
  Status opened = cursor_->Open();
  if (opened.ok()) opened = cursor_->OpenBinaryFile();
  if (!opened.ok()) {
    (void)Close();
    return opened;
  }

  const auto* object = dynamic_cast<const TableObject*>(table.table_object());
  bindings_.reserve(table.columns().size());
  for (const auto& column : table.columns()) {
    BaseCursor* source = cursor_->FindCursorForTable(object->SourceTable(*column));
    if (source == nullptr) {
      frame::FatalError(user, kFatalColumnNotInTree);
      (void)Close();
      return Status::Reported();
    }
    ColumnBinding binding;
    binding.column = column.get();
    binding.source = source;
    binding.visible = object->IsVisible(*column);
    bindings_.push_back(std::move(binding));
  }
  return Status::Ok();
}

Status OpenTable::OpenIndexes() {
  storage::ScopedCurrentUser current(user_);
  return cursor_->OpenIndexes();
}

Status OpenTable::SetTransactionMode(bool on) {
  storage::ScopedCurrentUser current(user_);
  return cursor_->SetTransactionMode(on);
}

Status OpenTable::Close() {
  Status closed;
  found_names_ = {};
  bindings_.clear();
  condition_.reset();
  for (auto& file : auxiliary_)
    (void)file->Close();
  auxiliary_.clear();
  if (cursor_ != nullptr) {
    storage::ScopedCurrentUser current(user_);
    closed = cursor_->Close();
    cursor_.reset();
  }
  where_key_.clear();
  current_key_.clear();
  order_index_ = nullptr;
  where_index_ = nullptr;
  positioned_ = false;
  signature_ = {};
  return closed;
}

// ---- Column bindings ----------------------------------------------------------

std::size_t OpenTable::visible_count() const {
  std::size_t count = 0;
  for (const ColumnBinding& binding : bindings_)
    count += binding.visible ? 1 : 0;
  return count;
}

ColumnBinding* OpenTable::VisibleAt(std::size_t position) {
  for (ColumnBinding& binding : bindings_) {
    if (!binding.visible) continue;
    // Counts down over visible columns: with the second of three hidden, position 2 returns the
    // third. Position 0 wraps to the largest value, never reaches zero in the loop and so ends in
    // nullptr.
    if (--position == 0) return &binding;
  }
  return nullptr;
}

namespace {

// Whether `name` is the column's qualified name "{table}.{column}", letter
// case ignored, without building that name.
bool IsQualifiedName(const schema::ColumnDef& column, std::string_view name) {
  const std::string& table = column.table().name();
  return name.size() == table.size() + 1 + column.name().size() && name[table.size()] == '.' &&
         EqualsIgnoreCase(name.substr(0, table.size()), table) &&
         EqualsIgnoreCase(name.substr(table.size() + 1), column.name());
}

}  // namespace

StatusOr<ColumnBinding*> OpenTable::FindBinding(std::string_view name) {
  for (const FoundName& found : found_names_) {
    if (found.binding != nullptr && found.name == name) return found.binding;
  }
  StatusOr<ColumnBinding*> found = SearchBinding(name);
  if (found.ok() && found.value() != nullptr) {
    FoundName& kept = found_names_[next_found_name_];
    kept.name.assign(name);
    kept.binding = found.value();
    next_found_name_ = (next_found_name_ + 1) % found_names_.size();
  }
  return found;
}

StatusOr<ColumnBinding*> OpenTable::SearchBinding(std::string_view name) {
  const bool qualified = name.find('.') != std::string_view::npos;
  ColumnBinding* found = nullptr;
  int matches = 0;
  for (ColumnBinding& binding : bindings_) {
    if (!binding.visible) continue;
    const bool match = qualified ? IsQualifiedName(*binding.column, name)
                                 : EqualsIgnoreCase(binding.column->name(), name);
    if (!match) continue;
    if (qualified) return &binding;
    if (++matches == 1) found = &binding;
  }
  if (matches > 1) return Status::InvalidInput(Fill(msg::kAmbiguousColumn, "name", name));
  return found;
}

ColumnBinding* OpenTable::BindingOf(const schema::ColumnDef& column) {
  for (ColumnBinding& binding : bindings_) {
    if (binding.column == &column) return &binding;
  }
  return nullptr;
}

void OpenTable::set_where_key(std::string key) {
  // One place is reserved for a terminator: a key of 256 characters or more is cut to 255.
  if (key.size() >= kKeyBufferSize) key.resize(kKeyBufferSize - 1);
  where_key_ = std::move(key);
}

// ---- The current row ------------------------------------------------------------

void OpenTable::RecomputeCurrentKey() {
  current_key_.clear();
  if (!table_->is_base() || cursor_ == nullptr) return;
  BaseCursor* primary = cursor_->PrimaryCursor();
  if (primary == nullptr) return;
  primary->AppendKeyValue(table_->primary_key(), current_key_);
  if (current_key_.size() >= kKeyBufferSize) current_key_.resize(kKeyBufferSize - 1);
}

Status OpenTable::RequireRow(std::string_view call, std::string_view lead_in) const {
  // The flag stays set until Close, so this tells whether a row was ever reached, not whether the
  // last fetch found one.
  if (positioned_) return Status::Ok();
  std::string text = Fill(Fill(msg::kNotOnRowLead, "call", call), "lead_in", lead_in);
  text += msg::kNotOnRowRest;
  return Status::InvalidInput(std::move(text));
}

// ---- Handles ---------------------------------------------------------------------

namespace {

// That check's failure.
Status InvalidTableHandle(std::string_view function) {
  return Status::InvalidInput(Fill(frame::msg::kInvalidTableHandle, "function", function));
}

}  // namespace

StatusOr<OpenTable*> CheckTable(frame::Handle user, frame::Handle table,
                                std::string_view function) {
  OpenTable* open = frame::GlobalHandles().Find<OpenTable>(table);
  // A record that is missing, closed or opened by another session gives the same failure. The null
  // test must come first, as the others read the record.
  if (open == nullptr || !open->is_open() || open->user() != user) {
    return InvalidTableHandle(function);
  }
  return open;
}

StatusOr<frame::Handle> NewTableHandle(frame::Session& session, schema::TableDef& table) {
  auto record = std::make_unique<OpenTable>();
  OpenTable* open = record.get();
  const frame::Handle handle = frame::GlobalHandles().Add(std::move(record));
  if (handle == frame::kNoHandle) return Status::OutOfMemory(std::string(msg::kOutOfMemory));
  if (Status initialised = open->Init(session.self(), table); !initialised.ok()) {
    frame::GlobalHandles().Remove(handle);
    return initialised;
  }
  return handle;
}

Status CloseTableHandle(frame::Session& session, frame::Handle table) {
  OpenTable* open = frame::GlobalHandles().Find<OpenTable>(table);
  if (open == nullptr) return Status::Ok();
  // Close runs while the record still exists, and its status is held until the handle is out of
  // both the session's list and the handle space.
  Status closed = open->Close();
  session.open_tables().Remove(table);
  frame::GlobalHandles().Remove(table);
  return closed;
}

frame::Handle TableHandleOf(frame::Handle user, const schema::TableDef& table) {
  frame::Session* session = frame::FindSession(user);
  if (session == nullptr) return frame::kNoHandle;
  for (frame::Handle handle : session->open_tables().entries()) {
    const OpenTable* open = frame::GlobalHandles().Find<OpenTable>(handle);
    if (open != nullptr && open->is_open() && &open->table() == &table) return handle;
  }
  return frame::kNoHandle;
}

}  // namespace quil::query
