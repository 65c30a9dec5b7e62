// The request files: how a request travels from the request client
// (summona) to the support desk (srvca11), which run in one folder. Both
// programs link this small module (quil_requests) and include this header;
// it reaches files only through the platform's file API (and the system's
// advisory lock for the senders' lock file), so it asks nothing of the
// engine and nothing of the platform beyond its public header.
//
// A request is three files, each holding one text and nothing else (no
// header, no length, no terminator, no final line break; an empty text is an
// empty file):
//
//   "summona.001"  the problem description (at most 248 characters)
//   "summona.002"  the category (at most 29 characters)
//   "summona.003"  the name of the person asking (at most 29 characters)
//
// The client writes in text mode: every line feed of a text is written as
// carriage return and line feed, so a line break of the problem (CR LF in the
// edit control) is stored as the three bytes 13, 13, 10. The desk turns
// CR CR LF back into CR LF when it reads the files, before it cuts a text.
//
// The presence of "summona.001" means a request is waiting. The protocol
// keeps a request whole between two processes:
//
// 1. A sender writes each file under a temporary name of its own in the
//    folder, then renames "summona.002" and "summona.003" into place and
//    "summona.001" last (a rename over the name, so no reader ever sees a
//    file partly written). A failure on the way removes its temporaries and
//    whatever it had put in place, and the request is not sent.
// 2. A sender sends only when "summona.001" is absent. Senders in one folder
//    take turns on an exclusive lock (flock) on the lock file
//    "summona-requests.lock", held from the presence test to the last rename,
//    so two senders never mix their files. The lock file stays in the
//    folder; the system drops a lock when its holder ends, however it ends.
// 3. The desk removes a request only when "summona.001" was there when its
//    poll began, and removes "summona.002" and "summona.003" before
//    "summona.001": while "summona.001" is there no sender writes, so the desk
//    never removes a file of a request that is being sent.
//
// Tests: tests/requests/request_files_test.cc (bytes, faults, the reader)
// and request_stress_test.cc (senders and a reader in separate processes).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace requests {

inline constexpr char kProblemFile[] = "summona.001";
inline constexpr char kCategoryFile[] = "summona.002";
inline constexpr char kFromFile[] = "summona.003";
inline constexpr char kLockFile[] = "summona-requests.lock";

// The longest texts the client sends.
inline constexpr std::size_t kMaxProblem = 248;
inline constexpr std::size_t kMaxCategory = 29;
inline constexpr std::size_t kMaxFrom = 29;

// How many times in a row a sender looks for "summona.001" before it gives
// up as busy.
inline constexpr int kBusyTests = 1400;

// One request's three texts. As the client holds them, line breaks are
// CR LF; as the desk reads them, too (after the CR CR LF of the files).
struct Request {
  std::string problem;
  std::string category;
  std::string from;
};

enum class SendResult {
  kSent,
  kBusy,     // "summona.001" was there at every test: nothing written.
  kNotSent,  // A file could not be made, written or put in place: nothing left behind.
};

struct SendOutcome {
  SendResult result = SendResult::kNotSent;
  int code = 0;  // For kNotSent: the file API's DOS code of the failure.
};

// Sends `request` into `directory` ("" for the current directory): the
// lock, up to kBusyTests tests for "summona.001", then the three files as
// above. The texts are written as given (the caller cuts them to the
// lengths above); only line feeds gain their carriage return.
SendOutcome SendRequest(const Request& request, std::string_view directory = "");

// A text as the client's text-mode write stores it: each LF becomes CR LF.
std::string TextModeBytes(std::string_view text);
// A file's bytes as the desk reads them: each CR CR LF becomes CR LF.
std::string TextFromRequestBytes(std::string_view bytes);

// What the desk read of a request.
struct RequestRead {
  Request request;
  // How many files were read, in the order problem, category, from: the
  // reading stops at the first file that cannot be opened or read, and the
  // texts after it are empty (nothing of an earlier request is kept).
  int files_read = 0;
  int code = 0;  // The DOS code of the file that ended the reading early.
  bool complete() const { return files_read == 3; }
};

// One poll of the desk: whether a request was waiting when the poll began,
// its texts, and its removal once the desk is done with it.
class RequestPoll {
 public:
  // Looks for "summona.001" in `directory` ("" for the current one) now.
  explicit RequestPoll(std::string directory = "");

  bool waiting() const { return waiting_; }
  // The three files, read in order; a file larger than any sender writes
  // (kMaxFileBytes) is not read.
  RequestRead Read() const;
  // Removes the request: "summona.002", "summona.003", then "summona.001",
  // and only when one was waiting at the start of this poll (otherwise it
  // removes nothing, for the files may be a request being sent). A missing
  // file is not an error; each deletion is tried whatever the one before
  // it gave (a sender replaces a file left behind).
  void Remove() const;

  static constexpr std::size_t kMaxFileBytes = 64 * 1024;

 private:
  std::string directory_;
  bool waiting_ = false;
};

}  // namespace requests
