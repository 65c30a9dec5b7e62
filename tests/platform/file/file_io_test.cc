// Open files and the calls on names: read-only by permission bits (root
// included), short reads at the end, positions, DOS codes for what is
// missing, stale handles, the atomic replace, dates, directories.
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/api/file.h"
#include "tests/platform/file/file_fixture.h"

namespace quil::test {
namespace {

using OpenFiles = FileApiTest;

// Makes a single FileRead from the handle's current position and cuts the string to the count that
// came back, so at most `max` bytes are returned. The position moves on: two calls with 2 on
// "abcdef" give "ab" and then "cd".
std::string ReadAll(HFILE file, std::uint32_t max = 256) {
  std::string bytes(max, '\0');
  std::uint32_t done = 0;
  EXPECT_EQ(FileRead(file, bytes.data(), max, &done), kDosOk);
  bytes.resize(done);
  return bytes;
}

TEST_F(OpenFiles, ReadOnlyRefusesEveryWriteEvenToRoot) {
  const std::string path = At("ro.dbf");
  WriteFile(path, "keep");
  // An explicit mode, so that the umask has no say and there is a group write bit for the
  // attribute call to clear.
  ASSERT_EQ(chmod(path.c_str(), 0664), 0);
  ASSERT_EQ(FileSetAttributes(path, FA_READONLY), kDosOk);
  EXPECT_EQ(ModeOf(path), 0444u);  // Every write bit gone, not just the owner's.
  UINT attributes = 0;
  ASSERT_EQ(FileGetAttributes(path, &attributes), kDosOk);
  EXPECT_EQ(attributes, FA_READONLY);

  WriteFile(At("new.dbf"), "new");
  struct Refusal {
    const char* what;
    std::function<int()> call;
  };
  // The system lets root write whatever the permission bits say, and it decides deletes and
  // renames by the directory's bits, not the file's. These refusals therefore have to come from
  // the layer looking at the file's own write bits.
  const Refusal kRefusals[] = {
      {"open for writing",
       [&] {
         ScopedFile f;
         return FileOpen(path, OF_WRITE, f.out());
       }},
      {"open for both",
       [&] {
         ScopedFile f;
         return FileOpen(path, OF_READWRITE, f.out());
       }},
      {"create over it",
       [&] {
         ScopedFile f;
         return FileCreate(path, f.out());
       }},
      {"delete it", [&] { return FileDelete(path); }},
      {"replace it", [&] { return FileReplace(At("new.dbf"), path); }},
  };
  for (const Refusal& r : kRefusals) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(r.call(), kDosAccessDenied);
    // Checked after each call, because a create that emptied the file before failing would still
    // return the right code.
    EXPECT_EQ(ReadFile(path), "keep");
  }

  // Opened for reading, as the storage layer opens such files, it reads; a
  // write through that handle is refused by the handle's mode.
  ScopedFile reader;
  ASSERT_EQ(FileOpen(path, OF_READ, reader.out()), kDosOk);
  EXPECT_EQ(ReadAll(reader.get()), "keep");
  // Starts at 7 so that the 0 expected below must have been stored by the failing call.
  std::uint32_t done = 7;
  EXPECT_EQ(FileWrite(reader.get(), "x", 1, &done), kDosAccessDenied);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(FileTruncate(reader.get()), kDosAccessDenied);
  EXPECT_EQ(ReadFile(path), "keep");
}

TEST_F(OpenFiles, ClearingReadOnlyGivesTheOwnerWriteBack) {
  const std::string path = At("ro.dbf");
  WriteFile(path, "keep");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);  // Made read-only by someone else.
  UINT attributes = 0;
  ASSERT_EQ(FileGetAttributes(path, &attributes), kDosOk);
  EXPECT_EQ(attributes, FA_READONLY);

