// Busy notification: while a call runs long (opening a catalog that must be
// restructured, building index files, packing, reindexing, importing), the
// session's notify window is told that the database is busy, gets the text
// as the work moves on and a tick per row, and is told when it is done.
//
// The session's own notify window answers by showing the library's one wait
// dialog; a program that names its own window (DB_SETNOTIFYWINDOW) receives
// the same four messages instead, and a notify window of 0 gets nothing.
// Busy notification reads no files, so every layer above may use it.
#pragma once

#include "frame/handle_space.h"
#include "platform/api/types.h"

namespace quil::frame {

// The messages are QXWM_BEGINBUSY (1526, the text or 0 for the default),
// QXWM_BUSYTICK (1527), QXWM_BUSYTEXT (1528, the new text) and QXWM_ENDBUSY
// (1529), sent (not posted) with a first parameter of 0.
//
// The operations other parts of the engine call. They take the user handle
// and look the session up again after each message, since a program's
// window may end the session while it answers. Nested long operations show
// one notification: a begin while one is showing is swallowed.
//
// Begin: when the session has a notify window and shows nothing yet, marks
// the notification shown and sends 1526 with `text` (null: the receiver
// shows "The database is busy.").
void BeginBusy(Handle user, const char* text);
// Tick: sends 1527 when the session has a notify window.
void TickBusy(Handle user);
// Change text: sends 1528 when `text` is not null and the session has a
// notify window.
void ChangeBusyText(Handle user, const char* text);
// End: sends 1529 when the session has a notify window, and marks the
// notification ended.
void EndBusy(Handle user);
// Whether the session has a notify window and a notification is showing.
bool BusyShown(Handle user);

// The sessions' own notify windows ("QX DB Notify Class", hidden): they
// answer the four messages by driving the wait dialog (wait_dialog.h).
// Frame start registers the class; DB_INIT makes one window per session,
// null when it cannot be made.
bool RegisterNotifyClass();
HWND CreateNotifyWindow();

}  // namespace quil::frame
