// The system catalog file: a catalog defined by a program is written byte
// for byte as the layout says (checked against files built by hand, field by
// field); reading rebuilds it; a write, read and write again gives the same
// bytes; the reader refuses damaged files with their messages and leaves no
// catalog behind; a failing write leaves the directory as it was.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "include/quilbase.h"
#include "platform/api/file.h"
#include "platform/api/test_hooks.h"
#include "schema/schema.h"
#include "tests/engine/schema/catalog_fixture.h"
#include "tests/engine/schema/catalog_layout.h"
#include "tests/engine/schema/sales_catalog.h"
#include "tests/support/temp_dir.h"

namespace quil::schema {
namespace {

using test::CatalogLayout;
using test::DefineSales;
using test::kDbase4Ndx;
using test::SalesLayout;

// Every definition of a catalog as text, for comparing two catalogs.
std::string Describe(const CatalogRecord& catalog) {
  // Handles, version stamps, reserved bytes and index names are left out of the text, so two
  // catalogs that differ in those alone compare equal here. Tests that care about stamps and
  // reserved bytes look at them directly or compare the written file.
  std::string out = catalog.name() + " " + catalog.FileName() + "\n";
  for (const TableDef* t : catalog.TableDefs()) {
    out += t->name() + " kind " + std::to_string(static_cast<int>(t->kind())) + " " +
           t->file_name() + " " + t->index_name() + " format " + std::to_string(t->format()) +
           " ext " + t->previous_extension() + " settings " +
           std::to_string(t->character_overflows()) + std::to_string(t->numeric_overflows()) +
           std::to_string(t->conversion_errors()) + " expr " + t->expression() + "\n";
    for (const auto& c : t->columns()) {
      out += "  " + c->name() + " type " + std::to_string(static_cast<int>(c->type())) + " " +
             std::to_string(c->width()) + "." + std::to_string(c->decimals()) + " id " +
             std::to_string(c->id()) + " default '" + c->default_text() + "'\n";
    }
    // The index is tested for null because a derived table, or a base table read without a primary
    // key, has none; "-" then stands in its place.
    out += "  PK " + JoinColumnNames(t->primary_key()) + " on " +
           (t->primary_key_index() ? JoinColumnNames(t->primary_key_index()->key_columns) : "-") +
           "\n";
    for (const auto& k : t->foreign_keys()) {
      // The supporting index is followed without a null test, so a foreign key must already have
      // been given one, as AddForeignKey does, before its catalog is described.
      out += "  FK " + JoinColumnNames(k->columns) + " -> " + k->referenced_table + " options " +
             std::to_string(k->options) + " on " +
             JoinColumnNames(k->supporting_index->key_columns) + "\n";
    }
    for (const auto& i : t->indexes()) {
      out += std::string("  IX ") + (i->user_defined ? "user " : "key ") +
             JoinColumnNames(i->key_columns) + "\n";
    }
  }
  return out;
}

// Names the first field where `actual` departs from the layout.
std::string FirstDifference(const CatalogLayout& layout, const std::string& actual) {
  // Fields are tried in file order and lie end to end, so a short `actual` is caught by the field
  // in which it ends: compare() then sees fewer bytes and reports a difference. The loop returns
  // there, before a later start could lie beyond the end of `actual` and make compare() throw.
  for (const auto& field : layout.fields()) {
    if (actual.compare(field.start, field.size, layout.bytes(), field.start, field.size) != 0) {
      return "first difference in field \"" + field.name + "\" at offset " +
             std::to_string(field.start);
    }
  }
  // Reached when all the fields match, so a difference in size now means extra bytes after the
  // last field.
  if (actual.size() != layout.bytes().size()) {
    return "sizes " + std::to_string(actual.size()) + " and " +
           std::to_string(layout.bytes().size());
  }
  return "no difference";
}

// Where the `occurrence`-th field called `name` starts.
std::size_t FieldStart(const CatalogLayout& layout, std::string_view name, int occurrence = 1) {
  // Field names repeat from table to table. The count goes down only on a matching name, because
  // && tests the name first: with occurrence 2 the first match brings it to 1 and the search goes
  // on, the second brings it to 0 and returns.
  for (const auto& field : layout.fields()) {
    if (field.name == name && --occurrence == 0) return field.start;
  }
  // A mistyped field name is recorded as a test failure without stopping the caller, which goes on
  // with offset 0.
  ADD_FAILURE() << "no field " << name;
  return 0;
}

// "Error {code} ..." with the code right-aligned in 9 characters.
std::string CodeText(std::string_view before, int code, std::string_view after) {
  // A one-digit code gets eight spaces before it, a two-digit code seven. The code may have at
  // most nine characters, because the subtraction is unsigned and would wrap for a longer one.
  std::string digits = std::to_string(code);
  return std::string(before) + std::string(9 - digits.size(), ' ') + digits + std::string(after);
}

// Every file of a directory with its bytes.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir) {
  // The map is sorted by name, so two snapshots compare equal whatever order the directory is
  // listed in. A file left behind, a missing one and a changed byte all make them differ.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    files[entry.path().filename().string()] = quil::test::ReadFile(entry.path());
  return files;
}

// Each test gets a fixture object of its own and with it a fresh directory, so a catalog file
// written by one test is not there for the next.
class CatalogFileTest : public test::SessionTest {
 protected:
  // Faults are disarmed here as well as in the tests because a failed ASSERT returns early; a
  // fault still armed would otherwise hit the file calls of a later test.
  ~CatalogFileTest() override { DisarmFileFaults(); }

