/*
 * Reads an index file with dbcheck's reader and copies the result into an IndexWalk, adding checks
 * on record numbers. Both formats share one path and differ in the format and the offset rule
 * passed to it.
 */
#include "tests/support/index_checker.h"

#include <set>
#include <string>

#include "dbcheck/files.h"
#include "dbcheck/index_file.h"

namespace quil::test {
namespace {

// The reader's walk, and two rules of the entries the tests want on every
// file the engine writes: no record 0, no record twice.
IndexWalk Check(const std::string& path, dbcheck::IndexFormat format, bool identity_tables) {
  IndexWalk walk;
  const std::optional<dbcheck::FileBytes> bytes = dbcheck::ReadWholeFile(path);
  if (!bytes) {
    walk.problem = "cannot read " + path;
    return walk;
  }
  const dbcheck::IndexTree tree = dbcheck::ReadIndex(
      *bytes, format, {.identity_offsets = identity_tables, .one_leaf_depth = true});
  walk.depth = tree.depth;
  walk.pages = tree.pages;
  walk.key_length = tree.header.key_length;
  walk.numeric = tree.numeric;
  walk.expression = tree.header.expression;
  // The reader's problems come first, so a broken layout is reported ahead of a bad record number.
  std::vector<std::string> problems = tree.problems;
  std::set<std::uint32_t> records;
  for (const dbcheck::IndexEntry& entry : tree.entries) {
    if (entry.record == 0)
      problems.push_back("page " + std::to_string(entry.page) + ": an entry of record 0");
    // insert tells whether the number was new: records 5, 8, 5 give "record 5 twice" at the third
    // entry.
    if (!records.insert(entry.record).second)
      problems.push_back("record " + std::to_string(entry.record) + " twice");
    // Faulty entries are kept too, so the walk shows what the reader returned even when a problem
    // is set.
    walk.entries.push_back({entry.key, entry.record});
  }
  if (!problems.empty()) walk.problem = problems.front();
  return walk;
}

}  // namespace

double NdxNumber(const std::string& stored) {
  return dbcheck::NdxNumber(stored);
}

IndexWalk CheckNdx(const std::string& path) {
  return Check(path, dbcheck::IndexFormat::kNdx, false);
}

IndexWalk CheckNtx(const std::string& path, bool identity_tables) {
  return Check(path, dbcheck::IndexFormat::kNtx, identity_tables);
}

}  // namespace quil::test
