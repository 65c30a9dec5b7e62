// The session exports: DB_INIT, DB_EXIT, the per-session settings and the
// warning calls.
#include <string>
#include <string_view>
#include <vector>

#include "frame/busy.h"
#include "frame/dates.h"
#include "frame/engine_call.h"
#include "frame/messages.h"
#include "frame/registry.h"
#include "frame/session.h"
#include "frame/start.h"
#include "frame/text_util.h"
#include "frame/upcalls.h"
#include "include/quilbase.h"
#include "platform/api/dialog.h"
#include "platform/api/file.h"
#include "platform/api/window.h"

namespace quil::frame {
namespace {

constexpr UINT kOpenFilesWanted = 200;
constexpr std::size_t kMaxUserIdLength = 8;
constexpr std::size_t kMaxSettingText = 255;  // Paths and date pictures are one piece of text.
constexpr std::string_view kWorkProbeName = "@@@QX@@@.001";
constexpr std::string_view kDateFormatSample = "19930327";

void InitBox(std::string_view text) {
  const std::string caption(msg::kRdbmsCaption);
  MessageBox(nullptr, std::string(text).c_str(), caption.c_str(), MB_TASKMODAL | MB_ICONSTOP);
}

bool IsUserIdCharacter(char c) {
  return (c >= '0' && c <= '9') || c == '@' || (c >= 'A' && c <= 'Z') || c == '_' ||
         (c >= 'a' && c <= 'z');
}

bool IsValidUserId(std::string_view id) {
  if (id.empty() || id.size() > kMaxUserIdLength) return false;
  for (char c : id) {
    if (!IsUserIdCharacter(c)) return false;
  }
  return true;
}

bool HasSession(std::string_view id) {
  for (Handle user : Registry().users().entries()) {
    const Session* session = GlobalHandles().Find<Session>(user);
    if (session != nullptr && EqualsIgnoreCase(session->user_id(), id)) return true;
  }
  return false;
}

bool EndsInSeparator(std::string_view path) {
  return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

// Makes and removes the probe file; false when the directory cannot take it.
bool CanWriteIn(const std::string& directory) {
  HFILE probe;
  const std::string path = directory + std::string(kWorkProbeName);
  if (FileCreate(path, &probe) != kDosOk) return false;
  FileClose(probe);
  FileDelete(path);
  return true;
}

QXUSER Init(std::string_view id, int16_t session_code) {
  SetHandleCount(kOpenFilesWanted);
  if (!Started()) return 0;  // Library start made no frame to stand on.
  if (session_code != 0) {
    InitBox(msg::kInvalidSessionCode);
    return 0;
  }
  // A duplicate id is reported before the id's form is checked.
  if (HasSession(id)) {
    InitBox(Fill(msg::kUserHasSession, "id", id));
    return 0;
  }
  if (!IsValidUserId(id)) {
    InitBox(msg::kInvalidUserId);
    return 0;
  }
  auto session = std::make_unique<Session>(std::string(id));
  const HWND notify = CreateNotifyWindow();
  if (notify == nullptr) {
    InitBox(msg::kOutOfMemory);
    return 0;
  }
  session->set_own_notify_window(notify);
  session->set_notify_window(notify);
  const Handle user = GlobalHandles().Add(std::move(session));
  if (user == kNoHandle) {
    DestroyWindow(notify);
    InitBox(msg::kOutOfMemory);
    return 0;
  }
  Registry().users().Append(user);
  return user;
}

// Every other user's loaded catalogs: a catalog found there stays loaded.
bool LoadedByAnotherUser(Handle catalog, Handle except_user) {
  for (Handle user : Registry().users().entries()) {
    if (user == except_user) continue;
    Session* other = GlobalHandles().Find<Session>(user);
    if (other != nullptr && other->loaded_catalogs().Find(catalog) != 0) return true;
  }
  return false;
}

void Exit(Handle user) {
  Session* session = FindSession(user);
  if (session == nullptr) return;
  // The layers above end what they own; library start filled every call.
  const Upcalls& up = TheUpcalls();
  // 1. Close every open table. Copies: closing a table or releasing a
  // catalog may change the lists.
  const std::vector<Handle> tables = session->open_tables().entries();
  for (Handle table : tables) {
    up.close_table(*session, table);
  }
  session->open_tables().Clear();
  // 2. Release the loaded catalogs no other user holds.
  const std::vector<Handle> loaded = session->loaded_catalogs().entries();
  for (Handle catalog : loaded) {
    if (!LoadedByAnotherUser(catalog, user)) up.release_loaded_catalog(*session, catalog);
  }
  // 3. The warning text and the loaded-catalogs list.
  session->warnings().Clear();
  session->loaded_catalogs().Clear();
  // 4. Catalogs defined and never written.
  const std::vector<Handle> created = session->created_catalogs().entries();
  for (Handle catalog : created) {
    up.release_defined_catalog(*session, catalog);
  }
  session->created_catalogs().Clear();
  // 5. An open transaction is rolled back.
  if (session->in_transaction()) {
    up.roll_back(*session);
    session->set_in_transaction(false);
  }
  // 6. The warning procedure and the own notify window.
  session->set_warning_proc(nullptr);
  DestroyWindow(session->own_notify_window());
  // 7. Out of the registry, and the record freed.
  Registry().users().Remove(user);
  GlobalHandles().Remove(user);
}

Status SetWorkDirectory(Session& session, std::string_view directory) {
  std::string stored(directory);
  if (!EndsInSeparator(stored)) stored += '/';
  session.set_work_directory(stored);
  if (stored.size() > kMaxSettingText || !CanWriteIn(stored)) {
    session.AddWarning(Fill(msg::kDirectoryInvalid, "directory", stored));
    return ErrorIn("DB_SetWorkDirectory");
  }
  return Status::Ok();
}

Status SetDefaultDateFormat(Session& session, std::string_view format) {
  if (!format.empty()) {
    // The picture is checked before the sample date is shown through it: the
    // formatter takes any picture, and a default that cannot read dates
    // would make every later date call fail.
    Status checked = format.size() > kMaxSettingText
                         ? Status::InvalidInput(std::string(msg::kDateFormatTooLong))
                         : ValidatePicture(format);
    if (checked.ok()) checked = FormatDate(kDateFormatSample, format).status();
    if (!checked.ok()) {
      session.AddWarning(std::string(msg::kInvalidDateFormat) + checked.message());
      return ErrorIn("DB_SetDefaultDateFormat");
    }
  }
  session.set_default_date_format(format.empty() ? std::string(Session::kDefaultDateFormat)
                                                 : std::string(format));
  return Status::Ok();
}

}  // namespace
}  // namespace quil::frame

using quil::Status;
using quil::TextIn;
using quil::frame::EngineCall;
using quil::frame::Session;
using quil::frame::UncheckedCall;

QUIL_EXPORT QXUSER DB_INIT(const char* user_id, int16_t session_code) {
  const auto out_of_memory = [] {
    quil::frame::InitBox(quil::frame::msg::kOutOfMemory);
    return QXUSER{0};
  };
  return UncheckedCall(out_of_memory,
                       [&] { return quil::frame::Init(TextIn(user_id), session_code); });
}

QUIL_EXPORT void DB_EXIT(QXUSER user) {
  // Nothing is allocated on the way out; a failure here leaves the session as it was.
  UncheckedCall(quil::frame::kNoResult, [&] { quil::frame::Exit(user); });
}

QUIL_EXPORT int16_t DB_SETWORKDIRECTORY(QXUSER user, const char* directory) {
  return EngineCall("DB_SetWorkDirectory", user, [&](Session& session) {
    return quil::frame::SetWorkDirectory(session, TextIn(directory));
  });
}

QUIL_EXPORT int16_t DB_SETDEFAULTDATEFORMAT(QXUSER user, const char* format) {
  return EngineCall("DB_SetDefaultDateFormat", user, [&](Session& session) {
    return quil::frame::SetDefaultDateFormat(session, TextIn(format));
  });
}

QUIL_EXPORT int16_t DB_SETNOTIFYWINDOW(QXUSER user, HWND window) {
  return EngineCall("DB_SetNotifyWindow", user, [&](Session& session) {
    session.set_notify_window(window);
    return Status::Ok();
  });
}

QUIL_EXPORT int16_t QUIL_SETREADONLY(QXUSER user, int16_t on) {
  return EngineCall("QUIL_SetReadOnly", user, [&](Session& session) {
    session.set_read_only(on != 0);
    return Status::Ok();
  });
}

QUIL_EXPORT int16_t DB_SETWARNINGPROC(QXUSER user, QXWARNINGPROC procedure) {
  return EngineCall("DB_SetWarningProc", user, [&](Session& session) {
    session.set_warning_proc(procedure);
    return Status::Ok();
  });
}

QUIL_EXPORT void DB_ENABLEERRORHANDLING(QXUSER user, int16_t on) {
  EngineCall("DB_EnableErrorHandling", user, [&](Session& session) {
    session.set_error_switch(on != 0);
    return Status::Ok();
  });
}

QUIL_EXPORT void DB_WARNING(QXUSER user) {
  EngineCall("DB_Warning", user, [&](Session& session) {
    session.Deliver();  // Ends the body: the session may be gone afterwards.
    return Status::Ok();
  });
}

QUIL_EXPORT void DB_CLEARWARNINGS(QXUSER user) {
  EngineCall("DB_ClearWarnings", user, [&](Session& session) {
    session.warnings().Clear();
    return Status::Ok();
  });
}

QUIL_EXPORT void DB_ADDWARNING(QXUSER user, const char* text) {
  EngineCall("DB_AddWarning", user, [&](Session& session) {
    session.AddWarning(TextIn(text));
    return Status::Ok();
  });
}

QUIL_EXPORT int16_t DB_QXGETUSERID(QXUSER user, char* user_id) {
  return EngineCall("DB_QXGetUserId", user, [&](Session& session) {
    quil::CopyOut(session.user_id(), user_id, quil::frame::kMaxUserIdLength + 1);
    return Status::Ok();
  });
}