  std::string File() const { return dir_.file("sales.sc"); }
  // Reads the catalog file; the catalog's handle, or 0 with the entries in
  // `entries_` (the failure's last).
  Handle Read(std::string_view name = "SALES") {
    // The count is taken before the read so that a refusal can be compared with it: the catalog
    // record, its tables and whatever else the reader put in the handle space must be gone again.
    // A successful read returns before that comparison, since its handles are meant to stay.
    const std::size_t live = frame::GlobalHandles().live_count();
    StatusOr<Handle> read = ReadCatalog(session(), name, File());
    entries_ = TakeEntries();
    if (read.ok()) return read.value();
    entries_.push_back(read.status().message());
    // No trace of the catalog is left.
    EXPECT_EQ(frame::GlobalHandles().live_count(), live);
    return 0;
  }

  quil::test::TempDir dir_;
  std::vector<std::string> entries_;
};

TEST_F(CatalogFileTest, AProgramsCatalogIsWrittenExactlyAsTheLayoutSays) {
  const QXCATALOG catalog = DefineSales(user_, File());
  ASSERT_NE(catalog, 0);
  EXPECT_EQ(quil::test::ReadFile(File()), "");  // Made empty by DB_CREATECATALOG.
  ASSERT_EQ(DB_WRITECATALOG(user_, catalog), 1) << testing::PrintToString(TakeEntries());
  // The expected bytes come from the hand-built layout and not from a second run of the writer, so
  // a mistake in the writer cannot hide by appearing on both sides.
  const CatalogLayout layout = SalesLayout();
  const std::string written = quil::test::ReadFile(File());
  EXPECT_EQ(written, layout.bytes()) << FirstDifference(layout, written);
  EXPECT_EQ(Snapshot(dir_.path()).size(), 1u);  // The temporary file is gone.
}

TEST_F(CatalogFileTest, ReadingRebuildsTheDefinitionsAndAWriteAfterItIsByteIdentical) {
  const QXCATALOG defined = DefineSales(user_, File());
  // The text is taken from the catalog as the program defined it. That catalog is not released
  // before Read, so the file is read back into a second catalog of the same name while the first
  // still exists.
  const std::string description = Describe(*CheckCatalog(defined).value());
  ASSERT_EQ(DB_WRITECATALOG(user_, defined), 1);
  const std::string first = quil::test::ReadFile(File());

  const Handle read = Read();
  ASSERT_NE(read, 0) << testing::PrintToString(entries_);
  CatalogRecord& catalog = *frame::GlobalHandles().Find<CatalogRecord>(read);
  EXPECT_EQ(Describe(catalog), description);
  // The write goes to the file the catalog was read from and replaces it, which is why the first
  // version's bytes were saved beforehand.
  ASSERT_TRUE(WriteCatalogFile(catalog).ok());
  EXPECT_EQ(quil::test::ReadFile(File()), first);
  ReleaseCatalog(read);
}

TEST_F(CatalogFileTest, ReadingKeepsTheStampsAndReservedBytesAsFound) {
  CatalogLayout layout;
  layout.Header("SALES", 1);
  layout.TableStart(1, kDbase4Ndx, "T", "T", "T.DBF", "");
  layout.Settings(7, 9, 0xFFFF);  // Unchecked values are kept.
  layout.U32("column count", 1);
  layout.Character("A", 1, "", 5);
  layout.PrimaryKey("A");
  layout.U32("foreign-key count", 0);
  layout.U32("index count", 0);
  std::string bytes = layout.bytes();
  bytes[FieldStart(layout, "catalog reserved")] = 'r';
  // Words are stored low byte first, so this changes the low half of the word. The header's
  // version words are checked by the reader; those of a table are merely kept, and the read below
  // must succeed with the changed value.
  bytes[FieldStart(layout, "table version word 1")] = 1;  // 0x9682 becomes 0x9601.
  // Offset 109 is the last of the 110 reserved bytes, so a reader or writer that handles one byte
  // too few is noticed.
  bytes[FieldStart(layout, "table reserved") + 109] = 'z';
  quil::test::WriteFile(File(), bytes);
  const Handle read = Read();
  ASSERT_NE(read, 0) << testing::PrintToString(entries_);
  const CatalogRecord& catalog = *frame::GlobalHandles().Find<CatalogRecord>(read);
  EXPECT_EQ(catalog.reserved()[0], 'r');
  const TableDef& table = *catalog.TableDefs()[0];
  EXPECT_EQ(table.version()[0], 0x9601);
  EXPECT_EQ(table.reserved()[109], 'z');
  EXPECT_EQ(table.numeric_overflows(), 9);
  // The setting is held as a signed number: the 0xFFFF in the file comes back as -1, and must turn
  // into 0xFFFF again when written.
  EXPECT_EQ(table.conversion_errors(), -1);
  ASSERT_TRUE(WriteCatalogFile(catalog).ok());
  // The comparison is with the altered bytes, so the writer has to put out the stamps and reserved
  // bytes it read. Fresh version stamps or zeros would fail here.
  EXPECT_EQ(quil::test::ReadFile(File()), bytes);
  ReleaseCatalog(read);
}

TEST_F(CatalogFileTest, ABaseTableWithoutAPrimaryKeyReadsBackWithoutOne) {
  CatalogLayout layout;
  layout.Header("SALES", 1);
  layout.TableStart(1, kDbase4Ndx, "T", "T", "T.DBF", "");
  layout.Settings(3, 1, 1);
  layout.U32("column count", 1);
  layout.Character("A", 1, "", 5);
  // An empty key is stored as a length of 0 with no text field after it.
  layout.PrimaryKey("");
  layout.U32("foreign-key count", 0);
  layout.U32("index count", 0);
  quil::test::WriteFile(File(), layout.bytes());
  const Handle read = Read();
  ASSERT_NE(read, 0) << testing::PrintToString(entries_);
  const CatalogRecord& catalog = *frame::GlobalHandles().Find<CatalogRecord>(read);
  EXPECT_TRUE(catalog.TableDefs()[0]->primary_key().empty());
  // Reading is more lenient than writing: the reader accepts a base table without a key, while the
  // writer checks the catalog's consistency first and refuses it.
  EXPECT_EQ(WriteCatalogFile(catalog).message(), "Table \"T\" does not have a Primary Key.");
  ReleaseCatalog(read);
}

TEST_F(CatalogFileTest, AForeignKeyOnThreeColumnsStoresA125ByteText) {
  test::TestCatalog catalog(File());
  TableDef& t = catalog.Base("T", "T.DBF", "T");
  for (const char* name : {"A", "BB", "CCC"})
    catalog.Column(t, name, ColumnType::kCharacter, 5);
  // The foreign key below refers back to T itself, so one table is enough for the whole file.
  ASSERT_TRUE(SetPrimaryKey(t, "A").ok());
  ASSERT_TRUE(AddForeignKey(t, "A + BB + CCC", "T", 0).ok());
  CatalogLayout layout;
  layout.Header("SALES", 1);
  layout.TableStart(1, kDbase4Ndx, "T", "T", "T.DBF", "");
  layout.Settings(3, 1, 1);
  layout.U32("column count", 3);
  layout.Character("A", 1, "", 5);
  layout.Character("BB", 2, "", 5);
  layout.Character("CCC", 3, "", 5);
  layout.PrimaryKey("A");
  layout.U32("foreign-key count", 1);
  // The text field is sized by the number of columns, 41 * 3 + 2 = 125 bytes. The joined names
  // take 12 characters, and the other 113 bytes are zeros.
  layout.ForeignKey("A + BB + CCC", 3, 0, "T");
  // The count is 0 although the primary key and the foreign key have supporting indexes. Indexes
  // made for keys are not stored as index records.
  layout.U32("index count", 0);
  StatusOr<std::vector<std::string>> pieces = CatalogFileBytes(*catalog);
  ASSERT_TRUE(pieces.ok());
  std::string bytes;
  for (const auto& piece : pieces.value())
    bytes += piece;
  EXPECT_EQ(bytes, layout.bytes()) << FirstDifference(layout, bytes);
  // The result is used without comparing it with end(), which holds because the ForeignKey call
  // above added a field of this name.
  const auto b = std::find_if(layout.fields().begin(), layout.fields().end(),
                              [](const auto& f) { return f.name == "foreign-key text"; });
  EXPECT_EQ(b->size, 125u);
}

// `damage` edits a copy of the valid bytes in place. `entries` is the complete expected list in
// order: the entries taken from the session, then the message of the returned status.
struct RefusalCase {
  const char* what;
  std::function<void(std::string&)> damage;
  std::vector<std::string> entries;
};

// Each case damages a small valid file; the reader must refuse it with
// exactly these entries.
TEST_F(CatalogFileTest, TheReaderRefusesDamagedFilesWithTheirMessages) {
  CatalogLayout layout;
  layout.Header("SALES", 2);
  layout.TableStart(1, kDbase4Ndx, "T", "T", "T.DBF", "");
  layout.Settings(3, 1, 1);
  layout.U32("column count", 1);
  layout.Character("A", 1, "", 5);
  layout.PrimaryKey("A");
  layout.U32("foreign-key count", 1);
  // The valid file has options 64 | 2. The case that sets this byte to 2 drops the 64, and the
  // foreign key's own definition check then refuses the combination of nulls not allowed with an
  // update to the default.
  layout.ForeignKey("A", 1, 64 | 2, "T");
  layout.U32("index count", 0);
  layout.TableStart(2, 0, "D", "", "", "", "T");
  // The kind and format words take two bytes each, so derived + 4 is the single letter of the
  // table's name. Turning D into T there makes a duplicate. Setting the kind to 1 makes the reader
  // take D for a base table, whose empty file name is refused.
  const std::size_t derived = FieldStart(layout, "kind of D");
  // The first field of this name belongs to T and the second to D. D's length is 2, the letter T
  // and its terminator, so clearing the low byte makes it 0.
  const std::size_t expression_length = FieldStart(layout, "expression length", 2);
  const std::size_t column_type = FieldStart(layout, "column type of A");
  const std::size_t options = FieldStart(layout, "foreign-key options");
  const std::string file = File();
  const RefusalCase kCases[] = {
      {"previous release's version words",
       [](std::string& b) { b.replace(0, 4, "\x81\x96\x98\x00", 4); },
       {"Database system catalog \"" + file +
        "\" is in an old Vantor format. It must be "
        "converted."}},
      {"no version words",
       [](std::string& b) { b.replace(0, 4, std::string(4, '\0')); },
       {"Database system catalog \"" + file + "\" is not a catalog - incorrect version number."}},
      {"other second word",
       [](std::string& b) { b[2] = '\x99'; },
       {"Database system catalog \"" + file + "\" is not a catalog - incorrect version number."}},
      {"another catalog's file",
       [](std::string& b) { b.replace(4, 5, "OTHER"); },
       {"The file \"" + file + "\" does not contain the system catalog for \"SALES\"."}},
      {"derived table with L = 0",
       [&](std::string& b) { b[expression_length] = 0; },
       {"Error reading system catalog (6)."}},
      {"table of kind 3",
       [&](std::string& b) { b[derived] = 3; },
       {"Error reading system catalog - table \"D\" is of an unknown kind (3)."}},
      {"column type 8", [&](std::string& b) { b[column_type] = 8; }, {test::FatalText(7)}},
      {"foreign key refused by its definition",
       [&](std::string& b) { b[options] = 2; },
       {"Foreign Key for table \"T\" specifies nulls not allowed and Primary Key updates to set "
        "the Foreign Key to its default. These two options are not compatible.",
        "Error reading system catalog."}},
      {"a derived record read as a base table",
       [&](std::string& b) { b[derived] = 1; },
       {"Table File Name must be 1 to 12 characters in length."}},
      {"the same table twice",
       [&](std::string& b) { b[derived + 4] = 'T'; },
       {"Table \"T\" already exists in the Catalog."}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // Every case starts from the undamaged bytes. The edits keep the file's size, so a refusal
    // comes from the changed content and not from a file that ends early.
    std::string bytes = layout.bytes();
    c.damage(bytes);
    quil::test::WriteFile(File(), bytes);
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(entries_, c.entries);
  }
  // The undamaged file must be accepted, which shows that the refusals above come from the damage.
  // It also shows that the refused reads left nothing that stops a later one.
  quil::test::WriteFile(File(), layout.bytes());
  const Handle read = Read();
  EXPECT_NE(read, 0) << testing::PrintToString(entries_);
  ReleaseCatalog(read);
}

TEST_F(CatalogFileTest, AMissingFileCannotBeFound) {
  EXPECT_EQ(Read(), 0);
  EXPECT_EQ(entries_, (std::vector<std::string>{"Cannot find system catalog \"SALES\" in file \"" +
                                                File() + "\"."}));
}

TEST_F(CatalogFileTest, OnlyTheLow16BitsOfTheTableCountAreUsed) {
  CatalogLayout layout;
  layout.Header("sales", 0x10000);  // Letter case of the name is ignored.
  quil::test::WriteFile(File(), layout.bytes());
  // 0x10000 has zeros in its low 16 bits, so the reader must stop after the header. If it used all
  // 32 bits it would look for 65536 table records and fail at the end of the file.
  const Handle read = Read();
  ASSERT_NE(read, 0) << testing::PrintToString(entries_);
  EXPECT_EQ(frame::GlobalHandles().Find<CatalogRecord>(read)->tables().count(), 0u);
  ReleaseCatalog(read);
}

// The fault this catches: a reader that accepts a cut file, or that leaves
// half a catalog behind when it refuses one.
TEST_F(CatalogFileTest, AFileCutAtAnyFieldGivesTheReadErrorOfThatField) {
  const CatalogLayout layout = SalesLayout();
  for (const auto& field : layout.fields()) {
    // The two cuts lose the field entirely or leave its first half: a two-byte word is cut to
    // nothing and to one byte. The very first cut, at offset 0, gives an empty file.
    for (std::size_t cut : {field.start, field.start + field.size / 2}) {
      if (cut != field.start && field.size < 2) continue;
      SCOPED_TRACE(field.name + " cut at " + std::to_string(cut));
      quil::test::WriteFile(File(), layout.bytes().substr(0, cut));
      EXPECT_EQ(Read(), 0);
      // The list must hold exactly one entry, so a reader that reports the same loss twice, or
      // adds a general message to it, fails too.
      EXPECT_EQ(entries_, std::vector<std::string>{field.loss});
    }
  }
}

// The catalog's bytes, with reads failing from byte `fail_at` on: the
// fields before it read as they are, the first one that reaches it fails.
class FailingSource final : public ByteSource {
 public:
  // The bytes are held by reference, so they must outlive the source. `fail_at` must not lie
  // beyond their end, because Read copies up to it without looking at the size.
  FailingSource(const std::string& bytes, std::size_t fail_at) : bytes_(bytes), fail_at_(fail_at) {}
  // A request is cut short at the failing offset. With fail_at 4 and position 2, asking for 9
  // bytes copies 2, sets `done` to 2 and returns the error, while asking for 2 succeeds. The
  // position cannot pass fail_at_, so the unsigned subtraction cannot wrap.
  int Read(void* buffer, std::uint32_t count, std::uint32_t* done) override {
    const std::size_t n = std::min<std::size_t>(count, fail_at_ - position_);
    std::copy_n(bytes_.data() + position_, n, static_cast<char*>(buffer));
    position_ += n;
    *done = static_cast<std::uint32_t>(n);
    return n < count ? kDosAccessDenied : kDosOk;
  }

 private:
  const std::string& bytes_;
  std::size_t fail_at_;
  std::size_t position_ = 0;
};

TEST_F(CatalogFileTest, AFailingReadAnywhereLeavesNoCatalog) {
  // Failing at each field in turn, as a disk would in the middle of the
  // file: one entry each, a fatal error for the fields whose loss is one.
  const CatalogLayout layout = SalesLayout();
  int fatal_reads = 0;
  for (const CatalogLayout::Field& field : layout.fields()) {
    SCOPED_TRACE(field.name + " at " + std::to_string(field.start));
    auto record = std::make_unique<CatalogRecord>();
    ASSERT_TRUE(StartCatalog(*record, "SALES", File()).ok());
    // The reference is taken before ownership moves to the handle space. The record itself stays
    // where it is on the heap, so the reference is good until the handle is removed.
    CatalogRecord& catalog = *record;
    const Handle handle = frame::GlobalHandles().Add(std::move(record));
    FailingSource source(layout.bytes(), field.start);
    const Status read = ReadCatalogFrom(session(), catalog, source, File());
    // The handle is removed before the first ASSERT on the result, so that a failure does not
    // leave the record in the handle space. `catalog` must not be used after this.
    frame::GlobalHandles().Remove(handle);
    ASSERT_FALSE(read.ok());
    entries_ = TakeEntries();
    entries_.push_back(read.message());
    ASSERT_EQ(entries_.size(), 1u);
    if (entries_[0].starts_with("FATAL ERROR")) {
      // Counting the fatal reads pins down which fields have a fatal loss: 4 + 9 + 6 = 19 of them.
      // A reader that gave the plain read error for one of these would still match the other
      // branch, and only the count would show it.
      ++fatal_reads;
    } else {
      EXPECT_EQ(entries_[0], CodeText("Error ", kDosAccessDenied, " reading file."));
    }
  }
  // The key and index texts of the catalog: 4 primary keys, 3 foreign keys
  // of three fields each, 3 indexes of two.
  EXPECT_EQ(fatal_reads, 4 + 3 * 3 + 3 * 2);

  // The file itself failing to read: the error, and no catalog.
  quil::test::WriteFile(File(), layout.bytes());
  // The fault hits the first read of the file, which is whole and valid, so the error can come
  // from nowhere else. FileFaultFired then confirms that the read was really attempted.
  ArmFileFault(FileOp::kRead, 1, kDosAccessDenied);
  EXPECT_EQ(Read(), 0);
  EXPECT_TRUE(FileFaultFired(FileOp::kRead));
  EXPECT_EQ(entries_,
            std::vector<std::string>{CodeText("Error ", kDosAccessDenied, " reading file.")});
}

// A catalog of one table in dir_, ready to write.
class CatalogWriteTest : public CatalogFileTest {
 protected:
  // File() needs dir_, which belongs to the base class and so exists before catalog_ is built. The
  // checks in this body are EXPECTs because an ASSERT cannot be used in a constructor.
  CatalogWriteTest() : catalog_(File()) {
    TableDef& t = catalog_.Base("CUST", "CUST.DBF", "CUST");
    catalog_.Column(t, "ID", ColumnType::kNumeric, 6);
    catalog_.Column(t, "NAME", ColumnType::kCharacter, 30);
    EXPECT_TRUE(SetPrimaryKey(t, "ID").ok());
    StatusOr<TableDef*> d = AddDerivedTable(*catalog_, "ALL", "CUST");
    EXPECT_TRUE(d.ok());
    // The old file's content is no catalog at all, so a test can tell at once whether a failed
    // write left it alone.
    quil::test::WriteFile(File(), "the previous catalog");
  }
  test::TestCatalog catalog_;
};

TEST_F(CatalogWriteTest, ItGoesThroughATemporaryFileNamedAfterTheCatalog) {
  // The temporary file lies in the directory of the catalog file, so the rename that finishes the
  // write stays within one directory.
  EXPECT_EQ(TemporaryCatalogFileName(*catalog_), dir_.file("SALES.@@@"));
  // A temporary file that cannot be replaced shows the name is used.
  quil::test::WriteFile(dir_.file("SALES.@@@"), "");
  // A read-only mode makes opening the file for writing fail, with the same message as a failing
  // create. The superuser is not held back by the mode, so the test needs an ordinary user.
  ASSERT_EQ(chmod(dir_.file("SALES.@@@").c_str(), 0444), 0);
  EXPECT_EQ(WriteCatalogFile(*catalog_).message(), test::FatalText(200));
  EXPECT_EQ(quil::test::ReadFile(File()), "the previous catalog");
  ASSERT_EQ(chmod(dir_.file("SALES.@@@").c_str(), 0644), 0);
  ASSERT_TRUE(WriteCatalogFile(*catalog_).ok());
  EXPECT_FALSE(std::filesystem::exists(dir_.file("SALES.@@@")));
}

TEST_F(CatalogWriteTest, AnInconsistentCatalogWritesNothing) {
  // Defining a foreign key to an unknown table succeeds, because that table may still be added
  // later. The writer's consistency check is what refuses it.
  ASSERT_TRUE(AddForeignKey(*catalog_->FindTable("CUST"), "ID", "NONE", 0).ok());
  const auto before = Snapshot(dir_.path());
  EXPECT_EQ(WriteCatalogFile(*catalog_).message(),
            "Foreign Key in table \"CUST\" is referencing a table that does not exist "
            "(\"NONE\").");
  EXPECT_EQ(Snapshot(dir_.path()), before);
}

// The fault this catches: a write that fails half way and leaves a cut
// catalog file, or a temporary file, behind. Every call of each kind fails
// in turn until a write completes without reaching it.
TEST_F(CatalogWriteTest, AFailureAtAnyStepLeavesTheDirectoryAsItWas) {
  struct Case {
    FileOp op;
    int code;
    std::string message;
  };
  // Two of the rows make a write fail with different codes: the disk error has a message of its
  // own, while the other code is shown as a number.
  const Case kCases[] = {
      {FileOp::kCreate, kDosAccessDenied, test::FatalText(200)},
      {FileOp::kWrite, kDosDiskWriteError, "Error writing to file - disk error or disk full."},
      {FileOp::kWrite, kDosAccessDenied, CodeText("Error ", kDosAccessDenied, " writing to file.")},
      {FileOp::kFlush, kDosDiskWriteError, "Error writing to file - disk error or disk full."},
      {FileOp::kRename, kDosAccessDenied, test::FatalText(201)},
  };
  const auto before = Snapshot(dir_.path());
  for (const auto& c : kCases) {
    int failed = 0;
    // The loop has no bound of its own. If a write makes three calls of a kind, passes 1 to 3 fail
    // at one call each, and pass 4 arms a call that does not happen, so the write completes and
    // the loop ends.
    for (int n = 1;; ++n) {
      SCOPED_TRACE(c.message + " at call " + std::to_string(n));
      DisarmFileFaults();
      ArmFileFault(c.op, n, c.code);
      const Status written = WriteCatalogFile(*catalog_);
      // An unfired fault means the write ran to its end and replaced the catalog file. The old
      // content is put back so that the next kind of fault is compared with the same starting
      // directory.
      if (!FileFaultFired(c.op)) {
        ASSERT_TRUE(written.ok()) << written.message();
        quil::test::WriteFile(File(), "the previous catalog");
        break;
      }
      ++failed;
      EXPECT_EQ(written.message(), c.message);
      // An ASSERT, because further passes would be compared with a directory that has already
      // changed.
      ASSERT_EQ(Snapshot(dir_.path()), before);
    }
    // Without this, an operation that the writer does not use at all would pass: its first write
    // would complete and the loop would end with nothing tested.
    EXPECT_GT(failed, 0);
  }
  DisarmFileFaults();
}

}  // namespace
}  // namespace quil::schema
