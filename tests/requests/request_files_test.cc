// The request files as the client writes them and the desk reads them: the
// bytes of each file, the busy answer, a send that fails at any file call
// (it must not be sent and must leave nothing behind), and the desk's poll:
// CR CR LF back to CR LF, a reading that stops at a missing file, and a
// removal that happens only for a request that was waiting when the poll
// began, "summona.001" last.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/file.h"
#include "requests/requests.h"
#include "tests/support/fault_files.h"
#include "tests/support/file_snapshot.h"
#include "tests/support/temp_dir.h"

namespace requests {
namespace {

using quil::test::FileSnapshot;
using quil::test::ReadFile;
using quil::test::ScopedFileFault;
using quil::test::TempDir;
using quil::test::WriteFile;
using Files = std::map<std::string, std::string>;

class RequestFilesTest : public testing::Test {
 protected:
  // Every file of the folder but the senders' lock file, with its bytes.
  Files Folder() const {
    Files files = FileSnapshot::Of(dir_.path()).files;
    files.erase(kLockFile);
    return files;
  }
  void Put(const std::string& name, const std::string& bytes) { WriteFile(dir_.file(name), bytes); }

  TempDir dir_;
};

TEST_F(RequestFilesTest, ASendWritesEachTextAloneWithItsLineBreaksAsCrCrLf) {
  struct Case {
    const char* what;
    Request request;
    Files files;
  };
  const std::vector<Case> cases = {
      {"one line each",
       {"Printer jams", "Printer", "Ann Lee"},
       {{"summona.001", "Printer jams"}, {"summona.002", "Printer"}, {"summona.003", "Ann Lee"}}},
      {"the edit control's CR LF breaks, none at the end",
       {"First line\r\nsecond\r\n\r\nfourth", "Modem", "Bo"},
       {{"summona.001", "First line\r\r\nsecond\r\r\n\r\r\nfourth"},
        {"summona.002", "Modem"},
        {"summona.003", "Bo"}}},
      {"a bare line feed gains its carriage return",
       {"a\nb", "c\nd", "e"},
       {{"summona.001", "a\r\nb"}, {"summona.002", "c\r\nd"}, {"summona.003", "e"}}},
      {"empty fields are empty files",
       {"", "", ""},
       {{"summona.001", ""}, {"summona.002", ""}, {"summona.003", ""}}},
      {"bytes above 127 as they are",
       {"Caf\xe9 \xbd", "", "J\xfcrgen"},
       {{"summona.001", "Caf\xe9 \xbd"}, {"summona.002", ""}, {"summona.003", "J\xfcrgen"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SendOutcome sent = SendRequest(c.request, dir_.dir());
    EXPECT_EQ(sent.result, SendResult::kSent);
    EXPECT_EQ(Folder(), c.files);  // And no temporary left behind.
    RequestPoll(dir_.dir()).Remove();
  }
}

// The desk has not yet taken the last request: every one of the tests
// finds "summona.001", and nothing is written, not even the other two.
TEST_F(RequestFilesTest, ASendWhileARequestWaitsIsBusyAndWritesNothing) {
  Put("summona.001", "waiting");
  const SendOutcome sent = SendRequest({"new problem", "Modem", "Bo"}, dir_.dir());
  EXPECT_EQ(sent.result, SendResult::kBusy);
  EXPECT_EQ(Folder(), (Files{{"summona.001", "waiting"}}));
}

// Each file call of a send in turn fails: the send says it was not sent,
// with the failure's code, and takes back what it had made -- temporaries
// and the files it had already renamed into place.
TEST_F(RequestFilesTest, ASendThatFailsAtAnyFileCallIsNotSentAndLeavesNoFile) {
  struct Case {
    const char* what;
    FileOp op;
    int calls;  // Calls of that kind in one send.
    int code;
  };
  const Case cases[] = {
      {"create", FileOp::kCreate, 3, kDosAccessDenied},
      {"write (the disk is full)", FileOp::kWrite, 3, kDosDiskWriteError},
      {"rename into place", FileOp::kRename, 3, kDosAccessDenied},
  };
  for (const Case& c : cases) {
    for (int nth = 1; nth <= c.calls; ++nth) {
      SCOPED_TRACE(std::string(c.what) + " #" + std::to_string(nth));
      SendOutcome sent;
      {
        ScopedFileFault fault(c.op, nth, c.code);
        sent = SendRequest({"two\r\nlines", "Modem", "Bo"}, dir_.dir());
        EXPECT_TRUE(fault.fired());
      }
      EXPECT_EQ(sent.result, SendResult::kNotSent);
      EXPECT_EQ(sent.code, c.code);
      EXPECT_EQ(Folder(), Files{});
    }
  }
  // The folder is fit for the next send.
  EXPECT_EQ(SendRequest({"again", "Modem", "Bo"}, dir_.dir()).result, SendResult::kSent);
  EXPECT_EQ(ReadFile(dir_.file("summona.001")), "again");
}

// A sender that died after putting "summona.002" in place left it behind;
// the next send replaces it.
TEST_F(RequestFilesTest, ASendReplacesFilesAnUnfinishedSendLeftBehind) {
  Put("summona.002", "stale category");
  Put("summona.003", "stale name");
  EXPECT_FALSE(RequestPoll(dir_.dir()).waiting());
  ASSERT_EQ(SendRequest({"p", "c", "f"}, dir_.dir()).result, SendResult::kSent);
  EXPECT_EQ(Folder(), (Files{{"summona.001", "p"}, {"summona.002", "c"}, {"summona.003", "f"}}));
}

TEST_F(RequestFilesTest, TheDeskReadsCrCrLfAsCrLfBeforeAnyCut) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"one break", "a\r\r\nb", "a\r\nb"},
      {"breaks in a row and at the end", "\r\r\n\r\r\nx\r\r\n", "\r\n\r\nx\r\n"},
      {"a plain CR LF stays", "a\r\nb", "a\r\nb"},
      {"three CRs keep the first", "a\r\r\r\nb", "a\r\r\nb"},
      {"lone CR and LF stay", "a\rb\nc", "a\rb\nc"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TextFromRequestBytes(c.bytes), c.text);
  }
  // A 248-character problem whose breaks take three bytes each reads back
  // at its length as typed.
  std::string typed;
  for (int line = 0; typed.size() + 12 <= kMaxProblem; ++line)
    typed += "line " + std::to_string(line % 10) + "....\r\n";
  const std::size_t breaks = typed.size() / 12;
  typed.resize(kMaxProblem, 'x');
  ASSERT_EQ(SendRequest({typed, "Modem", "Bo"}, dir_.dir()).result, SendResult::kSent);
  EXPECT_EQ(ReadFile(dir_.file("summona.001")).size(), kMaxProblem + breaks);
  const RequestRead read = RequestPoll(dir_.dir()).Read();
  ASSERT_TRUE(read.complete());
  EXPECT_EQ(read.request.problem, typed);
  EXPECT_EQ(read.request.category, "Modem");
  EXPECT_EQ(read.request.from, "Bo");
}

// The reading stops at the first file that cannot be read; what follows is
// empty, never a text kept from before.
TEST_F(RequestFilesTest, TheReadingStopsAtAFileThatCannotBeRead) {
  struct Case {
    const char* what;
    Files files;
    int files_read;
    Request request;
  };
  const std::string too_long(RequestPoll::kMaxFileBytes + 1, 'x');
  const std::vector<Case> cases = {
      {"all three",
       {{"summona.001", "p"}, {"summona.002", "c"}, {"summona.003", "f"}},
       3,
       {"p", "c", "f"}},
      {"the category missing", {{"summona.001", "p"}, {"summona.003", "f"}}, 1, {"p", "", ""}},
      {"the name missing", {{"summona.001", "p"}, {"summona.002", "c"}}, 2, {"p", "c", ""}},
      {"a category longer than any sender writes",
       {{"summona.001", "p"}, {"summona.002", too_long}, {"summona.003", "f"}},
       1,
       {"p", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directories(dir_.path());
    for (const auto& [name, bytes] : c.files)
      Put(name, bytes);
    const RequestPoll poll(dir_.dir());
    ASSERT_TRUE(poll.waiting());
    const RequestRead read = poll.Read();
    EXPECT_EQ(read.files_read, c.files_read);
    EXPECT_EQ(read.complete(), c.files_read == 3);
    EXPECT_EQ(read.code != kDosOk, c.files_read != 3);
    EXPECT_EQ(read.request.problem, c.request.problem);
    EXPECT_EQ(read.request.category, c.request.category);
    EXPECT_EQ(read.request.from, c.request.from);
  }
}

// A poll that began before a send finished must not remove the files the
// sender put in place meanwhile.
TEST_F(RequestFilesTest, APollRemovesOnlyARequestThatWaitedWhenItBegan) {
  const RequestPoll early(dir_.dir());
  EXPECT_FALSE(early.waiting());
  ASSERT_EQ(SendRequest({"p", "c", "f"}, dir_.dir()).result, SendResult::kSent);
  early.Remove();
  EXPECT_EQ(Folder().size(), 3u);

  const RequestPoll poll(dir_.dir());
  EXPECT_TRUE(poll.waiting());
  poll.Remove();
  EXPECT_EQ(Folder(), Files{});
  poll.Remove();  // Files already gone are no error.
  EXPECT_EQ(Folder(), Files{});
}

// "summona.001" goes last, so a sender never sees the folder free while the
// desk still deletes; every deletion is tried whatever the one before gave.
TEST_F(RequestFilesTest, ThePollRemovesTheCategoryAndNameBeforeTheProblem) {
  const char* const kept_when_failing[] = {"summona.002", "summona.003", "summona.001"};
  for (int nth = 1; nth <= 3; ++nth) {
    SCOPED_TRACE("deletion #" + std::to_string(nth) + " fails");
    ASSERT_EQ(SendRequest({"p", "c", "f"}, dir_.dir()).result, SendResult::kSent);
    const RequestPoll poll(dir_.dir());
    {
      ScopedFileFault fault(FileOp::kDelete, nth, kDosAccessDenied);
      poll.Remove();
    }
    const Files left = Folder();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.begin()->first, kept_when_failing[nth - 1]);
    std::filesystem::remove(dir_.file(kept_when_failing[nth - 1]));
  }
}

TEST_F(RequestFilesTest, ARequestTravelsWholeFromSenderToDesk) {
  const Request sent{"It does not print.\r\nNot even a test page.", "Printer", "Ann Lee"};
  ASSERT_EQ(SendRequest(sent, dir_.dir()).result, SendResult::kSent);
  const RequestPoll poll(dir_.dir());
  ASSERT_TRUE(poll.waiting());
  const RequestRead read = poll.Read();
  ASSERT_TRUE(read.complete());
  EXPECT_EQ(read.request.problem, sent.problem);
  EXPECT_EQ(read.request.category, sent.category);
  EXPECT_EQ(read.request.from, sent.from);
  EXPECT_EQ(SendRequest(sent, dir_.dir()).result, SendResult::kBusy);
  poll.Remove();
  EXPECT_EQ(SendRequest(sent, dir_.dir()).result, SendResult::kSent);
}

TEST_F(RequestFilesTest, ASendIntoAFolderThatIsNotThereIsNotSent) {
  const SendOutcome sent = SendRequest({"p", "c", "f"}, dir_.file("missing") + "/");
  EXPECT_EQ(sent.result, SendResult::kNotSent);
  EXPECT_EQ(sent.code, kDosPathNotFound);
}

}  // namespace
}  // namespace requests
