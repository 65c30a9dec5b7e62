// What the engine's fuzz targets stand on: set-up failures that stop the
// run, a scratch directory per process, the fuzz session, the files and
// handles of tables defined below the exports (as the query layer's tests
// make them, without the registry), and a dump of a table's rows.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame/frame.h"
#include "include/quilbase.h"
#include "query/query.h"
#include "schema/schema.h"
#include "storage/storage.h"

namespace quil::fuzz {

// Stops the run with "set-up failed: <what>" unless `ok`: a target whose
// world is not what it says finds nothing.
inline void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "set-up failed: %s\n", what);
  std::abort();
}
inline void Check(const Status& status) {
  Require(status.ok(), status.message().c_str());
}

// A fresh directory <prefix>.XXXXXX for this process's files, in $TMPDIR
// (the replay of a corpus gives each run its own) or /tmp.
inline std::string ScratchDirectory(const std::string& prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string name =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + prefix + ".XXXXXX";
  Require(mkdtemp(name.data()) != nullptr, "mkdtemp");
  return name;
}

// A session whose warnings stay in its list (nothing is delivered, nothing
// shown).
inline QXUSER StartFuzzSession() {
  const QXUSER user = DB_INIT("FUZZ", 0);
  Require(user != 0, "DB_INIT");
  DB_ENABLEERRORHANDLING(user, 0);
  return user;
}
// One such session for the whole process.
inline frame::Session& FuzzSession() {
  static const QXUSER user = StartFuzzSession();
  return *frame::FindSession(user);
}

// The empty files of a base table of `record`, as catalog opening writes
// them: the data file (and memo file) and one index file per index.
inline void CreateTableFiles(QXUSER user, schema::CatalogRecord& record, schema::TableDef& table) {
  storage::ScopedCurrentUser current(user);
  std::string stem = schema::DataFileName(record, table);
  stem.erase(stem.find_last_of('.'));
  storage::DbfCreator creator(stem, storage::MemoVariant::kDbase4);
  for (const auto& column : table.columns()) {
    char letter = 'C';
    switch (column->type()) {
      case schema::ColumnType::kNumeric: letter = 'N'; break;
      case schema::ColumnType::kDate: letter = 'D'; break;
      case schema::ColumnType::kLogical: letter = 'L'; break;
      case schema::ColumnType::kMemo: letter = 'M'; break;
      default: break;
    }
    Check(creator.AddColumn(column->FieldName(), letter, column->width(), column->decimals()));
  }
  Check(creator.Create());
  table.NumberIndexes();
  if (table.indexes().empty()) return;
  auto store = storage::TableStore::OpenTable(stem, storage::IndexFormat::kNdx);
  Check(store.status());
  for (const auto& index : table.indexes()) {
    auto expression = schema::IndexKeyExpression(*index);
    Check(expression.status());
    Check(store.value()
              ->CreateIndex(schema::IndexFileStem(record, table, index->number), expression.value())
              .status());
  }
}

// A table handle on `table` as DB_OPENTABLE makes one: the record's open
// steps, its indexes, the session's list of open tables.
inline QXTABLE OpenTableHandle(frame::Session& session, schema::TableDef& table) {
  storage::CallScope scope(session.self());
  auto handle = query::NewTableHandle(session, table);
  Check(handle.status());
  auto* open = frame::GlobalHandles().Find<query::OpenTable>(handle.value());
  Check(open->OpenIndexes());
  session.open_tables().Append(handle.value());
  Check(scope.Finish());
  return handle.value();
}

// The first `columns` columns of every row of `table` in its order, as their
// texts, after the count of records (deleted ones included): two dumps that
// differ show that a call changed the table.
inline std::string DumpRows(QXUSER user, QXTABLE table, std::int16_t columns) {
  std::string text;
  std::int32_t count = 0;
  DB_GETNUMROWS(user, table, &count);
  text += std::to_string(count) + ':';
  std::uint8_t found = 0;
  DB_GETFIRSTROW(user, table, &found);
  while (found == 1) {
    for (std::int16_t position = 1; position <= columns; ++position) {
      std::int16_t length = 0;
      if (DB_GETTEXTLENGTH_POS(user, table, position, &length) != 1 || length < 0) break;
      std::string value(static_cast<std::size_t>(length) + 1, '\0');
      if (DB_GETTEXT_POS(user, table, position, value.data()) != 1) break;
      text += value.c_str();
      text += '|';
    }
    DB_GETNEXTROW(user, table, &found);
  }
  return text;
}

}  // namespace quil::fuzz
