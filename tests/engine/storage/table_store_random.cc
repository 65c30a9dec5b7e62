/*
 * Drives a table store and an in-memory model with the same random operations and compares them at
 * intervals. The model is a vector of rows plus one sorted multimap per index, and every append or
 * rewrite goes to the store first, then to both multimaps. Deletions and recalls change only a
 * flag on the row, because a deleted row keeps its index entries. The checks compare the index
 * files with all model entries, but the store's own moves with the live rows alone.
 */
#include "tests/engine/storage/table_store_random.h"

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "storage/block_file.h"

namespace quil::storage {
namespace {

struct Row {
  std::string name;  // Padded to 6.
  std::string city;  // Padded to 4.
  int qty = 0;
  bool deleted = false;
};

// Column values come back from the store at full width, so the model pads its texts to compare
// equal to GetRaw and to the index keys.
std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string KeyA(const Row& row) {
  return row.name;
}

// Models CITY+STR(QTY): the number is right-aligned in the column's four places, so OSLO with 7
// gives "OSLO   7". The padding makes text order agree with number order.
std::string KeyB(const Row& row) {
  char qty[8];
  std::snprintf(qty, sizeof qty, "%4d", row.qty);
  return row.city + qty;
}

// One index's order: equal keys stay in the order they were put in.
struct Order {
  std::multimap<std::string, std::uint32_t> entries;
  // Finds a record's entry without a search. Multimap iterators stay valid while other entries
  // come and go, so only the record being moved needs a new one.
  std::map<std::uint32_t, std::multimap<std::string, std::uint32_t>::iterator> where;

