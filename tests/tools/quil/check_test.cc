// quil check as a person runs it on the demo database: silent success on
// healthy files, one line per fault on files whose bytes the test broke,
// and not a byte or a modification time changed either way.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quilbase.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_session.h"
#include "tests/tools/quil/demo_fixture.h"

namespace quil::test {
namespace {

namespace fs = std::filesystem;

// Splits at each newline and drops the newlines. Text that ends in a newline gives no empty last
// line, so "a\nb\n" becomes "a" and "b", and lines.back() is the last line printed. Empty text
// gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    // Without a last newline, `end` is npos; substr has already clamped the length and taken the
    // rest, and going on would wrap `start` round to 0.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// Matches a whole line, so a message with extra text before or after it does not count.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// For expected lines whose tail the test does not work out; the caller cuts the "..." off first.
bool AnyStartsWith(const std::vector<std::string>& lines, const std::string& start) {
  return std::any_of(lines.begin(), lines.end(),
                     [&start](const std::string& line) { return line.starts_with(start); });
}

// Edits one file of a copy of the demo database and returns the lines
// check must print for it (whole lines, or beginnings of lines ending in
// "..."), worked out from the bytes it edited.
using Corruption = std::function<std::vector<std::string>(const fs::path& directory)>;

// Reads the whole file, lets `edit` change it in memory, even its size, and writes it back. The
// edited bytes are returned so that a caller can derive the expected numbers from what is now on
// disk.
std::string Edit(const fs::path& path, const std::function<void(std::string&)>& edit) {
  std::string bytes = ReadFile(path);
  edit(bytes);
  WriteFile(path, bytes);
  return bytes;
}

// The leftmost leaf page of an NDX index (512-byte pages, page numbers).
std::size_t NdxLeftmostLeaf(const std::string& ndx) {
  // The header's first four bytes give the root's page number; a page's byte position is its
  // number times 512.
  std::size_t page = GetU32(ndx, 0);
  // The first entry follows a 4-byte key count and begins with its child page's number. Zero there
  // marks a leaf; otherwise the descent goes on through the first child.
  while (GetU32(ndx, page * 512 + 4) != 0)
    page = GetU32(ndx, page * 512 + 4);
  return page;
}

// The leftmost leaf page of an NTX index (1024-byte pages, byte offsets).
std::size_t NtxLeftmostLeaf(const std::string& ntx) {
  // Here the header holds the root's position at byte 4, already as a byte offset, so nothing is
  // multiplied by the page size.
  std::size_t page = GetU32(ntx, 4);
  // An NTX page reaches its entries through a table of 16-bit offsets that starts at byte 2. The
  // first slot leads to the first entry, whose first four bytes are the child page, zero in a
  // leaf.
  while (GetU32(ntx, page + GetU16(ntx, page + 2)) != 0)
    page = GetU32(ntx, page + GetU16(ntx, page + 2));
  return page;
}

// Cuts 150 bytes off the end and leaves the header's record count as it was. The expected text
// holds only if the cut reaches into the last record and no further, hence `whole + 1` for the
// header's count.
std::vector<std::string> TruncateDataFile(const fs::path& directory) {
  const std::string bytes =
      Edit(FileIn(directory, "SRVCA.DBF"), [](std::string& b) { b.resize(b.size() - 150); });
  const std::size_t header = GetU16(bytes, 8);
  const std::size_t record = GetU16(bytes, 10);
  // With a header of 100 bytes and five records of 200, 1100 bytes shrink to 950: 850 / 200 gives
  // 4 whole records and a rest of 50 bytes.
  const std::size_t whole = (bytes.size() - header) / record;
  const std::size_t rest = (bytes.size() - header) % record;
  const std::string prefix = "SRVCA.DBF: table \"srvca\": ";
  return {prefix + "the file ends in a partial record of " + std::to_string(rest) +
              " bytes after " + std::to_string(whole) + " whole records",
          prefix + "the header counts " + std::to_string(whole + 1) + " records, the file holds " +
              std::to_string(whole),
          "SRVCA001.NDX: table \"srvca\": ..."};
}

std::vector<std::string> WrongRecordLength(const fs::path& directory) {
  // Takes the true length out of the lambda before it is raised by one, because the message names
  // both the file's value and the one the columns need.
  uint32_t length = 0;
  Edit(FileIn(directory, "HWARE.DBF"), [&length](std::string& b) {
    length = GetU16(b, 10);
    PutU16(b, 10, length + 1);
  });
  return {"HWARE.DBF: table \"hware\": record length " + std::to_string(length + 1) +
          ", the table's columns need " + std::to_string(length)};
}

std::vector<std::string> WrongFieldDescriptor(const fs::path& directory) {
  // The header and each field descriptor take 32 bytes, so descriptor 2 starts at byte 64 and the
  // fifth letter of its name is at 64 + 4: "PHONE" becomes "PHONX".
  Edit(FileIn(directory, "CONTACT.DBF"), [](std::string& b) { b[64 + 4] = 'X'; });
  return {
      "CONTACT.DBF: table \"contact\": field descriptor 2 is \"PHONX\" C 14.0, the column "
      "needs \"PHONE\" C 14.0"};
}

// A dBase IV table with a memo column, made beside the demo's catalogs
// (whose own memos are all dBase III), with two rows that hold notes.
void MakeNotesCatalog(const fs::path& directory) {
  // The Memo column together with a dBase4 index format is what sets this table apart from the
  // demo's own.
  const std::string schema =
      "Schema For Catalog \"notes\"\r\n==========================\r\n\r\nTables\r\n======\r\n"
      "\r\nnotes   (data in NOTES.DBF in Vantor format)\r\n\r\n"
      "   id                                       Character   4\r\n"
      "   text                                     Memo   \r\n\r\n"
      "   Primary Key (id)\r\n\r\n"
      "   Index Name \"NOTES\"\r\n   Format dBase4 NDX\r\n";
  WriteFile(directory / "notes.schema.txt", schema);
  const QuilRun made = RunQuil("create " + (directory / "notes.sc").string() + " --from " +
                               (directory / "notes.schema.txt").string());
  // Fatal assertions need a function that returns void, so the catalog is made here and not in the
  // corruption that returns the expected lines.
  ASSERT_EQ(made.status, 0) << made.out;
  // The session ends with this function, before the caller reads and edits the table's files.
  TestSession session("CHECKER", Delivery::kReported);
  ASSERT_EQ(DB_LOADCATALOG(session.user(), "notes", (directory / "notes.sc").c_str()), 1);
  ASSERT_EQ(DB_OPENCATALOG(session.user(), "notes"), 1);
  const QXTABLE notes = DB_OPENTABLE(session.user(), "notes");
  // This row becomes record 1, the one whose memo BrokenDbase4MemoChain breaks.
  ASSERT_EQ(DB_ADDROW(session.user(), notes, "id = ^1^, text = ^The first note.^"), 1);
  ASSERT_EQ(DB_ADDROW(session.user(), notes, "id = ^2^, text = ^The second note.^"), 1);
  EXPECT_EQ(DeliveredReports::TakeText(), "");
}

// The first record's memo column holds the number of the memo block its
// text starts in; that block loses its header.
std::vector<std::string> BrokenDbase4MemoChain(const fs::path& directory) {
  // Must come first: the demo has no notes.sc, and the files read below are made by this call.
  MakeNotesCatalog(directory);
  const std::string dbf = ReadFile(FileIn(directory, "NOTES.DBF"));
  // The memo column stores the block number as decimal text; stoul skips blanks in front of it.
  // Blocks are 512 bytes, so block 1 would start at byte 512.
  const uint32_t block = static_cast<uint32_t>(std::stoul(FieldBytes(dbf, 1, "TEXT")));
  // Clearing the first two bytes of the block is enough to spoil its header; the text after it
  // stays.
  Edit(FileIn(directory, "NOTES.DBT"), [block](std::string& b) { PutU16(b, block * 512, 0); });
  return {"NOTES.DBT: table \"notes\": the memo of record 1 field TEXT points to block " +
          std::to_string(block) + ", which does not start a memo text"};
}

// The last text of the dBase III memo file loses its end marker.
std::vector<std::string> BrokenDbase3MemoChain(const fs::path& directory) {
  const std::string dbf = ReadFile(FileIn(directory, "LATER.DBF"));
  // Counts the records from the file's size; the division drops a stray end byte that is shorter
  // than a record.
  const uint32_t records = static_cast<uint32_t>((dbf.size() - GetU16(dbf, 8)) / GetU16(dbf, 10));
  // The last record must hold a memo: on a blank field stoul throws.
  const uint32_t block = static_cast<uint32_t>(std::stoul(FieldBytes(dbf, records, "PROBLEM")));
  Edit(FileIn(directory, "LATER.DBT"), [block](std::string& b) {
    // Blanks every marker from the memo's first block to the end of the file. One left anywhere
    // after the text would still end it, and the fault would be a different one.
    for (std::size_t at = block * 512; at < b.size(); ++at) {
      if (b[at] == '\x1A') b[at] = ' ';
    }
  });
  return {"LATER.DBT: table \"later\": the memo of record " + std::to_string(records) +
          " field PROBLEM from block " + std::to_string(block) +
          " runs to the end of the file without its end marker"};
}

std::vector<std::string> NdxKeysOutOfOrder(const fs::path& directory) {
  Edit(FileIn(directory, "SWARE001.NDX"), [](std::string& b) {
    const std::size_t leaf = NdxLeftmostLeaf(b) * 512;
    // The header gives the size of a whole entry at byte 18: child page, record number and key.
    // With a size of 20 the first two entries lie at bytes 4 and 24 of the leaf.
    const std::size_t entry = GetU16(b, 18);
    // Saved before the next line overwrites it. Entries are swapped whole, so each key stays with
    // its record number and only the order is wrong.
    const std::string first = b.substr(leaf + 4, entry);
    b.replace(leaf + 4, entry, b.substr(leaf + 4 + entry, entry));
    b.replace(leaf + 4 + entry, entry, first);
  });
  return {"SWARE001.NDX: table \"sware\": keys out of order: ..."};
}

std::vector<std::string> NtxKeysOutOfOrder(const fs::path& directory) {
  Edit(FileIn(directory, "CATAG001.NTX"), [](std::string& b) {
    // Already a byte offset, unlike the NDX leaf, which is a page number.
    const std::size_t leaf = NtxLeftmostLeaf(b);
    // Swapping the first two slots of the offset table changes the order of the keys; the entries
    // themselves do not move.
    const uint32_t first = GetU16(b, leaf + 2);
    PutU16(b, leaf + 2, GetU16(b, leaf + 4));
    PutU16(b, leaf + 4, first);
  });
  return {"CATAG001.NTX: table \"catagory\": keys out of order: ..."};
}

// The leftmost leaf forgets its last entry.
std::vector<std::string> MissingIndexEntry(const fs::path& directory) {
  uint32_t record = 0;
  Edit(FileIn(directory, "HWARE001.NDX"), [&record](std::string& b) {
    const std::size_t leaf = NdxLeftmostLeaf(b) * 512;
    const uint32_t keys = GetU16(b, leaf);
    // Reads the record number of the last entry, which follows the entry's 4-byte child page. With
    // 3 keys of 20 bytes it is at 4 + 2 * 20 + 4 = 48 in the leaf.
    record = GetU32(b, leaf + 4 + (keys - 1) * GetU16(b, 18) + 4);
    // Lowering the count is enough to lose the entry; its bytes stay in the page.
    PutU16(b, leaf, keys - 1);
  });
  const std::string dbf = ReadFile(FileIn(directory, "HWARE.DBF"));
  // Takes every record in the file as live, so the expected counts hold only while the demo's
  // table has no deleted rows.
  const std::size_t live = (dbf.size() - GetU16(dbf, 8)) / GetU16(dbf, 10);
  return {"HWARE001.NDX: table \"hware\": live record " + std::to_string(record) + " has no entry",
          "HWARE001.NDX: table \"hware\": the index reaches " + std::to_string(live - 1) +
              " of the " + std::to_string(live) + " live records of the data file"};
}

// Two live rows with one primary key value, as an import that an index did
// not see could leave them.
std::vector<std::string> DuplicatePrimaryKey(const fs::path& directory) {
  std::string name;
  Edit(FileIn(directory, "HWARE.DBF"), [&name](std::string& b) {
    // Keeps the padding, so the value fills record 2's field exactly and no later byte moves.
    name = FieldBytes(b, 1, "HWARE_NAME");
    b.replace(FieldOffset(b, 2, "HWARE_NAME"), name.size(), name);
  });
  // The message shows the value without its padding. For a value of blanks only, npos + 1 is 0 and
  // the whole string is erased.
  name.erase(name.find_last_not_of(' ') + 1);
  return {
      "HWARE.DBF: table \"hware\": live records 1 and 2 hold the same primary key "
      "(HWARE_NAME = \"" +
      name + "\")"};
}

// A row whose indexed column changed behind the index's back.
std::vector<std::string> KeyNotFromExpression(const fs::path& directory) {
  // Only the data file changes; the index keeps the key made from the old name.
  Edit(FileIn(directory, "EQUIP.DBF"), [](std::string& b) { b[FieldOffset(b, 1, "NAME")] = '#'; });
  return {"EQUIP002.NDX: table \"equip\": the entry of record 1 holds the key ..."};
}

std::vector<std::string> AutoKeyCounterBehind(const fs::path& directory) {
  // The counter is the first four bytes of the file. The case needs rows whose keys have already
  // gone past 100.
  Edit(FileIn(directory, "HISTORY.DBB"), [](std::string& b) { PutU32(b, 0, 100); });
  return {"HISTORY.DBB: table \"history\": the AutoKey counter 100 is behind the data: ..."};
}

// Needs no bytes to work out its line, as the fault is the absence of the file.
std::vector<std::string> MissingIndexFile(const fs::path& directory) {
  fs::remove(FileIn(directory, "EQUIP002.NDX"));
  return {"EQUIP002.NDX: table \"equip\": the index file is missing"};
}

// Gives every corruption a fresh copy of the demo database, so no fault carries over to the next
// case. Expected lines must be present, but others may stand beside them, since one broken byte
// can show in both a data file and its index.
TEST(QuilCheck, FindsEachCorruptionOfTheFiles) {
  struct Case {
    const char* name;
    const char* catalog;
    Corruption corrupt;
  };
  // The catalog is the one that owns the broken file; notes.sc exists only after its corruption
  // has made it.
  const Case kCases[] = {
      {"truncated data file", "srvca11.SC", TruncateDataFile},
      {"wrong record length", "srvca11.SC", WrongRecordLength},
      {"wrong field descriptor", "srvca11.SC", WrongFieldDescriptor},
      {"broken dBase IV memo chain", "notes.sc", BrokenDbase4MemoChain},
      {"broken dBase III memo chain", "srvca11.SC", BrokenDbase3MemoChain},
      {"NDX keys out of order", "srvca11.SC", NdxKeysOutOfOrder},
      {"NTX keys out of order", "summona.sc", NtxKeysOutOfOrder},
      {"missing index entry", "srvca11.SC", MissingIndexEntry},
      {"duplicate primary key", "srvca11.SC", DuplicatePrimaryKey},
      {"key not the expression's", "srvca11.SC", KeyNotFromExpression},
      {"AutoKey counter behind the data", "srvca11.SC", AutoKeyCounterBehind},
      {"missing index file", "srvca11.SC", MissingIndexFile},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    CopyDemoDatabase(dir.path());
    // Runs before the snapshot, so that the corruption's own edits are not taken for changes made
    // by check.
    const std::vector<std::string> expected = c.corrupt(dir.path());
    const FileStates before = FileStates::Of(dir.path());
    const QuilRun run = RunQuil("check " + (dir.path() / c.catalog).string());
    EXPECT_EQ(run.status, 1) << run.out;
    const std::vector<std::string> lines = Lines(run.out);
    for (const std::string& line : expected) {
      // The three dots are cut off and the remainder is matched as the beginning of a line.
      if (line.ends_with("...")) {
        EXPECT_TRUE(AnyStartsWith(lines, line.substr(0, line.size() - 3))) << line << "\n"
                                                                           << run.out;
      } else {
        EXPECT_TRUE(Contains(lines, line)) << line << "\n" << run.out;
      }
    }
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    // The last line is the summary. Its table count is tested but not its number of faults, which
    // depends on what else a corruption upsets.
    EXPECT_TRUE(lines.back().ends_with(" in the files of 7 tables.") ||
                lines.back().ends_with(" in the files of 1 table."))
        << lines.back();
    EXPECT_TRUE(FileStates::Of(dir.path()) == before) << "check changed a file";
  }
}

TEST(QuilCheck, PrintsTwentyFaultsOfAFileAndCountsTheRest) {
  TempDir dir;
  CopyDemoDatabase(dir.path());
  uint32_t records = 0;
  // Overwrites the deletion flag, the first byte of each record, in every record of the table.
  Edit(FileIn(dir.path(), "EQUIP.DBF"), [&records](std::string& b) {
    const std::size_t header = GetU16(b, 8);
    const std::size_t length = GetU16(b, 10);
    records = static_cast<uint32_t>((b.size() - header) / length);
    for (uint32_t record = 0; record < records; ++record)
      b[header + record * length] = '?';
  });
  // With 20 records or fewer there would be no line for the rest, and the unsigned `records - 20`
  // could wrap round.
  ASSERT_GT(records, 20u);
  std::string expected;
  for (uint32_t record = 1; record <= 20; ++record)
    expected += "EQUIP.DBF: table \"equip\": record " + std::to_string(record) +
                " has the deletion flag \"?\"\n";
  // With 25 records this would be 20 single lines, then "5 more findings", then "25 faults": the
  // total counts the findings that were not printed too.
  expected += "EQUIP.DBF: table \"equip\": " + std::to_string(records - 20) +
              " more findings in this file\n" + std::to_string(records) +
              " faults in the files of 1 table.\n";
  // Naming the table keeps the other tables out of the output, which is compared whole.
  const QuilRun run = RunQuil("check " + dir.file("srvca11.SC") + " equip");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, expected);
}

TEST(QuilCheck, PassesHealthyFilesAndChangesNothing) {
  struct Case {
    const char* args;
    const char* out;
  };
  // Covers both index formats, a single table named in capitals, and a catalog named without its
  // extension.
  const Case kCases[] = {
      {"srvca11.SC", "No faults in the files of 7 tables.\n"},
      {"summona.sc", "No faults in the files of 1 table.\n"},
      {"srvca11.SC HISTORY", "No faults in the files of 1 table.\n"},
      {"srvca11", "No faults in the files of 7 tables.\n"},
  };
  TempDir dir;
  CopyDemoDatabase(dir.path());
  // One snapshot serves all four runs, so a change made by any of them shows at the end.
  const FileStates before = FileStates::Of(dir.path());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args);
    // The directory is put in front of the whole string, so a table name after the catalog stays a
    // separate argument.
    const QuilRun run = RunQuil("check " + dir.file(c.args));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.out);
  }
  EXPECT_TRUE(FileStates::Of(dir.path()) == before) << "check changed a file";
}

TEST(QuilCheck, RefusesWhatIsNotACatalogOrATableOfIt) {
  TempDir dir;
  CopyDemoDatabase(dir.path());
  // The file exists but has no bytes, which sets it apart from NONE.SC, which is never made.
  WriteFile(dir.path() / "EMPTY.SC", "");
  struct Case {
    std::string args;
    // 1 where check was given a catalog or table it cannot use, 2 where the command line itself
    // lacks its argument.
    int status;
    std::string out;
  };
  const Case kCases[] = {
      {"check " + dir.file("srvca11.SC") + " nosuch", 1,
       "Table \"nosuch\" does not exist in catalog \"srvca11\".\n"},
      {"check " + dir.file("EMPTY.SC"), 1,
       "EMPTY.SC: not a catalog of this release (wrong version words)\n"},
      {"check " + dir.file("NONE.SC"), 1, "NONE.SC: cannot read the catalog file\n"},
      {"check", 2, "CATALOG is required\nRun with --help for more information.\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args);
    const QuilRun run = RunQuil(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
  }
}

}  // namespace
}  // namespace quil::test
