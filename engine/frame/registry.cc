/*
 * Resolves user handles to sessions and passes reports on to them. A handle counts only if the
 * registry lists it as a user and the handle space holds a Session under it. FindSession answers a
 * bad handle with a silent nullptr, CheckUser with a box as well; the reporting functions use
 * CheckUser and then do nothing more.
 */
#include "frame/registry.h"

#include <string>

#include "frame/messages.h"
#include "frame/text_util.h"
#include "platform/api/dialog.h"

namespace quil::frame {

EngineRegistry& Registry() {
  static EngineRegistry registry;
  return registry;
}

Session* FindSession(Handle user) {
  if (Registry().users().Find(user) == 0) return nullptr;
  return GlobalHandles().Find<Session>(user);
}

namespace {

void ShowUserBox(std::string_view text, std::string_view function) {
  const std::string caption = std::string(msg::kInvalidUserCaptionPrefix) + std::string(function);
  // The views need not end in a null, so both texts are copied into strings that live until
  // MessageBox returns.
  MessageBox(nullptr, std::string(text).c_str(), caption.c_str(), MB_TASKMODAL | MB_ICONSTOP);
}

}  // namespace

void ShowInvalidUserBox(std::string_view function) {
  ShowUserBox(msg::kInvalidUserHandle, function);
}

Session* CheckUser(Handle user, std::string_view function) {
  if (user == kNoHandle || Registry().users().Find(user) == 0) {
    ShowUserBox(msg::kInvalidUserHandle, function);
    return nullptr;
  }
  Session* session = GlobalHandles().Find<Session>(user);
  // The handle is listed but has no Session record, hence the different text.
  if (session == nullptr) ShowUserBox(msg::kUserRecordGone, function);
  return session;
}

namespace {

// An entry for the session behind `user`, as the reporting primitives reach
// it (registry.h).
void AddEntry(Handle user, std::string_view text) {
  // With no function name to give, the box caption is just the prefix.
  if (Session* session = CheckUser(user, ""); session != nullptr) session->AddWarning(text);
}

}  // namespace

void AppendText(Handle user, std::string_view text) {
  if (Session* session = CheckUser(user, ""); session != nullptr) session->AppendWarning(text);
}

void Flush(Handle user) {
  if (Session* session = CheckUser(user, ""); session != nullptr) session->Flush();
}

void Deliver(Handle user) {
  if (Session* session = CheckUser(user, ""); session != nullptr) session->Deliver();
}

void FatalError(Handle user, int number) {
  AddEntry(user, Fill(msg::kFatalError, "number", std::to_string(number)));
}

}  // namespace quil::frame
