// Journal: a session's transaction (DB_BEGINWORK ... DB_COMMITWORK or
// DB_ROLLBACKWORK). While it is in progress every change the session's
// calls make to the storage files -- data, memo, index and binary-column
// files alike -- stays in the session's write transactions (page_cache.h):
// the session's own reads see them, nobody else's do, and no byte reaches a
// file. Commit makes them durable and puts them into the files in one
// atomic step per directory (commit_log.h); rollback drops them, so every
// file is byte for byte as it was at Begin. A call that fails inside the
// transaction takes back its own changes only.
//
// Failures leave their text in message() and return it as the Status
// message (kIoError, io_code 999).
#pragma once

#include <cstdint>
#include <string>

#include "frame/frame.h"

namespace quil::storage {

class Journal : public frame::SessionPart {
 public:
  // The free memory Begin requires, as the old journal's first data block
  // and file table did.
  static constexpr std::size_t kBeginMemory = 64000 + 1100;

  explicit Journal(frame::Handle session) : session_(session) {}
  // Ends a transaction still in progress as Rollback does.
  ~Journal() override;
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  bool active() const { return active_; }
  // The last failure's text.
  const std::string& message() const { return message_; }

  // "Out of memory." when the memory it needs is not free.
  // REQUIRES: !active().
  Status Begin();
  // Commits every change of the session's transaction. On a failure the
  // transaction stays in progress with all its changes and no file has
  // changed (the message says so); the caller may commit again or roll
  // back.
  Status Commit();
  // Drops every change; the files stay as they were.
  void Rollback();

 private:
  Status Fail(std::string text);

  frame::Handle session_;
  bool active_ = false;
  std::string message_;
};

// The journal of `session`, made on first use.
Journal& JournalOf(frame::Session& session);

}  // namespace quil::storage
