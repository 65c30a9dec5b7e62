// Edit-control binding: controls bound to the visible columns of a table
// handle, and whole rows moved between them and the table -- a row added
// from their texts, the current row updated from them, or shown in them.
#pragma once

#include "frame/frame.h"
#include "include/quilbase.h"
#include "platform/platform.h"

namespace quil::window {

// Each takes a user and an open table handle of that user (checked).
Status EditAttach(frame::Session& session, QXUSER user, QXTABLE table, const char* column,
                  HWND edit);
Status EditDetach(frame::Session& session, QXUSER user, QXTABLE table, const char* column);
void EditsDetach(QXUSER user, QXTABLE table);
void EditsClear(QXUSER user, QXTABLE table);
Status EditsAddToTable(frame::Session& session, QXUSER user, QXTABLE table);
Status EditsUpdateRow(frame::Session& session, QXUSER user, QXTABLE table);
Status EditsFromRow(frame::Session& session, QXUSER user, QXTABLE table);

}  // namespace quil::window
