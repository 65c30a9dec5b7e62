// The system catalog file: reader and writer, byte for byte.
//
// Layout (little-endian; texts zero-terminated in zero-padded fields):
//   header: version words 38530, 152; catalog name (9); reserved (101);
//           table count (4, low 16 bits used); then the table records.
//   table:  kind (2); format (2); name (41); index name (9); data file
//           name (13); previous-format extension (13); L (2) and L bytes of
//           relational expression (derived tables only); version words (4);
//           reserved (110). A base table goes on: its three overflow and
//           conversion settings (2 each); N (4) column records; P (2) and
//           the primary-key text; F (4) foreign-key records; I (4) records
//           of its user-defined indexes.
//   column: type (2), name (41), id (4), then by type: Character default
//           (41) + width (2); Numeric default + width + decimals (2);
//           AutoKey width; Date, Memo, Logical, Binary default.
//   foreign key: B = 41 * columns + 2 (2); the joined names in B bytes;
//           options (2); referenced table (41).
//   index:  L (2) and the joined names in L bytes.
// Joined names are the key columns' names joined by " + ".
//
// Reading rebuilds the schema through the definition operations, so a file
// is accepted only if every definition in it passes their checks.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"
#include "schema/define_ops.h"
#include "schema/records.h"

namespace quil::schema {

// Where the reader takes its bytes from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `count` bytes; *done says how many arrived. Returns a DOS
  // code (platform/api/file.h), 0 when the read did not fail.
  virtual int Read(void* buffer, std::uint32_t count, std::uint32_t* done) = 0;
};

// Bytes held in memory, e.g. a fuzzer's input.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  int Read(void* buffer, std::uint32_t count, std::uint32_t* done) override;

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

// Reads the catalog's own file (directory() + file_part()) into a catalog
// record that StartCatalog has filled and that is in the handle space. On
// failure the record holds whatever was read before it; the caller destroys
// it. The failure's earlier entries, if any, are added to `session`.
Status ReadCatalogFile(frame::Session& session, CatalogRecord& catalog);
// The same from any source; `file` names the file in messages.
Status ReadCatalogFrom(frame::Session& session, CatalogRecord& catalog, ByteSource& source,
                       std::string_view file);

// Makes a catalog record named `name` for the catalog file `file_name` and
// reads the file into it: the catalog's handle (in no session's lists). On
// failure no trace of the catalog is left.
StatusOr<Handle> ReadCatalog(frame::Session& session, OptionalText name,
                             std::string_view file_name);

// The bytes of the catalog's file: the header, then one piece per table
// record. Fails only for a text too long for its length word.
StatusOr<std::vector<std::string>> CatalogFileBytes(const CatalogRecord& catalog);

// Checks the catalog (CheckConsistency) and writes its file through the
// temporary file {directory}{name}.@@@, which replaces the catalog file in
// one step once it is complete.
Status WriteCatalogFile(const CatalogRecord& catalog);

// "{directory}{name}.@@@".
std::string TemporaryCatalogFileName(const CatalogRecord& catalog);

}  // namespace quil::schema
