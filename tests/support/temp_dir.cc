/*
 * Gives a test its own directory and reads and writes whole files in binary mode. The destructor
 * asks GoogleTest how the running test stands to decide whether the files stay.
 */
#include "tests/support/temp_dir.h"

#include <stdlib.h>

#include <fstream>
#include <iostream>
#include <iterator>

#include <gtest/gtest.h>

namespace quil::test {

TempDir::TempDir() {
  // Short names: the engine refuses paths that do not fit its stored fields.
  std::string name = "/tmp/qt.XXXXXX";
  // mkdtemp fills in the six X's in place, so `name` is the real path only after this call.
  if (mkdtemp(name.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a temporary directory";
  }
  path_ = name;
}

TempDir::~TempDir() {
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  if (test != nullptr && test->result()->Failed()) {
    std::cerr << "kept the files of the failed test in " << path_ << "\n";
    return;
  }
  // With an error_code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace quil::test
