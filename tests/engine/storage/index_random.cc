/*
 * Applies one seeded sequence of index changes to a real index and to a model in memory, and
 * requires both to hold the same records in the same order. RandomKey draws the key texts, and
 * OrderKey turns each into bytes that sort as the index format sorts it. Model keeps those bytes
 * with their record numbers. RunCase starts from a bulk build, then inserts, changes and removes
 * keys, and at intervals compares the model with a walk of the file and with the index's own
 * navigation. All draws come from one generator, so adding or moving a draw changes everything
 * after it.
 */
#include "tests/engine/storage/index_random.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/index_checker.h"

namespace quil::storage {
namespace {

// The Julian day number of a "YYYYMMDD" text, -1 when it is no date; written
// here from the calendar, not taken from the engine.
double JulianDay(const std::string& text) {
  // The blank dates RandomKey makes end here as -1, which puts them before every real date.
  if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
  const int y = std::stoi(text.substr(0, 4));
  const int m = std::stoi(text.substr(4, 2));
  const int d = std::stoi(text.substr(6, 2));
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (y < 1 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1] + (m == 2 && leap ? 1 : 0)) return -1;
  // The year is counted from March, so that a leap day comes last: a is 1 for January and
  // February, which then belong to the year before. For 2024-03-05, a is 0, yy 6824 and mm 0, and
  // the sum is 2460375.
  const int a = (14 - m) / 12;
  const int yy = y + 4800 - a;
  const int mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

// How the model orders keys: a byte string whose order is the index's.
std::string OrderKey(const RandomCase& c, const std::string& text) {
  const bool ndx = c.format == Format::kNdx;
  // These NDX keys are ordered by numeric value; the other kinds below are ordered as text.
  if (ndx && (c.type == 'N' || c.type == 'D')) {
    double value = 0;
    if (c.type == 'D') {
      value = JulianDay(text);
    } else {
      // A blank number counts as 0. It is caught here because std::stod throws when it finds no
      // digits.
      const auto first = text.find_first_not_of(' ');
      value = first == std::string::npos ? 0.0 : std::stod(text.substr(first));
    }
    // Negative zero equals zero but has its sign bit set; this gives both the same bytes.
    if (value == 0) value = 0;
    // Order-preserving bytes of the value.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // Negative values have all bits flipped, so a larger magnitude sorts lower, and the others get
    // the top bit set, which puts them above. The leading bytes of -2, -1 and 1 become 3F FF, 40
    // 0F and BF F0, in rising order.
    bits = (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
    std::string out(8, '\0');
    // The highest byte goes first, because strings are compared from the front.
    for (int i = 0; i < 8; ++i)
      out[static_cast<std::size_t>(i)] = static_cast<char>(bits >> (56 - 8 * i));
    return out;
  }
  const std::size_t length = c.stored_length;
  // NTX numbers are right-aligned in the stored length and their blanks become zeros: "   -12.50"
  // in 12 places gives "000000-12.50". As this is compared as text, -12.50 comes before -13.50,
  // and the model has to follow that.
  if (!ndx && c.type == 'N') {
    std::string key = text.size() >= length ? text.substr(text.size() - length)
                                            : std::string(length - text.size(), ' ') + text;
    std::replace(key.begin(), key.end(), ' ', '0');
    return key;
  }
  // Shorter texts are filled with blanks, so "A" and "A  " are the same key.
  std::string key = text.substr(0, std::min(text.size(), length));
  key.resize(length, ' ');
  return key;
}

std::string RandomKey(const RandomCase& c, std::mt19937& random) {
  const int narrow = static_cast<int>(random() % 4) == 0;  // Many equal keys now and then.
  char buffer[32];
  switch (c.type) {
    case 'N': {
      // The value is in hundredths. Wide draws run from 0.00 to 1999.99, or from -1000.00 to
      // 999.99 with negatives; narrow ones have only seven values.
      const long value =
          static_cast<long>(random() % (narrow ? 7 : 200000)) - (c.negative ? 100000 : 0);
      std::snprintf(buffer, sizeof buffer, "%*.2f", c.width, static_cast<double>(value) / 100);
      return buffer;
    }
    case 'D': {
      // About one date in twenty is blank, to mix empty keys with real ones.
      if (random() % 20 == 0) return "        ";
      const int year = 1990 + static_cast<int>(random() % (narrow ? 1 : 40));
      const int month = 1 + static_cast<int>(random() % 12);
      // Stopping at 28 makes the day valid in every month.
      const int day = 1 + static_cast<int>(random() % 28);
      std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", year, month, day);
      return buffer;
    }
    default: {
      std::string key;
      const int letters = narrow ? 1 : c.width;
      for (int i = 0; i < letters; ++i)
        key.push_back(static_cast<char>('A' + random() % 26));
      return key;
    }
  }
}

// The index order: a multimap keeps equal keys in the order they were put
// in, as the index must.
struct Model {
  std::multimap<std::string, std::uint32_t> entries;  // OrderKey -> record.
  // Finds the entry of one record among many with equal keys. Multimap iterators stay valid while
  // other entries come and go, so they can be kept.
  std::map<std::uint32_t, std::multimap<std::string, std::uint32_t>::iterator> where;
  std::map<std::uint32_t, std::string> keys;  // Record -> key text.

  // emplace puts a new entry behind those with an equal key, which is the order the index must
  // show. Insert and Remove keep entries and where in step; keys is left to the caller.
  void Insert(const std::string& order, std::uint32_t record) {
    where[record] = entries.emplace(order, record);
  }
  void Remove(std::uint32_t record) {
    entries.erase(where.at(record));
    where.erase(record);
  }
  std::vector<std::uint32_t> Records() const {
    std::vector<std::uint32_t> out;
    for (const auto& [order, record] : entries)
      out.push_back(record);
    return out;
  }
};

}  // namespace

void RandomIndexTest::RunCase(const RandomCase& c) {
  std::unique_ptr<IndexFile> index;
  CompiledKey key = KeyOf(c.type, static_cast<std::uint16_t>(c.width), c.decimals);
  if (c.format == Format::kNdx) {
    index = Make<NdxIndex>(key);
  } else {
    index = Make<NtxIndex>(key);
  }
  // The stored length may differ from the column width: a numeric column of 9 is stored in 8 bytes
  // in NDX and 12 in NTX.
  ASSERT_EQ(index->key_length(), c.stored_length);
  const std::string file = Path(c.format == Format::kNdx ? "T.NDX" : "T.NTX");
  std::mt19937 random(c.seed);
  Model model;
  // Numbers only go up and are not used again after a removal, so a record number names one row
  // for the whole run.
  std::uint32_t next_record = 1;

  // Start from a bulk build of part of the rows; equal keys then stand in
  // record order, the order they go into the model.
  {
    std::unique_ptr<KeySorter> sorter = index->CreateSorter();
    // With built_rows at 0 the sequence starts from a build without any rows.
    for (int i = 0; i < c.built_rows; ++i) {
      const std::string text = RandomKey(c, random);
      const std::uint32_t record = next_record++;
      ASSERT_TRUE(sorter->Add(record, text).ok());
      model.keys[record] = text;
      model.Insert(OrderKey(c, text), record);
    }
    ASSERT_TRUE(index->Build(*sorter).ok());
  }

  for (int step = 1; step <= c.operations; ++step) {
    // Of ten draws five insert, three change a key and two remove one, so the tree tends to grow.
    // An empty model always inserts, which also keeps the modulo below from dividing by zero.
    const int what = static_cast<int>(random() % 10);
    if (what < 5 || model.keys.empty()) {
      const std::string text = RandomKey(c, random);
      const std::uint32_t record = next_record++;
      ASSERT_TRUE(index->UpdateKeyForRecord(record, "", text, /*new_row=*/true).ok())
          << TakeWarnings();
      model.keys[record] = text;
      model.Insert(OrderKey(c, text), record);
    } else {
      auto it = model.keys.begin();
      std::advance(it, static_cast<long>(random() % model.keys.size()));
      const std::uint32_t record = it->first;
      const std::string old_text = it->second;
      if (what < 8) {
        const std::string text = RandomKey(c, random);
        // Now and then the row is found by walking, as the plain form does.
        const bool walk = random() % 16 == 0;
        ASSERT_TRUE((walk ? index->UpdateKey(record, text, false)
                          : index->UpdateKeyForRecord(record, old_text, text, false))
                        .ok())
            << TakeWarnings();
        // A new text with the same order must leave the entry where it stands among its equals.
        // Moving it in the model regardless would put it behind them.
        if (OrderKey(c, text) != OrderKey(c, old_text)) {
          model.Remove(record);
          model.Insert(OrderKey(c, text), record);
        }
        it->second = text;
      } else {
        ASSERT_TRUE(index->RemoveKey(record, old_text).ok()) << TakeWarnings();
        model.Remove(record);
        model.keys.erase(it);
      }
    }
    // The last step is checked even when it is no multiple of the interval. The checker opens the
    // file by name while the index is still open, so the changes must have reached the file by
    // now.
    if (step % c.check_every == 0 || step == c.operations) {
      SCOPED_TRACE(testing::Message() << "after step " << step);
      const test::IndexWalk walk =
          c.format == Format::kNdx ? test::CheckNdx(file) : test::CheckNtx(file);
      ASSERT_EQ(walk.problem, "");
      std::vector<std::uint32_t> walked;
      for (const test::IndexEntry& e : walk.entries)
        walked.push_back(e.record);
      ASSERT_EQ(walked, model.Records());
      // The walk above shows that the file is right; this shows that the index finds its way
      // through it.
      ASSERT_EQ(Forward(*index), model.Records());
    }
  }
  std::vector<std::uint32_t> reversed = model.Records();
  std::reverse(reversed.begin(), reversed.end());
  EXPECT_EQ(Backward(*index), reversed);
  // Every key is found where the model has it.
  for (const auto& [record, text] : model.keys) {
    // The search is for this record and not just this key, so it must also succeed among equal
    // keys.
    StatusOr<bool> found = index->FindEntry(record, text);
    ASSERT_TRUE(found.ok());
    EXPECT_TRUE(found.value()) << record;
  }
}

}  // namespace quil::storage