  // FA_ARCHIVE does not contain the read-only bit, so this call clears it: 0444 plus the owner's
  // write bit is 0644. Group and others get nothing back.
  ASSERT_EQ(FileSetAttributes(path, FA_ARCHIVE), kDosOk);
  EXPECT_EQ(ModeOf(path), 0644u);
  ScopedFile writer;
  EXPECT_EQ(FileOpen(path, OF_WRITE, writer.out()), kDosOk);

  // A file that still has a write bit is left as it is.
  const std::string shared = At("shared.dbf");
  WriteFile(shared, "");
  // Here the group may write and the owner may not. One write bit is enough for the file not to
  // count as read-only, so the mode must stay 0460 and not become 0660.
  ASSERT_EQ(chmod(shared.c_str(), 0460), 0);
  ASSERT_EQ(FileSetAttributes(shared, 0), kDosOk);
  EXPECT_EQ(ModeOf(shared), 0460u);
}

TEST_F(OpenFiles, ReadPastTheEndIsAShortCountNotAnError) {
  WriteFile(At("t.dbf"), "0123456789");
  ScopedFile file;
  ASSERT_EQ(FileOpen(At("t.dbf"), OF_READ, file.out()), kDosOk);
  ASSERT_EQ(FileSeek(file.get(), 8, FILE_BEGIN, nullptr), kDosOk);
  // The dashes show which bytes the read left alone: from position 8 of ten bytes, a request for 4
  // delivers "89" and the last two dashes stay.
  char bytes[4] = {'-', '-', '-', '-'};
  std::uint32_t done = 0;
  EXPECT_EQ(FileRead(file.get(), bytes, 4, &done), kDosOk);
  EXPECT_EQ(done, 2u);
  EXPECT_EQ(std::string(bytes, 4), "89--");
  EXPECT_EQ(FileRead(file.get(), bytes, 4, &done), kDosOk);
  EXPECT_EQ(done, 0u);
  // Seeking beyond the end is allowed; the read from there reports success with a count of 0, the
  // same as at the end itself.
  ASSERT_EQ(FileSeek(file.get(), 100, FILE_BEGIN, nullptr), kDosOk);  // Beyond the end.
  EXPECT_EQ(FileRead(file.get(), bytes, 4, &done), kDosOk);
  EXPECT_EQ(done, 0u);
}

TEST_F(OpenFiles, SeekSizeAndTruncateWorkOnTheHandlesPosition) {
  ScopedFile file;
  ASSERT_EQ(FileCreate(At("t.dbf"), file.out()), kDosOk);
  std::uint32_t done = 0;
  ASSERT_EQ(FileWrite(file.get(), "abcdef", 6, &done), kDosOk);
  EXPECT_EQ(done, 6u);

  struct SeekCase {
    std::int64_t offset;
    int origin;
    int code;
    std::uint64_t position;  // Afterwards, whatever the code.
  };
  // The rows build on each other, so their order matters. From 6 after the write, the position
  // goes to 2, then 2 + 1 = 3, then 6 - 1 = 5. Going back 6 from 5 would give -1 and is refused,
  // as is the unknown origin 3; both leave the position at 5.
  const SeekCase kSeeks[] = {
      {2, FILE_BEGIN, kDosOk, 2},     {1, FILE_CURRENT, kDosOk, 3},
      {-1, FILE_END, kDosOk, 5},      {-6, FILE_CURRENT, kDosInvalidFunction, 5},
      {0, 3, kDosInvalidFunction, 5},
  };
  for (const SeekCase& c : kSeeks) {
    SCOPED_TRACE(testing::Message() << c.offset << " from " << c.origin);
    EXPECT_EQ(FileSeek(file.get(), c.offset, c.origin, nullptr), c.code);
    std::uint64_t here = 99;
    // A move of 0 from the current position just asks where the handle is, which also works after
    // a refused seek.
    ASSERT_EQ(FileSeek(file.get(), 0, FILE_CURRENT, &here), kDosOk);
    EXPECT_EQ(here, c.position);
  }

  ASSERT_EQ(FileSeek(file.get(), 2, FILE_BEGIN, nullptr), kDosOk);
  // FileTruncate takes no length: it cuts at the handle's position, here 2, and leaves "ab".
  ASSERT_EQ(FileTruncate(file.get()), kDosOk);
  std::uint64_t size = 0;
  ASSERT_EQ(FileSize(file.get(), &size), kDosOk);
  EXPECT_EQ(size, 2u);
  // Writing nothing does not cut the file (the old DOS meaning of a zero
  // write); FileTruncate is the one way to do that.
  ASSERT_EQ(FileSeek(file.get(), 0, FILE_BEGIN, nullptr), kDosOk);
  EXPECT_EQ(FileWrite(file.get(), "", 0, &done), kDosOk);
  EXPECT_EQ(FileFlush(file.get()), kDosOk);
  EXPECT_EQ(ReadFile(At("t.dbf")), "ab");
}

