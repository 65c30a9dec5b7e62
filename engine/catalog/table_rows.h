// TableRows: a data file read or written column by column through a table
// definition that need not be the one the file's name derives from -- what
// catalog opening needs to copy rows from an old file (read through the
// backup's definition, or one built from the file's own fields) into a new
// file under a temporary name (written through the catalog's definition).
//
// Values are texts as the column-value calls give them: the field text
// without trailing blanks, a Date as "YYYYMMDD" ("" for no date), a Memo
// column's whole text, and a Binary column's stored bytes ("" when empty).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/frame.h"
#include "schema/schema.h"
#include "storage/storage.h"

namespace quil::catalog {

class TableRows {
 public:
  // Opens the data file `data_file` (any extension is replaced by the data
  // file's own), its memo file, and its binary-column file when `table` has
  // Binary or AutoKey columns, in physical order. Failures are reported to
  // `user` by the storage layer (kReported).
  static StatusOr<std::unique_ptr<TableRows>> Open(frame::Handle user, std::string_view data_file,
                                                   const schema::TableDef& table);
  ~TableRows();
  TableRows(const TableRows&) = delete;
  TableRows& operator=(const TableRows&) = delete;

  // ---- Reading, in physical order, rows marked deleted passed over --------

  Status First(bool* found);
  Status Next(bool* found);
  // The value of `column` (a column of the definition) in the current row.
  StatusOr<std::string> Get(const schema::ColumnDef& column);

  // ---- Writing -------------------------------------------------------------

  // Spaces over the record buffer.
  void Blank();
  // Stores `value` into `column` of the record buffer: a Memo text is
  // written to the memo file and a Binary value to the binary-column file
  // at once (an empty value leaves the column blank).
  Status Put(const schema::ColumnDef& column, std::string_view value);
  // Appends the record buffer as a new row.
  Status Append();

  // The AutoKey counter in the binary-column file's header (0 when the
  // table has no binary-column file), and writing it there.
  std::int32_t auto_key() const;
  Status WriteAutoKey(std::int32_t counter);

  // Writes everything back and closes the files; the first failure.
  Status Close();

  // Use Open.
  TableRows(frame::Handle user, const schema::TableDef& table) : user_(user), table_(&table) {}

 private:
  StatusOr<const storage::ColumnDescriptor*> Field(const schema::ColumnDef& column) const;
  StatusOr<const storage::ColumnDescriptor*> FindField(const schema::ColumnDef& column) const;

  frame::Handle user_;
  const schema::TableDef* table_;
  std::unique_ptr<storage::TableStore> store_;
  std::unique_ptr<storage::BinaryColumnFile> binary_;
  // The reading walk reads the file in blocks (from First until Close).
  std::optional<storage::ReadAhead> ahead_;
  // Field's answers, by column.
  mutable std::vector<std::pair<const schema::ColumnDef*, const storage::ColumnDescriptor*>>
      fields_;
};

// Whether `table` keeps a binary-column file (it has AutoKey or Binary
// columns).
bool HasBinaryFile(const schema::TableDef& table);

// `path` without the extension of its last name (from the last "." after
// the last separator).
std::string WithoutExtension(std::string_view path);

}  // namespace quil::catalog
