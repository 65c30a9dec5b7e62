// The request files of requests.h: the sender's lock, temporaries and
// renames, and the desk's reading and removal.
//
// Invariants (each checked by tests/requests/request_files_test.cc):
// 1. "summona.001" appears only by a rename of a complete file, after
//    "summona.002" and "summona.003" of the same request are in place.
// 2. A send that fails leaves the folder as it found it (but for the lock
//    file): every temporary, and every file it had renamed into place, is
//    removed before it reports kNotSent.
// 3. No sender writes while "summona.001" is there, and senders take turns
//    on the lock, so the files in place belong to one request.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include <sys/file.h>

#include "platform/platform.h"
#include "requests/requests.h"

namespace requests {
namespace {

// How long a sender waits for another one that holds the lock (only ever
// for the few file calls of one send) before it reports busy.
constexpr int kLockTries = 2000;
constexpr std::chrono::milliseconds kLockPause{1};

std::string PathIn(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path += name;
  return path;
}

bool Exists(const std::string& path) {
  UINT attributes = 0;
  return FileGetAttributes(path, &attributes) == kDosOk;
}

// The exclusive lock on the folder's lock file, held while alive. The file
// is opened by the system's own call: the file API takes no locks, and the
// lock file holds no data (so reading is enough to lock it).
class SendLock {
 public:
  // kDosOk with the lock held; kDosSharingViolation when another sender kept
  // it for all the tries; another code when the lock file cannot be opened.
  int Acquire(std::string_view directory) {
    std::string system_path;
    if (const int code = ResolvePath(PathIn(directory, kLockFile), &system_path); code != kDosOk) {
      return code;
    }
    descriptor_ = ::open(system_path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor_ < 0) return errno == ENOENT ? kDosPathNotFound : kDosAccessDenied;
    for (int attempt = 0; attempt < kLockTries; ++attempt) {
      if (::flock(descriptor_, LOCK_EX | LOCK_NB) == 0) return kDosOk;
      if (errno != EWOULDBLOCK && errno != EINTR) return kDosAccessDenied;
      std::this_thread::sleep_for(kLockPause);
    }
    return kDosSharingViolation;
  }

  ~SendLock() {
    if (descriptor_ < 0) return;
    ::flock(descriptor_, LOCK_UN);
    ::close(descriptor_);
  }

 private:
  int descriptor_ = -1;
};

bool RequestWaitsAfterEveryTest(std::string_view directory) {
  const std::string problem = PathIn(directory, kProblemFile);
  for (int test = 0; test < kBusyTests; ++test) {
    if (!Exists(problem)) return false;
  }
  return true;
}

// A name in the folder that no file has: the final name, the process and a
// counter, so two senders (or two sends of one) never share a temporary.
// Made with FileCreateNew, so a name taken meanwhile is passed over.
int CreateTemporary(std::string_view directory, std::string_view final_name, std::string* path,
                    HFILE* file) {
  static unsigned counter = 0;
  for (;;) {
    *path = PathIn(directory, std::string(final_name) + "~" + std::to_string(::getpid()) + "." +
                                  std::to_string(++counter));
    const int code = FileCreateNew(*path, file);
    if (code != kDosFileExists) return code;
  }
}

// One file of the request, written under its temporary name.
struct Part {
  Part(const char* final_name, std::string text_bytes)
      : name(final_name), bytes(std::move(text_bytes)) {}
  const char* name;
  std::string bytes;
  std::string temporary;  // Set once made.
  bool placed = false;    // Renamed into place.
};

int WriteTemporary(std::string_view directory, Part& part) {
  HFILE file;
  std::string path;
  if (const int code = CreateTemporary(directory, part.name, &path, &file); code != kDosOk) {
    return code;
  }
  part.temporary = path;
  int code = kDosOk;
  if (!part.bytes.empty()) {
    std::uint32_t done = 0;
    code = FileWrite(file, part.bytes.data(), static_cast<std::uint32_t>(part.bytes.size()), &done);
  }
  const int closed = FileClose(file);
  return code != kDosOk ? code : closed;
}

// Takes back what a failed send made: temporaries and files put in place.
void Undo(std::string_view directory, Part (&parts)[3]) {
  for (Part& part : parts) {
    if (part.placed) {
      FileDelete(PathIn(directory, part.name));
    } else if (!part.temporary.empty()) {
      FileDelete(part.temporary);
    }
  }
}

int WriteAndPlace(std::string_view directory, Part (&parts)[3]) {
  for (Part& part : parts) {
    if (const int code = WriteTemporary(directory, part); code != kDosOk) return code;
  }
  // "summona.001" last: its arrival says the other two are there.
  for (Part* part : {&parts[1], &parts[2], &parts[0]}) {
    if (const int code = FileReplace(part->temporary, PathIn(directory, part->name));
        code != kDosOk) {
      return code;
    }
    part->placed = true;
  }
  return kDosOk;
}

// The whole file at `path`, at most `limit` bytes of it.
int ReadWhole(const std::string& path, std::size_t limit, std::string* bytes) {
  HFILE file;
  if (const int code = FileOpen(path, OF_READ, &file); code != kDosOk) return code;
  std::uint64_t size = 0;
  int code = FileSize(file, &size);
  if (code == kDosOk && size > limit) code = kDosNotEnoughMemory;
  if (code == kDosOk) {
    bytes->resize(size);
    std::uint32_t done = 0;
    code = FileRead(file, bytes->data(), static_cast<std::uint32_t>(size), &done);
    bytes->resize(done);
  }
  FileClose(file);
  return code;
}

}  // namespace

std::string TextModeBytes(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 8);
  for (const char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes;
}

std::string TextFromRequestBytes(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes.compare(i, 3, "\r\r\n") == 0) continue;  // Its second CR and LF follow.
    text += bytes[i];
  }
  return text;
}

SendOutcome SendRequest(const Request& request, std::string_view directory) {
  SendLock lock;
  if (const int code = lock.Acquire(directory); code != kDosOk) {
    if (code == kDosSharingViolation) return {SendResult::kBusy, code};
    return {SendResult::kNotSent, code};
  }
  if (RequestWaitsAfterEveryTest(directory)) return {SendResult::kBusy, 0};
  Part parts[3] = {{kProblemFile, TextModeBytes(request.problem)},
                   {kCategoryFile, TextModeBytes(request.category)},
                   {kFromFile, TextModeBytes(request.from)}};
  if (const int code = WriteAndPlace(directory, parts); code != kDosOk) {
    Undo(directory, parts);
    return {SendResult::kNotSent, code};
  }
  return {SendResult::kSent, 0};
}

RequestPoll::RequestPoll(std::string directory)
    : directory_(std::move(directory)), waiting_(Exists(PathIn(directory_, kProblemFile))) {}

RequestRead RequestPoll::Read() const {
  RequestRead read;
  std::string* const texts[] = {&read.request.problem, &read.request.category, &read.request.from};
  const char* const names[] = {kProblemFile, kCategoryFile, kFromFile};
  for (int i = 0; i < 3; ++i) {
    std::string bytes;
    if (const int code = ReadWhole(PathIn(directory_, names[i]), kMaxFileBytes, &bytes);
        code != kDosOk) {
      read.code = code;
      return read;
    }
    *texts[i] = TextFromRequestBytes(bytes);
    read.files_read = i + 1;
  }
  return read;
}

void RequestPoll::Remove() const {
  if (!waiting_) return;
  for (const char* name : {kCategoryFile, kFromFile, kProblemFile}) {
    FileDelete(PathIn(directory_, name));
  }
}

}  // namespace requests