// /dev/full answers every write as a full disk would.
TEST_F(OpenFiles, FullDiskIsDiskWriteError) {
  ScopedFile full;
  ASSERT_EQ(FileOpen("/dev/full", OF_WRITE, full.out()), kDosOk);
  std::uint32_t done = 7;
  EXPECT_EQ(FileWrite(full.get(), "abc", 3, &done), kDosDiskWriteError);
  EXPECT_EQ(done, 0u);
  UINT attributes = 0;
  // The upper-case spelling also shows that directories on the way are found without regard to
  // case.
  ASSERT_EQ(FileGetAttributes("/DEV/FULL", &attributes), kDosOk);
  EXPECT_EQ(attributes, FA_SYSTEM);  // Neither a file nor a directory.
}

TEST_F(OpenFiles, EachHandleHasItsOwnPositionAndMode) {
  WriteFile(At("t.dbf"), "abcdef");
  ScopedFile first;
  ScopedFile second;
  ASSERT_EQ(FileOpen(At("t.dbf"), OF_READ, first.out()), kDosOk);
  // Opened under another spelling, it is still the same file, and the new handle starts at
  // position 0.
  ASSERT_EQ(FileOpen(At("T.DBF"), OF_WRITE, second.out()), kDosOk);
  EXPECT_EQ(ReadAll(first.get(), 2), "ab");
  std::uint32_t done = 0;
  ASSERT_EQ(FileWrite(second.get(), "XY", 2, &done), kDosOk);  // At 0, not at 2.
  // The write through the other handle changed bytes 0 and 1 but not this handle's position, so
  // reading goes on at 2.
  EXPECT_EQ(ReadAll(first.get(), 2), "cd");
  EXPECT_EQ(ReadFile(At("t.dbf")), "XYcdef");

  char byte = 0;
  EXPECT_EQ(FileRead(second.get(), &byte, 1, &done), kDosAccessDenied);  // Write-only.
  ScopedFile refused;
  // The access modes are 0 to 2 for read, write and both; 3 is none of them and gets its own code,
  // though the file exists.
  EXPECT_EQ(FileOpen(At("t.dbf"), 3, refused.out()), kDosInvalidAccessCode);
  EXPECT_EQ(FileOpen(tmp_.dir(), OF_READ, refused.out()), kDosAccessDenied);  // A directory.
}

// `call` receives the test directory with its closing slash, so a case appends a name to it
// directly.
struct MissingCase {
  const char* what;
  std::function<int(const std::string& dir)> call;
  int code;
};

