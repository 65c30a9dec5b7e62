// The texts of the file layer's numeric status codes: DOS codes from the
// platform's file API, the run-time codes of the original library, and the
// storage layer's own 998 and 999. BlockFile adds them to the session's
// warnings when an operation fails.
#pragma once

#include <string>

namespace quil::storage {

inline constexpr int kStatusInvalidFunction = 1;
inline constexpr int kStatusFileNotFound = 2;
inline constexpr int kStatusAccessDenied = 5;
inline constexpr int kStatusInvalidHandle = 6;
inline constexpr int kStatusDiskWriteError = 101;
inline constexpr int kStatusFileNotAssigned = 102;
inline constexpr int kStatusFileNotOpen = 103;
inline constexpr int kStatusLocked = 998;
inline constexpr int kStatusTransactionError = 999;

// Fault codes raised through BlockFile::Error. Codes below 1000 are those of
// the status table (2 a missing file, 203 memory, 207 a number that does
// not read).
inline constexpr int kFaultFileNotFound = 2;
inline constexpr int kFaultHeapOverflow = 203;
inline constexpr int kFaultInvalidNumber = 207;
inline constexpr int kFaultNotADataFile = 1001;  // Unknown version byte.
inline constexpr int kFaultRecordNumber = 1002;  // A record number below 1.
inline constexpr int kFaultNoSuchColumn = 1003;  // By-name access, unknown name.
inline constexpr int kFaultColumnType = 1004;    // By-name access, other type.
inline constexpr int kFaultMemoBlock = 1005;     // dBase IV text without 0xFFFF.
inline constexpr int kFaultKeyColumn = 1006;     // Key expression term.
inline constexpr int kFaultNoMemoLayout = 1007;  // Version byte 0xF5.
inline constexpr int kFaultBadHeader = 1008;     // Header lengths break the layout.
inline constexpr int kFaultMemoPastEnd = 1009;   // A text's first block past the file.
inline constexpr int kFaultBadIndex = 1020;      // Index header or page bytes break the layout.

// "File not found" for 2, ... and "File I/O error {code}" for a code
// without a text of its own.
std::string IoErrorText(int code);

}  // namespace quil::storage
