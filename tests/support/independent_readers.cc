/*
 * Runs the Python script in a shell and gathers its output and exit code. Input and standard error
 * pass through files beside the one being read, since the pipe carries only standard output.
 */
#include "tests/support/independent_readers.h"

#include <stdio.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/wait.h>

#include "tests/support/process.h"

namespace quil::test {

ReaderOutput RunIndependentReader(std::string_view tool, const std::string& path,
                                  const std::string& input) {
  const std::filesystem::path script =
      std::filesystem::path(QUIL_TEST_SUPPORT_DIR) / "independent_readers.py";
  const std::string input_file = path + ".stdin";
  // The temporary stream closes at the end of this statement, so the input is on disk before the
  // shell opens it.
  std::ofstream(input_file, std::ios::binary) << input;
  const std::string command = "/usr/bin/python3 " + ShellQuoted(script.string()) + " " +
                              std::string(tool) + " " + ShellQuoted(path) + " < " +
                              ShellQuoted(input_file) + " 2>" + ShellQuoted(path + ".stderr");
  ReaderOutput output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  std::array<char, 4096> chunk{};
  std::size_t got = 0;
  // Reads to the end of the output before pclose, which waits for the command to finish.
  while ((got = fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
    output.out.append(chunk.data(), got);
  const int status = pclose(pipe);
  // Stays -1 when the shell did not exit normally, so no exit code of the script is mistaken for
  // it.
  output.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream errors(path + ".stderr", std::ios::binary);
  const std::string error_text((std::istreambuf_iterator<char>(errors)),
                               std::istreambuf_iterator<char>());
  if (!error_text.empty()) output.out += "stderr:" + error_text;
  std::error_code ignored;
  std::filesystem::remove(input_file, ignored);
  std::filesystem::remove(path + ".stderr", ignored);
  return output;
}

}  // namespace quil::test