// "File not found" and "Path not found" are different warnings for the
// user; the fault is one code for both.
TEST_F(OpenFiles, MissingFilesAndMissingDirectoriesHaveTheirOwnCodes) {
  // For calls on files, a missing last part is "file not found" and a missing directory before it
  // is "path not found". For calls on directories, the missing directory itself is already "path
  // not found", and so is a file in its place.
  const MissingCase kCases[] = {
      {"open a missing file",
       [](const std::string& d) {
         ScopedFile f;
         return FileOpen(d + "none.dbf", OF_READ, f.out());
       },
       kDosFileNotFound},
      {"open in a missing directory",
       [](const std::string& d) {
         ScopedFile f;
         return FileOpen(d + "no/x.dbf", OF_READ, f.out());
       },
       kDosPathNotFound},
      {"create in a missing directory",
       [](const std::string& d) {
         ScopedFile f;
         return FileCreate(d + "no/x.dbf", f.out());
       },
       kDosPathNotFound},
      {"delete a missing file", [](const std::string& d) { return FileDelete(d + "none"); },
       kDosFileNotFound},
      {"delete in a missing directory",
       [](const std::string& d) { return FileDelete(d + "no/none"); }, kDosPathNotFound},
      {"attributes of a missing file",
       [](const std::string& d) {
         UINT a = 0;
         return FileGetAttributes(d + "none", &a);
       },
       kDosFileNotFound},
      {"set attributes of a missing file",
       [](const std::string& d) { return FileSetAttributes(d + "none", FA_READONLY); },
       kDosFileNotFound},
      {"rename a missing file",
       [](const std::string& d) { return FileRename(d + "none", d + "x"); }, kDosFileNotFound},
      {"rename into a missing directory",
       [](const std::string& d) { return FileRename(d + "here.dbf", d + "no/x"); },
       kDosPathNotFound},
      {"replace from a missing file",
       [](const std::string& d) { return FileReplace(d + "none", d + "here.dbf"); },
       kDosFileNotFound},
      {"change to a missing directory",
       [](const std::string& d) { return SetCurrentDir(d + "no"); }, kDosPathNotFound},
      {"change to a file", [](const std::string& d) { return SetCurrentDir(d + "here.dbf"); },
       kDosPathNotFound},
      {"make a directory in a missing one",
       [](const std::string& d) { return MakeDir(d + "no/sub"); }, kDosPathNotFound},
      {"remove a missing directory", [](const std::string& d) { return RemoveDir(d + "no"); },
       kDosPathNotFound},
      {"free space of a missing directory",
       [](const std::string& d) {
         std::uint64_t bytes = 0;
         return DiskFree(d + "no", &bytes);
       },
       kDosPathNotFound},
  };
  // The renames and the replace need a file that exists, so that the code can be about the one
  // part that is missing.
  WriteFile(At("here.dbf"), "here");
  for (const MissingCase& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(tmp_.dir()), c.code);
    // None of the failed calls may leave anything behind, such as a half-made target or directory.
    EXPECT_EQ(NamesIn(tmp_.path()), "here.dbf");
  }
}

// The fault: a closed handle's number reaching whatever file the slot holds
// next, so a late write lands in the wrong file.
TEST_F(OpenFiles, ClosedHandleIsInvalidEvenAfterOtherOpens) {
  WriteFile(At("a.dbf"), "aaaa");
  WriteFile(At("b.dbf"), "bbbb");
  HFILE stale;
  ASSERT_EQ(FileOpen(At("a.dbf"), OF_READWRITE, &stale), kDosOk);
  ASSERT_EQ(FileClose(stale), kDosOk);
  ScopedFile later;
  // Opened straight after the close, so that a slot used again would now belong to b.dbf. The old
  // handle must still differ from the new one.
  ASSERT_EQ(FileOpen(At("b.dbf"), OF_READWRITE, later.out()), kDosOk);
  EXPECT_NE(later.get(), stale);

  char byte = 0;
  std::uint32_t done = 0;
  std::uint64_t number = 0;
  WORD date = 0;
  WORD time = 0;
  struct StaleCase {
    const char* what;
    std::function<int(HFILE)> call;
  };
  // The other arguments are acceptable ones, so the handle is what gets refused. The date 0x21,
  // for example, is (1 << 5) | 1 with year 0: the first of January 1980.
  const StaleCase kCalls[] = {
      {"read", [&](HFILE h) { return FileRead(h, &byte, 1, &done); }},
      {"write", [&](HFILE h) { return FileWrite(h, "x", 1, &done); }},
      {"seek", [&](HFILE h) { return FileSeek(h, 0, FILE_END, &number); }},
      {"size", [&](HFILE h) { return FileSize(h, &number); }},
      {"truncate", [&](HFILE h) { return FileTruncate(h); }},
      {"flush", [&](HFILE h) { return FileFlush(h); }},
      {"get date", [&](HFILE h) { return FileGetDateTime(h, &date, &time); }},
      {"set date", [&](HFILE h) { return FileSetDateTime(h, 0x21, 0); }},
      {"close again", [&](HFILE h) { return FileClose(h); }},
  };
  for (const StaleCase& c : kCalls) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(stale), kDosInvalidHandle);
    // A null handle gets the same code as a closed one.
    EXPECT_EQ(c.call(HFILE()), kDosInvalidHandle);
  }
  EXPECT_EQ(ReadFile(At("a.dbf")), "aaaa");
  EXPECT_EQ(ReadFile(At("b.dbf")), "bbbb");
}

