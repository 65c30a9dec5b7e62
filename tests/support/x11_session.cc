#include "tests/support/x11_session.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <utility>

#include <sys/prctl.h>
#include <sys/wait.h>

extern char** environ;

namespace quil::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr milliseconds kPoll(50);

// The full path of `name` in PATH (a name with a slash as it is), or "".
std::string FindInPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path == nullptr ? "" : path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = dir + "/" + name;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

bool FoundInPath(const std::string& name) {
  return !FindInPath(name).empty();
}

// The test's own environment with `changes` made: "NAME=value" sets NAME,
// "NAME" alone removes it.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  for (char** at = environ; *at != nullptr; ++at)
    env.emplace_back(*at);
  for (const std::string& change : changes) {
    const std::string name = change.substr(0, change.find('='));
    std::erase_if(
        env, [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
    if (change.find('=') != std::string::npos) env.push_back(change);
  }
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings)
    pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts argv[0] (found in PATH, or a path) with `env`: standard input from /dev/null,
// standard output into `out_fd`, standard error there too or, with
// `quiet_errors`, to /dev/null, and `pass_fd` (when not -1) as descriptor
// 3. The child is sent SIGTERM should the test process die first, so a
// crashed test leaves no server behind. The process id, or -1 when it could
// not start.
int Spawn(std::vector<std::string> argv, std::vector<std::string> env, int out_fd, int pass_fd = -1,
          bool quiet_errors = false) {
  const std::string program = FindInPath(argv[0]);
  if (program.empty()) return -1;
  const std::vector<char*> args = Pointers(argv);
  const std::vector<char*> vars = Pointers(env);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // The child: only calls that are safe between fork and exec.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(127);
  const int null_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int null_out = open("/dev/null", O_WRONLY | O_CLOEXEC);
  dup2(null_in, 0);
  dup2(out_fd, 1);
  dup2(quiet_errors ? null_out : out_fd, 2);
  // dup2 onto itself would keep the close-on-exec flag.
  if (pass_fd == 3) fcntl(3, F_SETFD, 0);
  if (pass_fd >= 0 && pass_fd != 3) dup2(pass_fd, 3);
  execve(program.c_str(), args.data(), vars.data());
  _exit(127);
}

// Reads what `fd` gives until it closes or `deadline` passes.
std::string ReadUntil(int fd, Clock::time_point deadline, bool stop_at_newline = false) {
  std::string text;
  for (;;) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (stop_at_newline && text.find('\n') != std::string::npos) break;
  }
  return text;
}

std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

template <typename Done>
bool WaitUntil(milliseconds timeout, Done done) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPoll);
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// ------------------------------------------------------------- XProgram ----

XProgram::XProgram(int pid, std::string output_path)
    : pid_(pid), output_path_(std::move(output_path)) {}

XProgram::~XProgram() {
  Stop();
}

bool XProgram::Running() {
  if (reaped_ || pid_ <= 0) return false;
  int raw = 0;
  if (waitpid(pid_, &raw, WNOHANG) == pid_) {
    reaped_ = true;
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  return !reaped_;
}

int XProgram::WaitForExit(milliseconds timeout) {
  WaitUntil(timeout, [this] { return !Running(); });
  return reaped_ ? status_ : -1;
}

void XProgram::Stop() {
  if (!Running()) return;
  kill(pid_, SIGTERM);
  if (WaitForExit(milliseconds(3000)) == -1 && !reaped_) {
    kill(pid_, SIGKILL);
    int raw = 0;
    waitpid(pid_, &raw, 0);
    reaped_ = true;
  }
}

std::string XProgram::Output() const {
  return ReadFile(output_path_);
}

std::string XProgram::WaitForLine(const std::string& prefix, milliseconds timeout) {
  std::string found;
  WaitUntil(timeout, [&] {
    std::stringstream lines(Output());
    std::string line;
    for (std::size_t n = 0; std::getline(lines, line); ++n) {
      // Only whole lines: the last may still be being written.
      if (n < lines_taken_ || lines.eof() || line.rfind(prefix, 0) != 0) continue;
      found = line;
      lines_taken_ = n + 1;
      return true;
    }
    return false;
  });
  return found;
}

// ------------------------------------------------------------- XSession ----

XSession::XSession(Options options, std::string scratch)
    : options_(options), scratch_(std::move(scratch)) {}

XSession::~XSession() {
  programs_.clear();
  window_manager_.reset();
  server_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(scratch_, ignored);
}

XStart XSession::Start(const Options& options) {
  XStart start;
  char pattern[] = "/tmp/quil-x11-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    start.why = std::string("cannot make a scratch directory: ") + std::strerror(errno);
    return start;
  }
  auto session = std::make_unique<XSession>(options, pattern);
  if (!FoundInPath("Xvfb")) {
    start.server_unavailable = true;
    start.why = "Xvfb is not installed (tools/dev/setup.sh installs it)";
    return start;
  }
  for (const char* tool : {"xdotool", "xprop", "import"}) {
    if (!FoundInPath(tool)) {
      start.why = std::string(tool) + " is not installed (tools/dev/setup.sh installs it)";
      return start;
    }
  }
  if (!session->StartServer(&start.why)) {
    start.server_unavailable = true;
    return start;
  }
  if (options.window_manager && !session->StartWindowManager(&start.why)) return start;
  start.session = std::move(session);
  return start;
}

