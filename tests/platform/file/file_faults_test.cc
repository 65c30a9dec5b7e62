// The fault hooks that later tests build "fail every write in turn" on: the
// n-th call of a kind fails with the armed code and leaves the disk alone.
#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/api/file.h"
#include "platform/api/test_hooks.h"
#include "tests/platform/file/file_fixture.h"

namespace quil::test {
namespace {

using FileFaults = FileApiTest;

TEST_F(FileFaults, NthWriteAcrossFilesFailsWithDiskWriteErrorAndWritesNothing) {
  ScopedFile a;
  ScopedFile b;
  ASSERT_EQ(FileCreate(At("a.dbf"), a.out()), kDosOk);
  ASSERT_EQ(FileCreate(At("b.dbf"), b.out()), kDosOk);
  std::uint32_t done = 0;
  ASSERT_EQ(FileWrite(a.get(), "before", 6, &done), kDosOk);  // Not counted: not armed yet.

  ArmFileFault(FileOp::kWrite, 2, kDosDiskWriteError);
  EXPECT_EQ(FileWrite(a.get(), "1", 1, &done), kDosOk);
  EXPECT_FALSE(FileFaultFired(FileOp::kWrite));
  EXPECT_EQ(FileWrite(b.get(), "2", 1, &done), kDosDiskWriteError);
  EXPECT_EQ(done, 0u);
  EXPECT_TRUE(FileFaultFired(FileOp::kWrite));
  std::uint64_t position = 99;
  ASSERT_EQ(FileSeek(b.get(), 0, FILE_CURRENT, &position), kDosOk);
  EXPECT_EQ(position, 0u);
  EXPECT_EQ(ReadFile(At("b.dbf")), "");

  EXPECT_EQ(FileWrite(b.get(), "3", 1, &done), kDosOk);  // Later writes succeed again.
  EXPECT_TRUE(FileFaultFired(FileOp::kWrite));
  EXPECT_EQ(ReadFile(At("a.dbf")), "before1");
  EXPECT_EQ(ReadFile(At("b.dbf")), "3");
}

TEST_F(FileFaults, UnreachedFaultHasNotFiredAndArmingZeroDisarms) {
  ScopedFile file;
  ASSERT_EQ(FileCreate(At("a.dbf"), file.out()), kDosOk);
  std::uint32_t done = 0;
  ArmFileFault(FileOp::kWrite, 3, kDosDiskWriteError);
  ASSERT_EQ(FileWrite(file.get(), "1", 1, &done), kDosOk);
  ASSERT_EQ(FileWrite(file.get(), "2", 1, &done), kDosOk);
  EXPECT_FALSE(FileFaultFired(FileOp::kWrite));

  ArmFileFault(FileOp::kWrite, 1, kDosDiskWriteError);
  ArmFileFault(FileOp::kWrite, 0, kDosDiskWriteError);
  EXPECT_EQ(FileWrite(file.get(), "3", 1, &done), kDosOk);
  EXPECT_FALSE(FileFaultFired(FileOp::kWrite));

  ArmFileFault(FileOp::kWrite, 1, kDosDiskWriteError);
  DisarmFileFaults();
  EXPECT_EQ(FileWrite(file.get(), "4", 1, &done), kDosOk);
  EXPECT_EQ(ReadFile(At("a.dbf")), "1234");
}

struct FaultCase {
  const char* what;
  FileOp op;
  std::function<int(const std::string& dir, HFILE open)> call;
};

// Each kind fails on its own call with the armed code, before anything on
// disk changes; a fault of one kind leaves the other kinds alone.
TEST_F(FileFaults, EachKindFailsWithoutTouchingTheDisk) {
  const FaultCase kCases[] = {
      {"open", FileOp::kOpen,
       [](const std::string& d, HFILE) {
         ScopedFile f;
         return FileOpen(d + "x.dbf", OF_READ, f.out());
       }},
      {"create", FileOp::kCreate,
       [](const std::string& d, HFILE) {
         ScopedFile f;
         return FileCreate(d + "x.dbf", f.out());
       }},
      {"create new", FileOp::kCreate,
       [](const std::string& d, HFILE) {
         ScopedFile f;
         return FileCreateNew(d + "n.dbf", f.out());
       }},
      {"read", FileOp::kRead,
       [](const std::string&, HFILE h) {
         char bytes[4];
         std::uint32_t done = 0;
         return FileRead(h, bytes, 4, &done);
       }},
      {"write", FileOp::kWrite,
       [](const std::string&, HFILE h) {
         std::uint32_t done = 0;
         return FileWrite(h, "zz", 2, &done);
       }},
      {"rename", FileOp::kRename,
       [](const std::string& d, HFILE) { return FileRename(d + "x.dbf", d + "y.dbf"); }},
      {"replace", FileOp::kRename,
       [](const std::string& d, HFILE) { return FileReplace(d + "x.dbf", d + "keep.dbf"); }},
      {"delete", FileOp::kDelete,
       [](const std::string& d, HFILE) { return FileDelete(d + "x.dbf"); }},
      {"truncate", FileOp::kTruncate, [](const std::string&, HFILE h) { return FileTruncate(h); }},
      {"flush", FileOp::kFlush, [](const std::string&, HFILE h) { return FileFlush(h); }},
  };
  constexpr int kArmedCode = kDosSharingViolation;  // A code no real call here gives.
  constexpr FileOp kAllKinds[] = {FileOp::kOpen,     FileOp::kCreate, FileOp::kRead,
                                  FileOp::kWrite,    FileOp::kRename, FileOp::kDelete,
                                  FileOp::kTruncate, FileOp::kFlush};
  for (const FaultCase& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir.path() / "x.dbf", "data");
    WriteFile(dir.path() / "keep.dbf", "keep");
    ScopedFile open;
    ASSERT_EQ(FileOpen(dir.dir() + "x.dbf", OF_READWRITE, open.out()), kDosOk);
    const auto before = Snapshot(dir.path());

    // Every other kind is armed for its next call too, with another code:
    // none of them may be counted by this call.
    for (FileOp kind : kAllKinds) {
      ArmFileFault(kind, 1, kind == c.op ? kArmedCode : kDosInvalidFunction);
    }
    EXPECT_EQ(c.call(dir.dir(), open.get()), kArmedCode);
    for (FileOp kind : kAllKinds)
      EXPECT_EQ(FileFaultFired(kind), kind == c.op);
    EXPECT_EQ(Snapshot(dir.path()), before);
    DisarmFileFaults();
    EXPECT_NE(c.call(dir.dir(), open.get()), kArmedCode);
  }
}

}  // namespace
}  // namespace quil::test