TEST_F(OpenFiles, ReplaceRenamesOverTheTargetInOneStep) {
  WriteFile(At("cust.dbf"), "old");
  WriteFile(At("cust.$$$"), "new");
  // The inode number identifies the file itself whatever its name, so comparing it before and
  // after tells a rename from a copy.
  struct stat before {};
  ASSERT_EQ(stat(At("cust.$$$").c_str(), &before), 0);
  ScopedFile reader;  // Still open on the old file when it is replaced.
  ASSERT_EQ(FileOpen(At("cust.dbf"), OF_READ, reader.out()), kDosOk);

  ASSERT_EQ(FileReplace(At("cust.$$$"), At("CUST.DBF")), kDosOk);
  // The temporary name is gone, and the target keeps the spelling it had on disk although the call
  // wrote it in capitals.
  EXPECT_EQ(NamesIn(tmp_.path()), "cust.dbf");
  EXPECT_EQ(ReadFile(At("cust.dbf")), "new");
  // A rename, not a copy: the target is now the very file that was written
  // beside it, and the old one lives on for whoever still has it open.
  struct stat after {};
  ASSERT_EQ(stat(At("cust.dbf").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadAll(reader.get()), "old");

  // Without a target it is a plain rename.
  WriteFile(At("b.$$$"), "b");
  ASSERT_EQ(FileReplace(At("b.$$$"), At("b.dbf")), kDosOk);
  EXPECT_EQ(NamesIn(tmp_.path()), "b.dbf cust.dbf");
}

TEST_F(OpenFiles, RenameNeverOverwrites) {
  WriteFile(At("a.dbf"), "a");
  WriteFile(At("b.dbf"), "b");
  // The system's plain rename() would silently replace b.dbf; this call must refuse and leave both
  // files as they were.
  EXPECT_EQ(FileRename(At("a.dbf"), At("b.dbf")), kDosAccessDenied);
  EXPECT_EQ(ReadFile(At("a.dbf")), "a");
  EXPECT_EQ(ReadFile(At("b.dbf")), "b");
  // The source is found in any letter case, while the new name is taken as it is written.
  EXPECT_EQ(FileRename(At("A.DBF"), At("c.dbf")), kDosOk);
  EXPECT_EQ(NamesIn(tmp_.path()), "b.dbf c.dbf");
}

// Dates are local time; the fixture pins the zone so the packed values are
// exact.
class FileDates : public FileApiTest {
 protected:
  // Keeps a copy of the old value before setenv, which may make the pointer from getenv invalid.
  // "UTC0" is a zone with no offset and no summer time, and tzset makes the C library take it up
  // at once.
  FileDates() {
    if (const char* tz = getenv("TZ")) saved_tz_ = tz;
    setenv("TZ", "UTC0", 1);
    tzset();
  }
  ~FileDates() override {
    // An empty saved_tz_ stands for a variable that was not set, so it is removed again and not
    // set to an empty value.
    if (saved_tz_.empty()) {
      unsetenv("TZ");
    } else {
      setenv("TZ", saved_tz_.c_str(), 1);
    }
    tzset();
  }

  std::string saved_tz_;
};

// The date packs (year - 1980) << 9, month << 5 and day; the time packs hour << 11, minute << 5
// and seconds / 2. For 2024-03-15 that is 22528 + 96 + 15 = 22639, and for 13:45:31 it is 26624 +
// 1440 + 15 = 28079.
struct DateCase {
  const char* what;
  time_t mtime;
  WORD date;
  WORD time;
};

// The year has seven bits, so it reaches from 1980 to 1980 + 127 = 2107. Times outside are held at
// the nearest end: 65439 is 2107-12-31 and 49021 is 23:59:58, the last step of a day.
const DateCase kDates[] = {
    {"2024-03-15 13:45:31, seconds halved", 1710510331, 22639, 28079},
    {"leap day 2000-02-29 23:59:58", 951868798, 10333, 49021},
    {"first moment of 1980", 315532800, 0x21, 0},
    {"1970 reads as the start of 1980", 0, 0x21, 0},
    {"2108 reads as the end of 2107", 4354819200, 65439, 49021},
};

TEST_F(FileDates, ModificationTimeReadsAsPackedDosDateAndTime) {
  WriteFile(At("t.dbf"), "t");
  ScopedFile file;
  ASSERT_EQ(FileOpen(At("t.dbf"), OF_READ, file.out()), kDosOk);
  for (const DateCase& c : kDates) {
    SCOPED_TRACE(c.what);
    const timespec times[2] = {{c.mtime, 0}, {c.mtime, 0}};
    // The time is changed by path while the handle stays open, so FileGetDateTime has to ask for
    // it anew and may not keep what it saw at the open.
    ASSERT_EQ(utimensat(AT_FDCWD, At("t.dbf").c_str(), times, 0), 0);
    WORD date = 0;
    WORD time = 0;
    ASSERT_EQ(FileGetDateTime(file.get(), &date, &time), kDosOk);
    EXPECT_EQ(date, c.date);
    EXPECT_EQ(time, c.time);
  }
}

TEST_F(FileDates, SetDateTimeWritesTheModificationTime) {
  WriteFile(At("t.dbf"), "t");
  ScopedFile file;
  ASSERT_EQ(FileOpen(At("t.dbf"), OF_READ, file.out()), kDosOk);
  // A handle opened just for reading is enough to set the date.
  ASSERT_EQ(FileSetDateTime(file.get(), 22639, 28079), kDosOk);
  struct stat info {};
  ASSERT_EQ(stat(At("t.dbf").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, 1710510330);  // 13:45:30: two-second steps.

  struct Impossible {
    const char* what;
    WORD date;
    WORD time;
  };
  // The bit fields can hold more than the calendar allows, and such values must be refused, not
  // carried over into the next month or hour. Year 44 is 2024, and 43 is 2023, which has no leap
  // day. In the last row the seconds field of 30 means 60 seconds.
  const Impossible kImpossible[] = {
      {"month 0", (44 << 9) | (0 << 5) | 1, 0},
      {"month 13", (44 << 9) | (13 << 5) | 1, 0},
      {"day 0", (44 << 9) | (3 << 5) | 0, 0},
      {"February 30", (44 << 9) | (2 << 5) | 30, 0},
      {"February 29 of 2023", (43 << 9) | (2 << 5) | 29, 0},
      {"hour 24", 22639, 24 << 11},
      {"minute 60", 22639, 60 << 5},
      {"second 60", 22639, 30},
  };
  for (const Impossible& c : kImpossible) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FileSetDateTime(file.get(), c.date, c.time), kDosInvalidFunction);
    ASSERT_EQ(stat(At("t.dbf").c_str(), &info), 0);
    // Still the time set above: a refused value changes nothing.
    EXPECT_EQ(info.st_mtim.tv_sec, 1710510330);
  }
}

