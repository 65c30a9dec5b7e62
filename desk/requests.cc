// The request table's operations: reading a column whole, the row the main
// window's fields show, the next request number and Move.
//
// Move copies the row through the history table's row buffer, each column
// in its own form (dates as dates), and deletes exactly the moved row by its
// reference, all in one transaction: a request is never in both tables or
// in neither, whatever fails on the way.
#include <cctype>
#include <string>
#include <string_view>

#include "desk/desk.h"
#include "desk/messages.h"

namespace desk {
namespace {

// Request numbers are kept as text of at most five digits.
constexpr long kLargestRequestNumber = 99999;

// The columns Move carries into the history, in the order it reads them;
// the request number stays behind (history rows are keyed by hist_id).
struct MovedColumn {
  const char* name;
  bool date;
};
constexpr MovedColumn kMovedColumns[] = {
    {"descrip", false},      {"date", true},     {"orign", false},     {"assigned", false},
    {"assigned_date", true}, {"urgency", false}, {"completed", false}, {"completed_date", true},
    {"type_lb", false},      {"fix", false},     {"type", false},
};

// The leading decimal digits of a stored number as a value, 0 without any
// (more than the Number field can hold stays above the largest number).
long LeadingNumber(std::string_view text) {
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value > kLargestRequestNumber) return kLargestRequestNumber + 1;
  }
  return value;
}

std::string DateOf(QXTABLE table, const char* column) {
  char date[64] = "";
  if (DB_GETDATE(TheDesk().user, table, column, date) == 0) return {};
  return date;
}

// The moved row's columns into the history table's row buffer.
bool FillHistoryBuffer(QXTABLE requests, QXTABLE history) {
  const QXUSER user = TheDesk().user;
  if (DB_BUFFERCLEAR(user, history) == 0) return false;
  for (const MovedColumn& column : kMovedColumns) {
    if (column.date) {
      const std::string date = DateOf(requests, column.name);
      if (!date.empty() && DB_PUTDATE(user, history, column.name, date.c_str()) == 0) return false;
    } else {
      const std::string text = ColumnText(requests, column.name);
      if (!text.empty() && DB_PUTTEXT(user, history, column.name, text.c_str()) == 0) return false;
    }
  }
  return true;
}

// Adds the request table's current row (the one `reference` names) to the
// history and deletes it from the request table, inside the caller's
// transaction.
bool CopyAndDelete(QXTABLE requests, QXTABLE history, const std::string& reference) {
  const QXUSER user = TheDesk().user;
  if (!FillHistoryBuffer(requests, history) || DB_BUFFERADD(user, history) == 0) return false;
  // Whatever the add did to the request table's cursor, the delete must
  // hit this row and no other.
  if (DB_GETROWBYREF(user, requests, reference.c_str()) == 0) return false;
  return DB_DELETEROW_C(user, requests, &TheDesk().result_flag) != 0;
}

}  // namespace

Desk& TheDesk() {
  static Desk desk;
  return desk;
}

std::string ColumnText(QXTABLE table, const char* column) {
  const QXUSER user = TheDesk().user;
  int32_t length = 0;
  if (QUIL_GETTEXTBOUNDED(user, table, column, nullptr, 0, &length) == 0 || length <= 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  if (QUIL_GETTEXTBOUNDED(user, table, column, text.data(), length + 1, nullptr) == 0) return {};
  text.resize(text.find('\0'));
  return text;
}

std::string CurrentRowReference(QXTABLE table) {
  const QXUSER user = TheDesk().user;
  const int16_t size = DB_GETREFSIZE(user, table);
  if (size <= 0) return {};
  std::string reference(static_cast<std::size_t>(size) + 1, '\0');
  DB_MAKEROWREF(user, table, reference.data());
  reference.resize(reference.find('\0'));
  return reference;
}

void RememberLoadedRow(QXTABLE table) {
  std::string reference = CurrentRowReference(table);
  if (reference.empty()) {
    ForgetLoadedRow();
    return;
  }
  TheDesk().loaded = LoadedRow{table, std::move(reference)};
  TheDesk().answered_later.clear();
}

void ForgetLoadedRow() {
  TheDesk().loaded = LoadedRow{};
  TheDesk().answered_later.clear();
}

bool CheckLoadedRequest(HWND owner) {
  const Desk& desk = TheDesk();
  if (desk.loaded.empty()) {
    MessageBox(owner, msg::kNoLoadedRequest, msg::kServica, MB_OK | MB_ICONHAND);
    return false;
  }
  if (desk.loaded.table != desk.requests) {
    MessageBox(owner, msg::kLoadedRowIsHistory, msg::kServica, MB_OK | MB_ICONHAND);
    return false;
  }
  return true;
}

bool MakeLoadedRequestCurrent(HWND owner) {
  const Desk& desk = TheDesk();
  if (!CheckLoadedRequest(owner)) return false;
  // A row another program deleted meanwhile is reported by the engine.
  return DB_GETROWBYREF(desk.user, desk.requests, desk.loaded.reference.c_str()) != 0;
}

long NextRequestNumber() {
  Desk& desk = TheDesk();
  long largest = 0;
  DB_GETFIRSTROW_C(desk.user, desk.requests, &desk.result_flag);
  while (desk.result_flag != 0) {
    const long number = LeadingNumber(ColumnText(desk.requests, "number"));
    if (number > largest) largest = number;
    DB_GETNEXTROW_C(desk.user, desk.requests, &desk.result_flag);
  }
  return largest >= kLargestRequestNumber ? 0 : largest + 1;
}

void PutNextRequestNumber(HWND main) {
  const long next = NextRequestNumber();
  const HWND number = GetDlgItem(main, kNumberEdit);
  if (next == 0) {
    SetWindowText(number, "");
    MessageBox(main, msg::kNumbersUsedUp, msg::kServica, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  SetWindowText(number, std::to_string(next).c_str());
}

bool IsRequestNumber(std::string_view text) {
  if (text.empty() || text.size() > 5) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool MoveLoadedRequestToHistory(HWND main) {
  Desk& desk = TheDesk();
  if (!MakeLoadedRequestCurrent(main)) return false;
  const std::string reference = desk.loaded.reference;
  bool moved = DB_BEGINWORK(desk.user) != 0;
  if (moved) {
    moved = CopyAndDelete(desk.requests, desk.history, reference) && DB_COMMITWORK(desk.user) != 0;
    if (!moved) DB_ROLLBACKWORK(desk.user);
  }
  if (!moved) {
    MessageBox(main, msg::kHistoryAddError, msg::kServica, MB_OK);
    return false;
  }
  ForgetLoadedRow();
  return true;
}

}  // namespace desk