  // Adds a record or moves it to a new key. The multimap inserts after existing equal keys, so a
  // moved entry becomes the last of its group.
  void Put(std::uint32_t record, const std::string& key) {
    if (auto it = where.find(record); it != where.end()) {
      if (it->second->first == key) return;  // An unchanged key keeps its place.
      entries.erase(it->second);
    }
    where[record] = entries.emplace(key, record);
  }
  std::vector<std::uint32_t> Records() const {
    std::vector<std::uint32_t> out;
    for (const auto& [key, record] : entries)
      out.push_back(record);
    return out;
  }
};

// A narrow row has a one-letter name from A to C and a quantity from 0 to 2, which leaves just 3
// keys for index A and 12 for index B.
Row RandomRow(std::mt19937& random) {
  static const char* const kCities[] = {"OSLO", "ROME", "BERN", "LIMA"};
  const bool narrow = random() % 3 == 0;  // Many equal keys now and then.
  Row row;
  std::string name;
  const int letters = narrow ? 1 : 1 + static_cast<int>(random() % 6);
  for (int i = 0; i < letters; ++i)
    name.push_back(static_cast<char>('A' + random() % (narrow ? 3 : 26)));
  row.name = Padded(name, 6);
  row.city = kCities[random() % 4];
  row.qty = static_cast<int>(random() % (narrow ? 3 : 2000));
  return row;
}

}  // namespace

void RandomTableStoreTest::RunCase(const RandomTableCase& c) {
  MakeTable();
  std::unique_ptr<TableStore> store = OpenStore(c.format);
  ASSERT_NE(store, nullptr);
  // All choices draw from this one generator, so an added or reordered draw changes the rest of
  // the sequence for that seed.
  std::mt19937 random(c.seed);
  std::vector<Row> rows;  // Record n is rows[n - 1].
  Order a, b;

  // A start from a bulk build: equal keys then stand in record order.
  for (int i = 0; i < 300; ++i) {
    rows.push_back(RandomRow(random));
    Append(*store, rows.back().name, rows.back().city, rows.back().qty);
  }
  ASSERT_TRUE(store->CreateIndex(Path("A"), "NAME").ok()) << TakeWarnings();
  ASSERT_TRUE(store->CreateIndex(Path("B"), "CITY+STR(QTY)").ok()) << TakeWarnings();
  // Ascending record numbers give the model the same order among equal keys as the bulk build.
  for (std::uint32_t r = 1; r <= rows.size(); ++r) {
    a.Put(r, KeyA(rows[r - 1]));
    b.Put(r, KeyB(rows[r - 1]));
  }
  ASSERT_TRUE(store->SetOrder(1).ok());

  for (int step = 1; step <= c.operations; ++step) {
    std::unique_ptr<CallScope> scope;
    if (c.in_call_scopes) scope = std::make_unique<CallScope>(user_);
    const int what = static_cast<int>(random() % 10);
    // Of ten equally likely values, 0 to 3 append, 4 to 7 rewrite, 8 deletes and 9 recalls.
    if (what < 4) {
      rows.push_back(RandomRow(random));
      const Row& row = rows.back();
      Append(*store, row.name, row.city, row.qty);
      const auto record = static_cast<std::uint32_t>(rows.size());
      ASSERT_EQ(store->current_record(), static_cast<std::int32_t>(record));
      a.Put(record, KeyA(row));
      b.Put(record, KeyB(row));
    } else {
      const auto record = static_cast<std::uint32_t>(1 + random() % rows.size());
      Row& row = rows[record - 1];
      ASSERT_TRUE(store->GoToRow(static_cast<std::int32_t>(record)).ok());
      ASSERT_EQ(store->GetRaw("NAME"), row.name);
      if (what < 8) {
        // New values for some of the columns; now and then none at all.
        const Row other = RandomRow(random);
        // 0 changes nothing, 1 the name, 2 the city and quantity, 3 all of them. Thus either
        // index, both or neither may have to move an entry.
        const int change = static_cast<int>(random() % 4);
        if (change == 1 || change == 3) row.name = other.name;
        if (change == 2 || change == 3) row.city = other.city, row.qty = other.qty;
        ASSERT_TRUE(store->PutRaw("NAME", row.name).ok());
        ASSERT_TRUE(store->PutRaw("CITY", row.city).ok());
        ASSERT_TRUE(store->PutNumber("QTY", row.qty).ok());
        ASSERT_TRUE(store->RewriteCurrent().ok()) << TakeWarnings();
        a.Put(record, KeyA(row));
        b.Put(record, KeyB(row));
      } else if (what == 8) {
        ASSERT_TRUE(store->DeleteCurrent().ok()) << TakeWarnings();
        row.deleted = true;
      } else {
        ASSERT_TRUE(store->RecallCurrent().ok()) << TakeWarnings();
        row.deleted = false;
      }
    }
    if (scope != nullptr) {
      ASSERT_TRUE(scope->Finish().ok()) << TakeWarnings();
    }
    // The scope is gone before the checks below, so they run outside it.
    scope.reset();

    if (step % c.check_every == 0 || step == c.operations) {
      SCOPED_TRACE(testing::Message() << "after step " << step);
      ASSERT_EQ(Checked(c.format, "A"), a.Records());
      ASSERT_EQ(Checked(c.format, "B"), b.Records());
      std::vector<std::int32_t> live;
      for (std::uint32_t record : a.Records()) {
        if (!rows[record - 1].deleted) live.push_back(static_cast<std::int32_t>(record));
      }
      ASSERT_EQ(Forward(*store), live);
      ASSERT_TRUE(store->SetOrder(2).ok());
      std::vector<std::int32_t> live_b;
      for (std::uint32_t record : b.Records()) {
        if (!rows[record - 1].deleted) live_b.push_back(static_cast<std::int32_t>(record));
      }
      // Walking index B from the bottom also tests backward moves, with equal keys reversed too.
      ASSERT_EQ(Backward(*store), std::vector<std::int32_t>(live_b.rbegin(), live_b.rend()));
      // Back to NAME order, which the next forward walk and the final key searches rely on.
      ASSERT_TRUE(store->SetOrder(1).ok());
      EXPECT_EQ(TakeWarnings(), "");
    }
  }
  // A key finds the first of its equal entries; found when that row lives.
  for (std::uint32_t record = 1; record <= rows.size(); record += 7) {
    const std::string& key = rows[record - 1].name;
    // The key comes from a row in the model, so lower_bound cannot return the end. If this first
    // entry is deleted, the expected result is false even when a later equal one is live.
    const std::uint32_t first = a.entries.lower_bound(key)->second;
    StatusOr<bool> found = store->FindKey(key);
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found.value(), !rows[first - 1].deleted) << record;
    EXPECT_EQ(store->current_record(), static_cast<std::int32_t>(first));
  }
}

}  // namespace quil::storage