using Directories = FileApiTest;

TEST_F(Directories, CurrentDirectoryIsFoundRegardlessOfCaseAndEndsInSlash) {
  MakeLayout(tmp_.path(), {"Work/"});
  ASSERT_EQ(SetCurrentDir(At("WORK")), kDosOk);
  std::string current;
  ASSERT_EQ(GetCurrentDir(&current), kDosOk);
  // The directory is reported as it is spelled on disk, not as the caller typed it.
  EXPECT_EQ(current, At("Work/"));
  // Relative paths now start there.
  ScopedFile file;
  ASSERT_EQ(FileCreate("rel.dbf", file.out()), kDosOk);
  EXPECT_EQ(NamesIn(tmp_.path() / "Work"), "rel.dbf");
}

TEST_F(Directories, RemoveRefusesNonEmptyAndCurrentDirectories) {
  MakeLayout(tmp_.path(), {"full/x", "empty/", "here/"});
  EXPECT_EQ(RemoveDir(At("FULL")), kDosAccessDenied);
  EXPECT_EQ(RemoveDir(At("full/x")), kDosPathNotFound);  // A file.
  ASSERT_EQ(SetCurrentDir(At("here")), kDosOk);
  // This directory is empty, so being the current one is the sole reason to refuse it. Linux
  // itself would remove it, which means the layer has to check.
  EXPECT_EQ(RemoveDir(At("here")), kDosCurrentDirectory);
  EXPECT_EQ(RemoveDir(At("Empty")), kDosOk);
  EXPECT_EQ(MakeDir(At("made")), kDosOk);
  EXPECT_EQ(MakeDir(At("made")), kDosAccessDenied);
  // "empty" is the one name that has gone; the refused calls left the others in place.
  EXPECT_EQ(NamesIn(tmp_.path()), "full here made");
  UINT attributes = 0;
  ASSERT_EQ(FileGetAttributes(At("made"), &attributes), kDosOk);
  EXPECT_EQ(attributes, FA_DIRECTORY);
  EXPECT_EQ(FileDelete(At("made")), kDosAccessDenied);  // Not with the file call.
}

