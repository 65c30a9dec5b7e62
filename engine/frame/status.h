// Status: what an engine operation reports instead of throwing.
//
// Storage, catalog and query code return Status (or StatusOr<T>); the C entry
// points turn a failed Status into a warning entry for the calling session.
// message() is the text a person sees, so where the system has a fixed text
// for a failure, message() is exactly that text.
#pragma once

#include <cassert>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace quil {

enum class StatusCode : std::uint8_t {
  kOk,
  kNotFound,      // a file, table, column, row or key that is not there
  kCorruption,    // bytes on disk that break the file format's rules
  kIoError,       // the file layer failed; io_code() holds its numeric code
  kInvalidInput,  // a malformed expression, name or argument from a caller
  kBusy,          // another session holds what this call needs
  kOutOfMemory,
  kReported,  // the cause is already in the session's warning list
};

class [[nodiscard]] Status {
 public:
  Status() = default;  // Success.

  static Status Ok() { return Status(); }
  static Status NotFound(std::string message) {
    return Status(StatusCode::kNotFound, std::move(message));
  }
  static Status Corruption(std::string message) {
    return Status(StatusCode::kCorruption, std::move(message));
  }
  static Status InvalidInput(std::string message) {
    return Status(StatusCode::kInvalidInput, std::move(message));
  }
  static Status Busy(std::string message) { return Status(StatusCode::kBusy, std::move(message)); }
  static Status OutOfMemory(std::string message) {
    return Status(StatusCode::kOutOfMemory, std::move(message));
  }
  static Status IoError(int io_code, std::string message) {
    Status s(StatusCode::kIoError, std::move(message));
    s.io_code_ = io_code;
    return s;
  }
  // A failure whose entries an inner step has already added to the warning
  // list; `message` (often "Error in ...") is added after them, or nothing
  // when it is empty.
  static Status Reported(std::string message = {}) {
    return Status(StatusCode::kReported, std::move(message));
  }

  bool ok() const { return code_ == StatusCode::kOk; }
  StatusCode code() const { return code_; }
  int io_code() const { return io_code_; }
  const std::string& message() const { return message_; }

 private:
  Status(StatusCode code, std::string message) : code_(code), message_(std::move(message)) {}

  StatusCode code_ = StatusCode::kOk;
  int io_code_ = 0;
  std::string message_;
};

// A value, or the Status that says why there is none.
template <typename T>
class [[nodiscard]] StatusOr {
 public:
  StatusOr(T value) : value_(std::move(value)) {}         // NOLINT(google-explicit-constructor)
  StatusOr(Status status) : status_(std::move(status)) {  // NOLINT(google-explicit-constructor)
    assert(!status_.ok() && "a StatusOr without a value needs a failure");
  }

  bool ok() const { return value_.has_value(); }
  const Status& status() const { return status_; }

  T& value() & {
    assert(ok());
    return *value_;
  }
  const T& value() const& {
    assert(ok());
    return *value_;
  }
  T&& value() && {
    assert(ok());
    return std::move(*value_);
  }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

 private:
  Status status_;
  std::optional<T> value_;
};

}  // namespace quil

// Returns the failure of `expr` from the enclosing function.
#define QUIL_RETURN_IF_ERROR(expr)                                  \
  do {                                                              \
    if (::quil::Status quil_status_ = (expr); !quil_status_.ok()) { \
      return quil_status_;                                          \
    }                                                               \
  } while (false)

// Declares or assigns `lhs` from the value of `expr` (a StatusOr), or
// returns its failure from the enclosing function:
//   QUIL_ASSIGN_OR_RETURN(std::string expression, IndexKeyExpression(index));
//   QUIL_ASSIGN_OR_RETURN(auto* open, CheckTable(user, table, function));
// A pointer is declared auto* (clang-format reads "T* name" between the
// parentheses as a product). `lhs` may not contain a comma outside
// parentheses; one use per line.
#define QUIL_ASSIGN_OR_RETURN(lhs, expr) \
  QUIL_ASSIGN_OR_RETURN_IMPL_(QUIL_STATUS_CONCAT_(quil_status_or_, __LINE__), lhs, expr)

#define QUIL_ASSIGN_OR_RETURN_IMPL_(result, lhs, expr) \
  auto result = (expr);                                \
  if (!result.ok()) return result.status();            \
  lhs = std::move(result).value()

#define QUIL_STATUS_CONCAT_(a, b) QUIL_STATUS_CONCAT_INNER_(a, b)
#define QUIL_STATUS_CONCAT_INNER_(a, b) a##b
