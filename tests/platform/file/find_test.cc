// Directory search: "*" and "?" without regard to case, DOS's ".*", the
// attribute filter, and what each entry reports.
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/api/file.h"
#include "tests/platform/file/file_fixture.h"

namespace quil::test {
namespace {

using Find = FileApiTest;

// Every name the search reports, joined by " ", or the failing code as
// "code N". FindNext must keep answering kDosNoMoreFiles at the end.
std::string Search(const std::string& pattern, UINT attributes) {
  FindData found;
  FindHandle* raw = nullptr;
  const int code = FindFirst(pattern, attributes, &found, &raw);
  if (code != kDosOk) {
    EXPECT_EQ(raw, nullptr);
    return "code " + std::to_string(code);
  }
  FindSearch search(raw);
  std::string names = found.name;
  while (FindNext(search.get(), &found) == kDosOk)
    names += " " + found.name;
  EXPECT_EQ(FindNext(search.get(), &found), kDosNoMoreFiles);
  return names;
}

struct PatternCase {
  const char* pattern;  // Below the test directory.
  UINT attributes;
  const char* names;
};

const PatternCase kPatterns[] = {
    {"*.DBF", 0, "CUST.DBF ORDERS.DBF"},
    {"*.dbf", 0, "CUST.DBF ORDERS.DBF"},
    {"c*.*", 0, "CUST.DBF cust.ndx"},
    {"*.*", 0, "CUST.DBF ORDERS.DBF README a.b.c cust.ndx"},
    {"*", 0, "CUST.DBF ORDERS.DBF README a.b.c cust.ndx"},
    {"README.*", 0, "README"},
    {"R*E.*", 0, "README"},
    {"????.DBF", 0, "CUST.DBF"},
    {"*.?", 0, "a.b.c"},
    {"*b*", 0, "CUST.DBF ORDERS.DBF a.b.c"},
    {"Cust.Dbf", 0, "CUST.DBF"},
    {"*.*", FA_DIRECTORY, "CUST.DBF ORDERS.DBF README SUB a.b.c cust.ndx"},
    {"*", FA_HIDDEN | FA_READONLY, ".hidden CUST.DBF ORDERS.DBF README a.b.c cust.ndx"},
    {"sub\\*.TXT", 0, "inner.txt"},
    {"SUB/", 0, "code 2"},
    {"?.DBF", 0, "code 2"},
    {"*.DB", 0, "code 2"},
    {"nodir/*.*", 0, "code 3"},
    {"README/*", 0, "code 3"},
};

// The directory holds a name Windows-1252 cannot spell, which no search
// reports: no path of the API could open it.
TEST_F(Find, PatternsMatchWithoutRegardToCase) {
  MakeLayout(tmp_.path(), {"CUST.DBF", "cust.ndx", "ORDERS.DBF", "README", "a.b.c", ".hidden",
                           "SUB/inner.txt", "\xe6\x97\xa5.txt"});
  for (const PatternCase& c : kPatterns) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(Search(At(c.pattern), c.attributes), c.names);
  }
}

TEST_F(Find, SearchWithoutDirectoryLooksInTheCurrentOne) {
  MakeLayout(tmp_.path(), {"a.dbf", "b.ndx"});
  ASSERT_EQ(SetCurrentDir(tmp_.dir()), kDosOk);
  EXPECT_EQ(Search("*.DBF", 0), "a.dbf");
  SetDriveMap("Q:=" + tmp_.path().string());
  EXPECT_EQ(Search("Q:*.NDX", 0), "b.ndx");
}

TEST_F(Find, EntriesReportSizeAttributesAndDate) {
  WriteFile(tmp_.path() / "ro.dbf", "12345");
  ASSERT_EQ(chmod(At("ro.dbf").c_str(), 0444), 0);
  MakeLayout(tmp_.path(), {"dir/"});

  FindData found;
  FindHandle* raw = nullptr;
  ASSERT_EQ(FindFirst(At("RO.DBF"), 0, &found, &raw), kDosOk);
  FindSearch search(raw);
  EXPECT_EQ(found.name, "ro.dbf");
  EXPECT_EQ(found.size, 5u);
  EXPECT_EQ(found.attributes, FA_READONLY);
  ScopedFile file;
  ASSERT_EQ(FileOpen(At("ro.dbf"), OF_READ, file.out()), kDosOk);
  WORD date = 0;
  WORD time = 0;
  ASSERT_EQ(FileGetDateTime(file.get(), &date, &time), kDosOk);
  EXPECT_EQ(found.date, date);
  EXPECT_EQ(found.time, time);

  FindHandle* dir_raw = nullptr;
  ASSERT_EQ(FindFirst(At("DIR"), FA_DIRECTORY, &found, &dir_raw), kDosOk);
  FindSearch dir_search(dir_raw);
  EXPECT_EQ(found.name, "dir");
  EXPECT_EQ(found.attributes, FA_DIRECTORY);
  EXPECT_EQ(found.size, 0u);
}

}  // namespace
}  // namespace quil::test