// One try at a server on display `number`: it says the number on
// descriptor 3 (-displayfd) once it takes connections, or fails at once
// when another server has that display.
bool XSession::TryServer(int number, std::string* why) {
  int number_pipe[2];
  if (pipe2(number_pipe, O_CLOEXEC) != 0) {
    *why = "no pipe for the display number";
    return false;
  }
  const std::string log = scratch_ + "/xvfb.log";
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const std::string screen =
      std::to_string(options_.width) + "x" + std::to_string(options_.height) + "x24";
  const std::string display = ":" + std::to_string(number);
  // -noreset: the server would otherwise start over (refusing connections
  // for a moment) each time its last client goes, and the tools used here
  // come and go all the time.
  const int pid = Spawn(
      {"Xvfb", display, "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
      EnvironmentWith({}), out, number_pipe[1]);
  close(out);
  close(number_pipe[1]);
  if (pid > 0) server_ = std::make_unique<XProgram>(pid, log);
  const std::string said = FirstLine(
      ReadUntil(number_pipe[0], Clock::now() + milliseconds(15000), /*stop_at_newline=*/true));
  close(number_pipe[0]);
  display_ = display;
  if (pid > 0 && said == std::to_string(number) && server_->Running() &&
      Tool({"xprop", "-root", "-len", "0", "_NET_SUPPORTING_WM_CHECK"}).status == 0) {
    return true;
  }
  *why = "Xvfb did not start on " + display + ": " + ReadFile(log);
  server_.reset();
  display_.clear();
  return false;
}

// A display number drawn at random from a wide range, not the lowest free
// one: sessions of tests running side by side then never take a number
// another has just given up, whose old server may still be clearing its
// socket away.
bool XSession::StartServer(std::string* why) {
  std::random_device seed;
  std::uniform_int_distribution<int> numbers(100, 30000);
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 8; ++attempt) {
    if (TryServer(numbers(random), why)) return true;
  }
  return false;
}

// Started and waited for until it announces itself on the root window, so
// the first program's windows are already managed.
bool XSession::StartWindowManager(std::string* why) {
  if (!FoundInPath("openbox")) {
    *why = "openbox is not installed (tools/dev/setup.sh installs it)";
    return false;
  }
  const std::string log = scratch_ + "/openbox.log";
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int pid = Spawn({"openbox"}, EnvironmentWith({"DISPLAY=" + display_}), out);
  close(out);
  if (pid <= 0) {
    *why = "openbox did not start";
    return false;
  }
  window_manager_ = std::make_unique<XProgram>(pid, log);
  const bool managing = WaitUntil(milliseconds(15000), [this] {
    return Tool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).out.find("window id") !=
           std::string::npos;
  });
  if (!managing) *why = "openbox did not take the screen: " + ReadFile(log);
  return managing;
}

