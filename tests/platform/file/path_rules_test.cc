// Path rules: both separators, letter case resolved per component, case
// variants reused rather than doubled, drive letters with and without a map,
// and Windows-1252 names stored as UTF-8 on disk.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/charset.h"
#include "platform/api/file.h"
#include "tests/platform/file/file_fixture.h"

namespace quil::test {
namespace {

using PathRules = FileApiTest;

// Tables of cases run ResolvePath and the file calls against real directories. Each layout is made
// by helpers that bypass the API, the path is given in the engine's spelling, and the DOS code is
// compared along with the system path or what the directory holds afterwards. The tables about
// spelling take a new directory for each row, while the drive tests keep the fixture's directory
// and replace the process-wide drive map instead.
struct ResolveCase {
  const char* what;
  std::vector<std::string> disk;
  const char* path;  // Below the test directory.
  int code;
  const char* system;  // Below the test directory; unused when code != 0.
};

// An exact name wins, otherwise a case variant is taken. For "dir/AB.txt" with "aB.txt" and
// "Ab.txt" on disk the answer is "Ab.txt", because 'A' (0x41) sorts before 'a' (0x61). A missing
// last name is still kDosOk, so that a file can be created there, but a missing or non-directory
// component before it gives kDosPathNotFound. Rows with two variants need a file system that tells
// letter case apart.
const ResolveCase kResolveCases[] = {
    {"exact spelling", {"data/cust.dbf"}, "data/cust.dbf", kDosOk, "data/cust.dbf"},
    {"backslash separates", {"data/cust.dbf"}, "data\\cust.dbf", kDosOk, "data/cust.dbf"},
    {"doubled and mixed separators",
     {"data/sub/x.ndx"},
     "data\\/sub//x.ndx",
     kDosOk,
     "data/sub/x.ndx"},
    {"upper-case path finds lower-case names",
     {"data/cust001.ndx"},
     "DATA/CUST001.NDX",
     kDosOk,
     "data/cust001.ndx"},
    {"each component keeps its own spelling on disk",
     {"Data/sub/MiXed.Txt"},
     "dATA\\SUB\\mixed.txt",
     kDosOk,
     "Data/sub/MiXed.Txt"},
    {"exact name wins over a case variant",
     {"dir/a.txt", "dir/A.TXT"},
     "dir/A.TXT",
     kDosOk,
     "dir/A.TXT"},
    {"exact name wins, other spelling",
     {"dir/a.txt", "dir/A.TXT"},
     "dir/a.txt",
     kDosOk,
     "dir/a.txt"},
    {"directories as written, an upper-case name on disk",
     {"data/CUST.DBF"},
     "data/cust.dbf",
     kDosOk,
     "data/CUST.DBF"},
    {"directories as written, a lower-case name on disk",
     {"data/cust.dbf"},
     "data/CUST.DBF",
     kDosOk,
     "data/cust.dbf"},
    {"of both guesses on disk the lower-case one",
     {"dir/ab.txt", "dir/AB.TXT"},
     "dir/Ab.txt",
     kDosOk,
     "dir/ab.txt"},
    {"a directory of that spelling besides",
     {"data/x.txt", "Data/X.TXT"},
     "Data/x.txt",
     kDosOk,
     "Data/X.TXT"},
    {"missing last name keeps its spelling", {"data/"}, "DATA/New.Dbf", kDosOk, "data/New.Dbf"},
    {"trailing separator names the directory", {"data/"}, "DATA\\", kDosOk, "data/"},
    {"dot components pass through", {"data/x"}, "data/./X", kDosOk, "data/./x"},
    {"Windows-1252 letters fold case too",
     {"caf\xc3\xa9.dbf"},
     "CAF\xc9.DBF",
     kDosOk,
     "caf\xc3\xa9.dbf"},
    {"a mixed spelling of Windows-1252 letters found among the names",
     {"Caf\xc3\xa9.Dbf"},
     "cAF\xc9.dbf",
     kDosOk,
     "Caf\xc3\xa9.Dbf"},
    {"of two variants neither written, the first by its name on disk",
     {"dir/aB.txt", "dir/Ab.txt"},
     "dir/AB.txt",
     kDosOk,
     "dir/Ab.txt"},
    {"missing directory", {"data/"}, "nodir/x.dbf", kDosPathNotFound, ""},
    {"missing directory deeper down", {"data/"}, "data/nodir/x.dbf", kDosPathNotFound, ""},
    {"file used as a directory", {"data/cust.dbf"}, "data/cust.dbf/x", kDosPathNotFound, ""},
    {"trailing separator after a file", {"data/cust.dbf"}, "data/cust.dbf\\", kDosPathNotFound, ""},
};

TEST_F(PathRules, ResolveFindsEachComponentRegardlessOfCase) {
  for (const ResolveCase& c : kResolveCases) {
    SCOPED_TRACE(c.what);
    // A new directory per row keeps variants apart: "data/" left by one row would compete with the
    // "Data/" of another.
    TempDir dir;
    MakeLayout(dir.path(), c.disk);
    // The preset text shows that a failing call leaves the output string as it was.
    std::string system = "unchanged";
    EXPECT_EQ(ResolvePath(dir.dir() + c.path, &system), c.code);
    EXPECT_EQ(system, c.code == kDosOk ? dir.dir() + c.system : "unchanged");
  }
}

// The engine upper-cases whole paths, so the temporary directory's own
// mixed-case name must be found from upper case as well.
TEST_F(PathRules, WholeUpperCasePathFindsTheFile) {
  // MakeLayout writes a file's relative name into it, so the bytes read at the end tell which file
  // was opened.
  MakeLayout(tmp_.path(), {"qbx/cust001.ndx"});
  std::string upper = At("qbx/cust001.ndx");
  AnsiUpperBuff(upper.data(), static_cast<UINT>(upper.size()));
  // Without a real change of case the exact spelling would match and the search for variants would
  // go untested.
  ASSERT_NE(upper, At("qbx/cust001.ndx"));
  std::string system;
  ASSERT_EQ(ResolvePath(upper, &system), kDosOk);
  EXPECT_EQ(system, At("qbx/cust001.ndx"));

  ScopedFile file;
  ASSERT_EQ(FileOpen(upper, OF_READ, file.out()), kDosOk);
  char bytes[32] = {};
  std::uint32_t done = 0;
  ASSERT_EQ(FileRead(file.get(), bytes, sizeof bytes, &done), kDosOk);
  EXPECT_EQ(std::string(bytes, done), "qbx/cust001.ndx");
}

TEST_F(PathRules, EmptyPathAndNulAreRefused) {
  std::string system;
  EXPECT_EQ(ResolvePath("", &system), kDosFileNotFound);
  // The NUL is added as a one-character std::string, since a literal would end at it. A path cut
  // at that byte would name "a" instead, so the whole path is refused.
  EXPECT_EQ(ResolvePath(At("a") + std::string(1, '\0') + "b", &system), kDosPathNotFound);
}

struct VariantCase {
  const char* what;
  std::function<int(const std::string& dir)> call;
  int code;
  const char* names;      // In the directory afterwards.
  const char* cust_name;  // The one customer file afterwards,
  const char* cust;       // and its bytes.
};

// The directory starts with "cust.dbf" holding "old", "other.dbf" holding
// "new" and a directory "sub". The fault these catch is a second case
// variant: two files the engine would take for one.
TEST_F(PathRules, NamesWhoseCaseVariantExistsReuseIt) {
  // MakeLayout fills "other.dbf" with its own name, so after the replace row "cust.dbf" holds the
  // text "other.dbf". Renaming "other.dbf" onto the variant is refused because that is a different
  // file, whereas "cust.dbf" to "CUST.DBF" meets only itself and goes through.
  const VariantCase kCases[] = {
      {"create truncates the variant",
       [](const std::string& dir) {
         ScopedFile file;
         const int code = FileCreate(dir + "CUST.DBF", file.out());
         std::uint32_t done = 0;
         if (code == kDosOk) FileWrite(file.get(), "created", 7, &done);
         return code;
       },
       kDosOk, "cust.dbf other.dbf sub", "cust.dbf", "created"},
      {"create-new refuses the variant",
       [](const std::string& dir) {
         ScopedFile file;
         return FileCreateNew(dir + "Cust.Dbf", file.out());
       },
       kDosFileExists, "cust.dbf other.dbf sub", "cust.dbf", "old"},
      {"rename onto the variant is refused",
       [](const std::string& dir) { return FileRename(dir + "other.dbf", dir + "CUST.DBF"); },
       kDosAccessDenied, "cust.dbf other.dbf sub", "cust.dbf", "old"},
      {"replace keeps the variant's spelling",
       [](const std::string& dir) { return FileReplace(dir + "other.dbf", dir + "CUST.DBF"); },
       kDosOk, "cust.dbf sub", "cust.dbf", "other.dbf"},
      {"rename may change only the letter case",
       [](const std::string& dir) { return FileRename(dir + "cust.dbf", dir + "CUST.DBF"); },
       kDosOk, "CUST.DBF other.dbf sub", "CUST.DBF", "old"},
      {"make-dir refuses the variant", [](const std::string& dir) { return MakeDir(dir + "SUB"); },
       kDosAccessDenied, "cust.dbf other.dbf sub", "cust.dbf", "old"},
  };
  for (const VariantCase& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // These bytes differ from the file's name, so an untouched, rewritten or replaced file can be
    // told apart.
    WriteFile(dir.path() / "cust.dbf", "old");
    MakeLayout(dir.path(), {"other.dbf", "sub/"});
    EXPECT_EQ(c.call(dir.dir()), c.code);
    EXPECT_EQ(NamesIn(dir.path()), c.names);
    EXPECT_EQ(ReadFile(dir.path() / c.cust_name), c.cust);
  }
}

struct DriveCase {
  const char* what;
  const char* map;  // "@" stands for the test directory.
  const char* path;
  int code;
  const char* system;  // Below the test directory.
};

// A name straight after the colon, as in "C:DATA", starts at the mapped directory. In the
// malformed row "C=" lacks the colon, "E:" lacks the equals sign and "F:=" has no directory, so C
// stays unmapped. With "C:=/nonexistent" the letter itself is known, hence kDosPathNotFound and
// not kDosInvalidDrive.
const DriveCase kDriveCases[] = {
    {"no map refuses every drive", "", "C:\\data\\cust.dbf", kDosInvalidDrive, ""},
    {"mapped drive", "C:=@", "C:\\DATA\\CUST.DBF", kDosOk, "data/cust.dbf"},
    {"drive letter in lower case", "C:=@", "c:/data/cust.dbf", kDosOk, "data/cust.dbf"},
    {"map written in lower case", "c:=@", "C:\\data\\cust.dbf", kDosOk, "data/cust.dbf"},
    {"drive-relative name", "C:=@", "C:DATA\\CUST.DBF", kDosOk, "data/cust.dbf"},
    {"drive alone is its directory", "C:=@", "C:", kDosOk, ""},
    {"unmapped letter beside a mapped one", "C:=@", "D:\\data\\cust.dbf", kDosInvalidDrive, ""},
    {"second entry, spaces around it", "C:=/nonexistent ; D:=@", "D:\\data\\cust.dbf", kDosOk,
     "data/cust.dbf"},
    {"malformed entries map nothing", "C=@;E:@;F:=", "C:\\x", kDosInvalidDrive, ""},
    {"a missing mapped directory is a missing path", "C:=/nonexistent", "C:\\x\\y",
     kDosPathNotFound, ""},
};

TEST_F(PathRules, DriveLettersNeedTheDriveMap) {
  MakeLayout(tmp_.path(), {"data/cust.dbf"});
  for (const DriveCase& c : kDriveCases) {
    SCOPED_TRACE(c.what);
    std::string map = c.map;
    if (const auto at = map.find('@'); at != std::string::npos) {
      map.replace(at, 1, tmp_.path().string());
    }
    // Each call sets the whole map, so no row sees the letters of the row before.
    SetDriveMap(map);
    std::string system = "unchanged";
    EXPECT_EQ(ResolvePath(c.path, &system), c.code);
    EXPECT_EQ(system, c.code == kDosOk ? At(c.system) : "unchanged");
  }
}

TEST_F(PathRules, EachDriveMapReplacesTheLastOne) {
  MakeLayout(tmp_.path(), {"data/cust.dbf"});
  SetDriveMap("C:=" + tmp_.path().string());
  ScopedFile file;
  ASSERT_EQ(FileOpen("C:\\DATA\\CUST.DBF", OF_READ, file.out()), kDosOk);
  // The new map does not mention C, and that alone withdraws it; entries are not merged.
  SetDriveMap("D:=" + tmp_.path().string());
  ScopedFile refused;
  EXPECT_EQ(FileOpen("C:\\DATA\\CUST.DBF", OF_READ, refused.out()), kDosInvalidDrive);
  // A refused open leaves the handle empty, so the same ScopedFile can take the next attempt
  // without losing an open file.
  EXPECT_FALSE(refused.get());
  SetDriveMap("");
  EXPECT_EQ(FileOpen("D:\\DATA\\CUST.DBF", OF_READ, refused.out()), kDosInvalidDrive);
}

struct NameCase {
  const char* what;
  const char* ansi;  // As the engine spells it.
  const char* disk;  // UTF-8, as it must appear in the directory.
};

// The expected bytes are the UTF-8 form of the Windows-1252 character: 0xE9 is U+00E9 and becomes
// C3 A9, 0x80 is U+20AC and becomes E2 82 AC. The unassigned 0x81 maps to U+0081, C2 81, so that
// it too can be turned back into the same byte.
const NameCase kNameCases[] = {
    {"e acute", "Caf\xe9.DBF", "Caf\xc3\xa9.DBF"},
    {"euro sign", "\x80.TXT", "\xe2\x82\xac.TXT"},
    {"y diaeresis, capital at 0x9F", "\x9f.TXT", "\xc5\xb8.TXT"},
    {"byte Windows-1252 leaves unassigned", "A\x81.TXT", "A\xc2\x81.TXT"},
};

TEST_F(PathRules, Windows1252NamesAreUtf8OnDiskAndComeBack) {
  for (const NameCase& c : kNameCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    {
      // The inner scope closes the file before the directory is read and the name deleted.
      ScopedFile file;
      ASSERT_EQ(FileCreate(dir.dir() + c.ansi, file.out()), kDosOk);
    }
    EXPECT_EQ(NamesIn(dir.path()), c.disk);

    FindData found;
    FindSearch search;
    FindHandle* raw = nullptr;
    ASSERT_EQ(FindFirst(dir.dir() + "*.*", 0, &found, &raw), kDosOk);
    search.reset(raw);
    EXPECT_EQ(found.name, c.ansi);

    // 99 is a preset that a plain file's result of 0 must overwrite.
    UINT attributes = 99;
    EXPECT_EQ(FileGetAttributes(dir.dir() + c.ansi, &attributes), kDosOk);
    EXPECT_EQ(attributes, 0u);
    EXPECT_EQ(FileDelete(dir.dir() + c.ansi), kDosOk);
    EXPECT_EQ(NamesIn(dir.path()), "");
  }
}

}  // namespace
}  // namespace quil::test
