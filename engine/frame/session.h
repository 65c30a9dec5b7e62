// Session: the record of one user's session (the system's `UserRecord`).
//
// A session holds what belongs to one user: the warning list and how it is
// delivered, the catalogs the user has loaded or is defining, the user's open
// tables, the transaction flag, the default date picture and the window that
// receives busy notifications. Sessions live in the handle space; the
// registry's user list says which handles are sessions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "frame/handle_list.h"
#include "frame/handle_space.h"
#include "frame/status.h"
#include "frame/warning_list.h"
#include "platform/api/types.h"

namespace quil::frame {

// The procedure that receives delivered warning text.
using WarningProc = void (*)(const char* text);

// State a module above the frame keeps per session (the storage layer's
// transaction journal). The session owns it and destroys it with itself.
class SessionPart {
 public:
  virtual ~SessionPart() = default;
};

class Session : public HandleRecord {
 public:
  static constexpr HandleKind kKind = HandleKind::kUser;
  static constexpr std::string_view kDefaultDateFormat = "YYYYMMDD";

  explicit Session(std::string user_id) : user_id_(std::move(user_id)) {}

  const std::string& user_id() const { return user_id_; }

  // Warnings (see WarningList). Flush delivers when the error switch is on.
  WarningList& warnings() { return warnings_; }
  void AddWarning(std::string_view entry) { warnings_.Add(entry); }
  void AppendWarning(std::string_view text) { warnings_.Append(text); }
  // Adds the entry a failed step stands for, unless the step has already
  // added it: for kReported only its pending message, when it has one; for
  // any other failure its message.
  void AddCause(const Status& cause);
  void Flush();
  // Hands the text to the warning procedure, or shows it in a box, and
  // clears the list. The list is emptied before the text is handed on, so a
  // procedure or box that makes engine calls of its own (even DB_EXIT of
  // this session) neither sees the text change nor loses their entries.
  // REQUIRES: the caller does not use this session afterwards without
  // looking its handle up again.
  void Deliver();

  bool error_switch() const { return error_switch_; }
  void set_error_switch(bool on) { error_switch_ = on; }
  WarningProc warning_proc() const { return warning_proc_; }
  void set_warning_proc(WarningProc proc) { warning_proc_ = proc; }

  bool in_transaction() const { return in_transaction_; }
  void set_in_transaction(bool on) { in_transaction_ = on; }

  // A session that reads only (QUIL_SETREADONLY): the storage layer opens
  // its files for reading and refuses to create, write, rename or delete
  // one; catalog opening does no work for it.
  bool read_only() const { return read_only_; }
  void set_read_only(bool on) { read_only_ = on; }
  // The transaction journal; null until the storage layer makes one.
  SessionPart* journal() const { return journal_.get(); }
  void set_journal(std::unique_ptr<SessionPart> journal) { journal_ = std::move(journal); }

  HandleList& loaded_catalogs() { return loaded_catalogs_; }
  HandleList& created_catalogs() { return created_catalogs_; }
  HandleList& open_tables() { return open_tables_; }

  const std::string& default_date_format() const { return default_date_format_; }
  void set_default_date_format(std::string format) { default_date_format_ = std::move(format); }

  const std::string& work_directory() const { return work_directory_; }
  void set_work_directory(std::string directory) { work_directory_ = std::move(directory); }

  HWND notify_window() const { return notify_window_; }
  void set_notify_window(HWND window) { notify_window_ = window; }
  HWND own_notify_window() const { return own_notify_window_; }
  void set_own_notify_window(HWND window) { own_notify_window_ = window; }
  bool busy_shown() const { return busy_shown_; }
  void set_busy_shown(bool shown) { busy_shown_ = shown; }

 private:
  std::string user_id_;
  WarningProc warning_proc_ = nullptr;
  WarningList warnings_;
  bool error_switch_ = true;
  bool in_transaction_ = false;
  bool read_only_ = false;
  std::unique_ptr<SessionPart> journal_;
  HandleList loaded_catalogs_{10};
  HandleList created_catalogs_{10};
  HandleList open_tables_{20};
  std::string default_date_format_{kDefaultDateFormat};
  std::string work_directory_;
  HWND notify_window_;
  HWND own_notify_window_;
  bool busy_shown_ = false;
};

}  // namespace quil::frame