XProgram& XSession::Launch(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& env) {
  const char* lsan = std::getenv("LSAN_OPTIONS");
  // The last suppressions file named wins; this one holds the preset's too.
  const std::string suppressions = std::string(lsan != nullptr && *lsan != '\0' ? lsan : "") +
                                   (lsan != nullptr && *lsan != '\0' ? ":" : "") +
                                   "suppressions=" QUIL_TEST_SUPPORT_DIR "/x11_lsan.supp";
  std::vector<std::string> changes = {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb", "QUIL_HEADLESS",
                                      "LSAN_OPTIONS=" + suppressions};
  changes.insert(changes.end(), env.begin(), env.end());
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  const std::string log = scratch_ + "/program" + std::to_string(programs_.size()) + ".log";
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int pid = Spawn(argv, EnvironmentWith(changes), out);
  close(out);
  programs_.push_back(std::make_unique<XProgram>(pid, log));
  return *programs_.back();
}

std::vector<unsigned long> XSession::MotifHints(const std::string& window) {
  const std::string out = Tool({"xprop", "-id", window, "_MOTIF_WM_HINTS"}).out;
  std::vector<unsigned long> hints;
  const std::size_t equals = out.find('=');
  if (equals == std::string::npos) return hints;
  std::stringstream values(out.substr(equals + 1));
  std::string value;
  while (std::getline(values, value, ','))
    hints.push_back(std::stoul(value, nullptr, 0));
  return hints;
}

CommandRun XSession::Tool(const std::vector<std::string>& argv, milliseconds timeout) {
  CommandRun run;
  int out_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return run;
  const int pid = Spawn(argv, EnvironmentWith({"DISPLAY=" + display_}), out_pipe[1], -1,
                        /*quiet_errors=*/true);
  close(out_pipe[1]);
  if (pid <= 0) {
    close(out_pipe[0]);
    return run;
  }
  const auto deadline = Clock::now() + timeout;
  run.out = ReadUntil(out_pipe[0], deadline);
  close(out_pipe[0]);
  int raw = 0;
  bool exited = false;
  WaitUntil(
      std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(deadline - Clock::now())),
      [&] { return exited = waitpid(pid, &raw, WNOHANG) == pid; });
  if (!exited) {
    kill(pid, SIGKILL);  // It outlived its time.
    waitpid(pid, &raw, 0);
  }
  run.status = exited && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

std::string XSession::WaitForWindow(const std::string& title, milliseconds timeout) {
  std::string window;
  WaitUntil(timeout, [&] {
    const CommandRun found = Tool({"xdotool", "search", "--onlyvisible", "--name", title});
    window = found.status == 0 ? FirstLine(found.out) : "";
    return !window.empty();
  });
  return window;
}

bool XSession::WaitForNoWindow(const std::string& title, milliseconds timeout) {
  return WaitUntil(timeout, [&] {
    const CommandRun found = Tool({"xdotool", "search", "--onlyvisible", "--name", title});
    return FirstLine(found.out).empty();
  });
}

std::string XSession::WindowTitle(const std::string& window) {
  return FirstLine(Tool({"xdotool", "getwindowname", window}).out);
}

std::string XSession::FocusedWindow() {
  const CommandRun focus = Tool({"xdotool", "getwindowfocus"});
  const std::string window = FirstLine(focus.out);
  // PointerRoot and None are reported as the small numbers 1 and 0.
  return focus.status == 0 && window.size() > 1 ? window : "";
}

bool XSession::WaitForFocus(const std::string& window, milliseconds timeout) {
  return WaitUntil(timeout, [&] { return FocusedWindow() == window; });
}

bool XSession::Key(const std::string& keys) {
  return Tool({"xdotool", "key", "--delay", "30", keys}).status == 0;
}

bool XSession::Type(const std::string& text) {
  return Tool({"xdotool", "type", "--delay", "30", text}).status == 0;
}

bool XSession::MovePointer(int x, int y) {
  return Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}).status == 0;
}

bool XSession::MovePointerAway() {
  return MovePointer(options_.width - 1, options_.height - 1);
}

bool XSession::Click(const std::string& window, int x, int y) {
  return Tool({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y),
               "click", "1"})
             .status == 0;
}

bool XSession::Screenshot(const std::string& png_path, const std::string& window) {
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(png_path).parent_path(), ignored);
  return Tool({"import", "-window", window, "png:" + png_path}).status == 0;
}

}  // namespace quil::test
