// Conversion of one stored value from a column's old definition to its new
// one, for catalog opening when a table's definition changed (restructure)
// and for tables of the previous release: the rule for each pair of types,
// under the table's three switches (character overflows, numeric overflows,
// conversion errors).
//
// Values travel as text in the forms the column-value calls use: Character
// and Numeric text as stored (trailing blanks may be present), a date as
// its eight characters YYYYMMDD (empty, eight blanks or "00000000" for no
// date), a logical as "T" / "F" (or any one character), a memo as its whole
// text, a binary value as its bytes (not its 12-byte reference). The result
// is in the same forms for the new type: what the caller writes into the
// new column.
//
// Day numbers (Numeric to Date and back) are the Julian day numbers of the
// table store's typed date operations (frame/dates.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "frame/frame.h"
#include "schema/schema.h"

namespace quil::query {

// A column as a conversion sees it. The type is a plain code so that a
// damaged definition (a code outside 1..7) reaches the conversion and is
// reported as the internal fault it is.
struct ColumnShape {
  int type = 0;
  std::string name;
  int width = 0;
  int decimals = 0;
  std::string default_text;

  static ColumnShape Of(const schema::ColumnDef& column);
};

// The three switches of a table definition (catalog::kOverflowError, ...).
struct ConversionSwitches {
  std::int16_t character_overflows = schema::kOverflowCut;
  std::int16_t numeric_overflows = schema::kOverflowError;
  std::int16_t conversion_errors = schema::kOverflowError;

  static ConversionSwitches Of(const schema::TableDef& table);
};

// Converts `value` from `from` to `to`. On success the new value text (the
// new column's default where a switch says so). On failure the rule's
// message and then "Error converting data "{value}" in column "{column}"."
// ({column} is the new column's name) are added to `session`'s warnings and
// the result is kReported; a type code outside 1..7 adds the fatal error
// of its pair instead of a rule's message. Dates are read and shown in the
// session's default date picture.
StatusOr<std::string> ConvertValue(frame::Session& session, const ColumnShape& from,
                                   const ColumnShape& to, const ConversionSwitches& switches,
                                   std::string_view value);
// The same with the switches of the new column's table.
StatusOr<std::string> ConvertValue(frame::Session& session, const schema::ColumnDef& from,
                                   const schema::ColumnDef& to, std::string_view value);

// The same, reporting nothing: for a look at what a restructure would do.
// A failure carries the rule's message (kInvalidInput), or kIoError with
// the fatal error's number for a type code outside 1..7.
StatusOr<std::string> TryConvertValue(const frame::Session& session, const schema::ColumnDef& from,
                                      const schema::ColumnDef& to, std::string_view value);

// A value as the failure's entry shows it: control characters as \xHH, at
// most 255 characters and then "...".
std::string ShownValue(std::string_view value);

}  // namespace quil::query