TEST_F(Directories, DiskFreeReportsTheFileSystemOfThePath) {
  std::uint64_t bytes = 0;
  ASSERT_EQ(DiskFree(tmp_.dir(), &bytes), kDosOk);
  const std::filesystem::space_info space = std::filesystem::space(tmp_.path());
  // Other processes write too: the two figures agree to within a megabyte.
  const std::uint64_t expected = space.available;
  // Both figures are unsigned, so the smaller is taken from the larger; the other way round, the
  // difference would wrap to a huge number.
  EXPECT_LT(bytes > expected ? bytes - expected : expected - bytes, 1u << 20);
  EXPECT_GT(bytes, 0u);
}

TEST_F(Directories, ModuleFileNameIsTheProgramAndMustFit) {
  // On Linux this link leads to the running program, which gives the expected name without going
  // through the call under test.
  const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
  // One byte more than the name, for the terminating zero. The returned count leaves that zero
  // out, but the comparison of the whole buffer includes it.
  std::string buffer(program.size() + 1, '#');
  const int size = static_cast<int>(buffer.size());
  EXPECT_EQ(GetModuleFileName(HINSTANCE(), buffer.data(), size), static_cast<int>(program.size()));
  EXPECT_EQ(buffer, program + std::string(1, '\0'));
  // An instance other than null gets the same answer, the running program's name.
  EXPECT_EQ(GetModuleFileName(HINSTANCE(std::uint16_t{1}), buffer.data(), size),
            static_cast<int>(program.size()));
  std::string small(program.size(), '#');  // No room for the terminating zero.
  // One byte too few gives 0 and not a shortened name, so a caller cannot mistake a cut path for a
  // real one.
  EXPECT_EQ(GetModuleFileName(HINSTANCE(), small.data(), static_cast<int>(small.size())), 0);
}

}  // namespace
}  // namespace quil::test
