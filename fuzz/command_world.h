// The world of the DB_DO and ASCII import fuzz targets: a session on a
// catalog made, written, loaded and opened through the exports, in a
// temporary directory that is also the working directory (so relative file
// names stay inside it). "Calls" (a character key, an index on Status, every
// importable column type) has a few rows; "Lines" is its child, with a
// foreign key that cascades updates and deletes. Reports go to a warning
// procedure that drops them, and there is no busy window.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_support.h"
#include "include/quilbase.h"
#include "query/query.h"

namespace quil::fuzz {

struct CommandWorld {
  QXUSER user = 0;
  QXTABLE calls = 0;  // Held open (the Lines table is not).
  std::string directory;
};

// Reports are dropped, except while the world is made.
inline bool& SettingUp() {
  static bool setting_up = true;
  return setting_up;
}
inline void DropReport(const char* text) {
  if (SettingUp()) std::fprintf(stderr, "report: %s\n", text);
}

inline const CommandWorld& TheCommandWorld() {
  static const CommandWorld world = [] {
    CommandWorld made;
    made.directory = ScratchDirectory("qdofuzz");
    Require(chdir(made.directory.c_str()) == 0, "chdir");
    made.user = DB_INIT("FUZZ", 0);
    Require(made.user != 0, "DB_INIT");
    DB_SETWARNINGPROC(made.user, DropReport);
    DB_SETNOTIFYWINDOW(made.user, HWND{});
    const std::string file = made.directory + "/FUZZ.SC";
    const QXCATALOG catalog = DB_CREATECATALOG(made.user, "FUZZ", file.c_str());
    Require(catalog != 0, "DB_CREATECATALOG");
    const int16_t format = QXFormat_dBase4 + 256 * QXIndex_NDX;
    const QXTABLEDEF calls =
        DB_DEFINETABLE(made.user, catalog, "Calls", "CALLS.DBF", "CA", format, nullptr);
    const QXTABLEDEF lines =
        DB_DEFINETABLE(made.user, catalog, "Lines", "LINES.DBF", "LI", format, nullptr);
    Require(calls != 0 && lines != 0, "DB_DEFINETABLE");
    struct Column {
      QXTABLEDEF table;
      const char* name;
      int16_t type, width, decimals;
      const char* fallback;
    };
    const Column columns[] = {
        {calls, "Number", QXType_Character, 4, 0, ""},
        {calls, "Status", QXType_Character, 8, 0, "Open"},
        {calls, "Qty", QXType_Numeric, 6, 1, "0"},
        {calls, "Due", QXType_Date, 0, 0, ""},
        {calls, "Done", QXType_Logical, 0, 0, "F"},
        {calls, "Note", QXType_Memo, 0, 0, ""},
        {lines, "Number", QXType_Character, 4, 0, ""},
        {lines, "Seq", QXType_Character, 2, 0, ""},
        {lines, "Text", QXType_Character, 10, 0, ""},
    };
    int32_t id = 0;
    for (const Column& column : columns) {
      Require(DB_DEFINECOLUMN(made.user, column.table, column.name, column.type, column.width,
                              column.decimals, column.fallback, ++id) == 1,
              column.name);
    }
    Require(DB_DEFINEPK(made.user, calls, "Number") == 1, "PK Calls");
    Require(DB_DEFINEINDEX(made.user, calls, "Status") == 1, "index");
    Require(DB_DEFINEPK(made.user, lines, "Number + Seq") == 1, "PK Lines");
    Require(DB_DEFINEFK(made.user, lines, "Number", "Calls",
                        QXFK_UpdateCascade | QXFK_DeleteCascade) == 1,
            "FK");
    Require(DB_WRITECATALOG(made.user, catalog) == 1, "DB_WRITECATALOG");
    Require(DB_LOADCATALOG(made.user, "FUZZ", file.c_str()) == 1, "DB_LOADCATALOG");
    Require(DB_OPENCATALOG(made.user, "FUZZ") == 1, "DB_OPENCATALOG");
    made.calls = DB_OPENTABLE(made.user, "Calls");
    const QXTABLE line_table = DB_OPENTABLE(made.user, "Lines");
    Require(made.calls != 0 && line_table != 0, "DB_OPENTABLE");
    for (const char* row :
         {"Number = 1, Qty = 1.5, Due = 20240101, Note = ^a memo^",
          "Number = 2, Status = Closed, Qty = -2, Done = T", "Number = 42, Qty = 3"}) {
      Require(DB_ADDROW(made.user, made.calls, row) == 1, row);
    }
    for (const char* row : {"Number = 1, Seq = 1, Text = one", "Number = 42, Seq = 1, Text = two"})
      Require(DB_ADDROW(made.user, line_table, row) == 1, row);
    Require(DB_CLOSETABLE(made.user, line_table) == 1, "DB_CLOSETABLE");
    // Input files for the commands to name.
    for (const char* name : {"a.txt", "b.txt"}) {
      std::FILE* out = std::fopen(name, "wb");
      Require(out != nullptr, name);
      std::fputs(name[0] == 'a' ? "7;New;1.5;20240202;T;memo\r\n8;;x\r\n"
                                : "   9Fixed     2.520240303F\r\n",
                 out);
      std::fclose(out);
    }
    SettingUp() = false;
    // The session ends before the handle space goes with the other
    // statics at exit: a catalog destroyed then would take its table
    // definitions out of a handle space that is being destroyed.
    std::atexit([] { DB_EXIT(TheCommandWorld().user); });
    return made;
  }();
  return world;
}

// The rows of the table in key order as their texts, and the count of
// records.
inline std::string Dump(QXUSER user, QXTABLE table) {
  return DumpRows(user, table, 6);
}

}  // namespace quil::fuzz
