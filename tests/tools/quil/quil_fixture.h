// The quil tests' world: the built binary run as a process in a fresh
// directory, with standard input from a text and standard output, standard
// error and the exit status taken back; and a small shop catalog made with
// `quil create` and filled with `quil import`.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace quil::test {

struct QuilRun {
  int status = -1;
  std::string out;
  std::string err;
};

// A column line of the schema text: the name field is 41 characters wide.
std::string SchemaColumn(const std::string& name, const std::string& type);

// A small shop: customers with a memo-free layout (so that they export in
// fixed widths), orders that refer to them and carry a memo.
extern const std::string kShopSchema;

// Customers as a delimited import file: the bytes are Windows-1252 (0xFC is
// u with diaeresis).
extern const std::string kCustomers;

class QuilCommandTest : public ::testing::Test {
 protected:
  // Runs quil in the test's directory with `input` on standard input.
  QuilRun Quil(const std::string& args, const std::string& input = "");
  // Runs quil and expects success with nothing on standard error.
  std::string QuilOk(const std::string& args, const std::string& input = "");
  // The shop catalog in shop.sc, with the three customers.
  void MakeShop();

  std::filesystem::path File(const std::string& name) const { return dir_.path() / name; }

  TempDir dir_;
};

}  // namespace quil::test
