// The date exports: DB_VALIDDATEFORMAT, DB_VALIDDATE, DB_VALIDDEFAULTDATE and
// the two extensions of the quil command, QUIL_PARSEDATE and QUIL_FORMATDATE.
//
// They report through the caller's message buffer (256 bytes, may be null),
// never through the warning list: a date that does not read is an answer
// here, not a failure. Only an invalid user handle shows the frame's box.
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/frame.h"
#include "include/quilbase.h"

namespace {

using quil::Status;
using quil::StatusOr;
using quil::frame::UncheckedCall;
namespace msg = quil::frame::msg;

constexpr std::size_t kMessageRoom = 256;
constexpr std::size_t kTextRoom = 256;
constexpr std::size_t kDateStringRoom = 9;

// Success: an empty message, result 1.
std::int16_t Succeed(char* buffer) {
  quil::CopyOut("", buffer, kMessageRoom);
  return 1;
}

// Failure: `message` into the caller's buffer, result 0.
std::int16_t Fail(std::string_view message, char* buffer) {
  quil::CopyOut(message, buffer, kMessageRoom);
  return 0;
}

std::int16_t Answer(const Status& status, char* buffer) {
  return status.ok() ? Succeed(buffer) : Fail(status.message(), buffer);
}

// The answer when memory runs out: in the caller's message buffer, like any
// other failure.
auto OutOfMemoryAnswer(char* message) {
  return [message] { return Fail(msg::kOutOfMemory, message); };
}

// The session behind `user`, or nullptr after the frame's box and the
// invalid-handle message.
quil::frame::Session* SessionOrAnswer(QXUSER user, std::string_view function, char* message) {
  quil::frame::Session* session = quil::frame::FindSession(user);
  if (session == nullptr) {
    quil::frame::ShowInvalidUserBox(function);
    Fail(msg::kDateCallInvalidUser, message);
  }
  return session;
}

}  // namespace

QUIL_EXPORT int16_t DB_VALIDDATEFORMAT(const char* picture, char* message) {
  return UncheckedCall(OutOfMemoryAnswer(message), [&]() -> std::int16_t {
    const std::string_view text = quil::TextIn(picture);
    if (text.empty()) return Fail(msg::kDateFormatEmpty, message);
    return Answer(quil::frame::ValidatePicture(text), message);
  });
}

QUIL_EXPORT int16_t DB_VALIDDATE(QXUSER user, const char* date, const char* picture,
                                 char* message) {
  return UncheckedCall(OutOfMemoryAnswer(message), [&]() -> std::int16_t {
    quil::frame::Session* session = SessionOrAnswer(user, "DB_ValidDate", message);
    if (session == nullptr) return 0;
    const std::string_view date_text = quil::TextIn(date);
    const std::string_view picture_text = quil::TextIn(picture);
    if (date_text.empty()) return Fail(msg::kDateEmpty, message);
    if (picture_text.empty()) return Fail(msg::kDateFormatEmpty, message);
    if (Status valid = quil::frame::ValidatePicture(picture_text); !valid.ok())
      return Fail(std::string(msg::kInvalidDateFormatPrefix) + valid.message(), message);
    return Answer(quil::frame::ParseDate(date_text, picture_text, quil::frame::ThisYear()).status(),
                  message);
  });
}

QUIL_EXPORT int16_t DB_VALIDDEFAULTDATE(QXUSER user, const char* date, char* message) {
  return UncheckedCall(OutOfMemoryAnswer(message), [&]() -> std::int16_t {
    quil::frame::Session* session = SessionOrAnswer(user, "DB_ValidDefaultDate", message);
    if (session == nullptr) return 0;
    const std::string_view date_text = quil::TextIn(date);
    if (date_text.empty()) return Fail(msg::kDateEmpty, message);
    return Answer(
        quil::frame::ParseDate(date_text, session->default_date_format(), quil::frame::ThisYear())
            .status(),
        message);
  });
}

QUIL_EXPORT int16_t QUIL_PARSEDATE(QXUSER user, const char* text, const char* picture,
                                   char* date_string, char* message) {
  quil::CopyOut("", date_string, kDateStringRoom);
  return UncheckedCall(OutOfMemoryAnswer(message), [&]() -> std::int16_t {
    quil::frame::Session* session = SessionOrAnswer(user, "QUIL_ParseDate", message);
    if (session == nullptr) return 0;
    std::string_view picture_text = quil::TextIn(picture);
    if (picture_text.empty()) picture_text = session->default_date_format();
    StatusOr<std::string> parsed =
        quil::frame::ParseDate(quil::TextIn(text), picture_text, quil::frame::ThisYear());
    if (!parsed.ok()) return Answer(parsed.status(), message);
    quil::CopyOut(parsed.value(), date_string, kDateStringRoom);
    return Succeed(message);
  });
}

QUIL_EXPORT int16_t QUIL_FORMATDATE(const char* date_string, const char* picture, char* text,
                                    char* message) {
  quil::CopyOut("", text, kTextRoom);
  return UncheckedCall(OutOfMemoryAnswer(message), [&]() -> std::int16_t {
    StatusOr<std::string> formatted =
        quil::frame::FormatDate(quil::TextIn(date_string), quil::TextIn(picture));
    if (!formatted.ok()) return Answer(formatted.status(), message);
    quil::CopyOut(formatted.value(), text, kTextRoom);
    return Succeed(message);
  });
}
