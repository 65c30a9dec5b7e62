// The checks of one base table's files. Each check appends its findings and
// reads nothing but the bytes of the files and the catalog's definition.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "dbcheck/catalog_file.h"
#include "dbcheck/files.h"

namespace quil::check {

using dbcheck::BaseName;
using dbcheck::CatalogColumn;
using dbcheck::CatalogIndex;
using dbcheck::CatalogTable;
using dbcheck::FileBytes;
using dbcheck::FindFile;
using dbcheck::kAutoKey;
using dbcheck::kBinary;
using dbcheck::kCharacter;
using dbcheck::kDate;
using dbcheck::kLogical;
using dbcheck::kMemo;
using dbcheck::kNumeric;
using dbcheck::ReadWholeFile;
using dbcheck::SameName;
using dbcheck::Stem;
using dbcheck::Upper;

// A field descriptor as the data file holds it.
struct Field {
  std::string name;
  char type = 0;
  int width = 0;
  int decimals = 0;
  int offset = 0;  // Of the field's bytes inside a record.
};

// The data file once its header and descriptors passed: the records are
// (size - header length) div record length, as the engine counts them.
struct DataFile {
  std::string file;  // The name found in the directory.
  FileBytes bytes;
  uint8_t version = 0;
  int header_length = 0;
  int record_length = 0;
  uint32_t record_count = 0;
  std::vector<Field> fields;

  // The bytes of record `number` (1-based), and of one of its fields.
  std::string_view Record(uint32_t number) const {
    return bytes.Slice(static_cast<std::size_t>(header_length) +
                           static_cast<std::size_t>(number - 1) * record_length,
                       static_cast<std::size_t>(record_length));
  }
  std::string_view FieldOf(uint32_t number, const Field& field) const {
    return Record(number).substr(static_cast<std::size_t>(field.offset),
                                 static_cast<std::size_t>(field.width));
  }
  bool Deleted(uint32_t number) const { return Record(number).substr(0, 1) == "*"; }
};

// Collects findings of one table, at most kMaxPerFile lines per file
// followed by one line that says how many more there were, and counts them
// all into `total`.
class Findings {
 public:
  Findings(std::vector<Finding>* out, int* total, std::string table)
      : out_(out), total_(total), table_(std::move(table)) {}
  ~Findings();
  Findings(const Findings&) = delete;
  Findings& operator=(const Findings&) = delete;

  void Add(const std::string& file, std::string what);
  const std::string& table() const { return table_; }

 private:
  static constexpr int kMaxPerFile = 20;
  struct PerFile {
    std::string file;
    int count = 0;
  };
  std::vector<Finding>* out_;
  int* total_;
  std::string table_;
  std::vector<PerFile> per_file_;
};

// Header against size, descriptors against the catalog, record flags and
// field contents. Returns false (after its findings) when the records cannot
// be trusted enough for the other checks.
bool CheckDataFile(const CatalogTable& table, const std::string& directory, DataFile* data,
                   Findings* findings);

// Memo texts of every record: block numbers inside the file, each text's
// blocks well formed and used by one record only, the free list (dBase IV).
void CheckMemoFile(const CatalogTable& table, const std::string& directory, const DataFile& data,
                   Findings* findings);

// The binary-column file: header, the AutoKey counter against the largest
// AutoKey value in the data, and every binary value's block chain.
void CheckBinaryFile(const CatalogTable& table, const std::string& directory, const DataFile& data,
                     Findings* findings);

// The primary key: no two live records hold the same value.
void CheckPrimaryKey(const CatalogTable& table, const DataFile& data, Findings* findings);

// Every index file of the table: header against the key expression, the
// tree's layout and key order, every record once with the key its
// expression gives, and as many live records reached as the data file
// holds.
void CheckIndexFiles(const CatalogTable& table, const std::string& directory, const DataFile& data,
                     Findings* findings);

}  // namespace quil::check
