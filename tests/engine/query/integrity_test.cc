// Referential integrity through the row-change exports on a customer <-
// order <- order line schema: each option of each foreign key on delete and
// on update, cascades two levels deep, and a restrict that stops a cascade
// half-way with nothing changed on disk.
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/query/row_changes_fixture.h"
#include "tests/support/file_snapshot.h"

namespace quil::query::test {
namespace {

using quil::test::FileSnapshot;
using schema::kDeleteCascade;
using schema::kDeleteRestrict;
using schema::kDeleteSetDefault;
using schema::kNullsAllowed;
using schema::kUpdateCascade;
using schema::kUpdateRestrict;
using schema::kUpdateSetDefault;
using Rows = RowChangesTest::Rows;
using Entries = std::vector<std::string>;

constexpr std::uint16_t kCascadeBoth = kUpdateCascade | kDeleteCascade;
constexpr std::uint16_t kRestrictBoth = kUpdateRestrict | kDeleteRestrict;

std::string LinkedRow(std::string_view key, std::string_view parent, std::string_view child) {
  return "Row with Primary Key \"" + std::string(key) + "\" in table \"" + std::string(parent) +
         "\" has a linked row in table \"" + std::string(child) +
         "\". Referential integrity rules for table \"" + std::string(child) +
         "\" specify operation not allowed for linked rows.";
}

const std::string kCustUpdateViolates =
    "Updating row in the \"CUST\" table would violate referential integrity restrictions.";
const std::string kOrdersUpdateViolates =
    "Updating row in the \"ORDERS\" table would violate referential integrity restrictions.";
const std::string kDeleteRowFailed = "Error in \"DB_DeleteRow\" for table \"CUST\".";
const std::string kUpdateRowFailed = "Error in \"DB_UpdateRow\" for table \"CUST\".";

// The rows of the three tables after the change; for a change that fails,
// the entries, and the tables stay as AddRows made them.
struct ActionCase {
  const char* what;
  std::uint16_t order_options;
  std::uint16_t line_options;
  Entries entries;  // Empty: the change succeeds.
  Rows cust, orders, lines;
};

const Rows kCustBefore = {"C1|Alice", "C12|Bob"};
const Rows kOrdersBefore = {"C1|1|10|", "C1|2|20|", "C12|1|30|"};
const Rows kLinesBefore = {"C1|2|1|nut", "C1|2|2|bolt", "C12|1|1|washer"};

class ActionTest : public RowChangesTest, public testing::WithParamInterface<ActionCase> {
 protected:
  // Runs `change`, then checks the outcome and the rows; a failed change
  // must leave every file as it was.
  template <typename Change>
  void Check(Change&& change) {
    Check(GetParam().entries, change);
  }
  template <typename Change>
  void Check(const Entries& expected, Change&& change) {
    const ActionCase& c = GetParam();
    Build(c.order_options, c.line_options, "");
    AddRows();
    Settle();
    const FileSnapshot before = FileSnapshot::Of(dir_.path());
    const std::int16_t result = change();
    const Entries entries = TakeEntries();
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(result, expected.empty() ? 1 : 0);
    if (!expected.empty()) {
      const FileSnapshot after = FileSnapshot::Of(dir_.path());
      EXPECT_EQ(before, after) << FileSnapshot::Diff(before, after);
    }
    EXPECT_EQ(Dump(cust_), c.cust);
    EXPECT_EQ(Dump(orders_), c.orders);
    EXPECT_EQ(Dump(lines_), c.lines);
  }

  // Brings every pending header write to disk, so that a snapshot taken
  // now compares with one taken after a rolled-back change.
  void Settle() {
    ASSERT_EQ(DB_BEGINWORK(user_), 1);
    ASSERT_EQ(DB_ROLLBACKWORK(user_), 1);
  }
};

std::string CaseName(const testing::TestParamInfo<ActionCase>& info) {
  std::string name;
  for (const char* c = info.param.what; *c != '\0'; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  }
  return name;
}

// ---- Deleting customer C1 --------------------------------------------------------

const ActionCase kDeleteCases[] = {
    {"cascade two levels deep, C12 untouched",
     kCascadeBoth,
     kCascadeBoth,
     {},
     Rows{"C12|Bob"},
     Rows{"C12|1|30|"},
     Rows{"C12|1|1|washer"}},
    {"restrict on the orders", kRestrictBoth, kCascadeBoth,
     Entries{LinkedRow("C1", "CUST", "ORDERS"), kDeleteRowFailed}, kCustBefore, kOrdersBefore,
     kLinesBefore},
    {"restrict on the lines stops the cascade half way", kCascadeBoth, kRestrictBoth,
     // Order 1 (no lines) was deleted before order 2 stopped the cascade;
     // the call's transaction brings it back.
     Entries{LinkedRow("C1     2", "ORDERS", "LINES"), kDeleteRowFailed}, kCustBefore,
     kOrdersBefore, kLinesBefore},
    {"set default on the orders carries their lines along",
     kUpdateCascade | kDeleteSetDefault | kNullsAllowed,
     kCascadeBoth,
     {},
     Rows{"C12|Bob"},
     Rows{"|1|10|", "|2|20|", "C12|1|30|"},
     Rows{"|2|1|nut", "|2|2|bolt", "C12|1|1|washer"}},
    {"no delete option", kUpdateCascade, kCascadeBoth,
     Entries{"Invalid integrity code in FK.", kDeleteRowFailed}, kCustBefore, kOrdersBefore,
     kLinesBefore},
};

class DeleteActionTest : public ActionTest {};

TEST_P(DeleteActionTest, DeletingCustomerC1) {
  Check([&] {
    GoTo(cust_, "CNO = ^C1^");
    std::uint8_t found = 0;
    return DB_DELETEROW(user_, cust_, &found);
  });
}

INSTANTIATE_TEST_SUITE_P(Options, DeleteActionTest, testing::ValuesIn(kDeleteCases), CaseName);

// ---- Changing customer C1's key to C9 --------------------------------------------------

const ActionCase kUpdateCases[] = {
    {"cascade two levels deep",
     kCascadeBoth,
     kCascadeBoth,
     {},
     Rows{"C12|Bob", "C9|Alice"},
     Rows{"C12|1|30|", "C9|1|10|", "C9|2|20|"},
     Rows{"C12|1|1|washer", "C9|2|1|nut", "C9|2|2|bolt"}},
    {"restrict on the orders", kRestrictBoth, kCascadeBoth,
     Entries{LinkedRow("C1", "CUST", "ORDERS"), kCustUpdateViolates, kUpdateRowFailed}, kCustBefore,
     kOrdersBefore, kLinesBefore},
    {"restrict on the lines stops the cascade half way", kCascadeBoth, kRestrictBoth,
     Entries{LinkedRow("C1     2", "ORDERS", "LINES"), kOrdersUpdateViolates, kCustUpdateViolates,
             kUpdateRowFailed},
     kCustBefore, kOrdersBefore, kLinesBefore},
    {"set default on the orders carries their lines along",
     kUpdateSetDefault | kDeleteCascade | kNullsAllowed,
     kCascadeBoth,
     {},
     Rows{"C12|Bob", "C9|Alice"},
     Rows{"|1|10|", "|2|20|", "C12|1|30|"},
     Rows{"|2|1|nut", "|2|2|bolt", "C12|1|1|washer"}},
    {"no update option", kDeleteCascade, kCascadeBoth,
     Entries{"Invalid integrity code in FK.", kCustUpdateViolates, kUpdateRowFailed}, kCustBefore,
     kOrdersBefore, kLinesBefore},
};

class UpdateActionTest : public ActionTest {};

TEST_P(UpdateActionTest, ChangingCustomerC1ToC9) {
  Check([&] {
    GoTo(cust_, "CNO = ^C1^");
    return DB_UPDATEROW(user_, cust_, "CNO = ^C9^");
  });
}

// DB_BUFFERUPDATE applies the same actions in the caller's transaction
// state: here the caller's transaction, rolled back after a failure. The
// key check's entries are the whole report.
TEST_P(UpdateActionTest, ChangingCustomerC1ToC9FromTheRowBuffer) {
  Entries expected = GetParam().entries;
  if (!expected.empty()) expected.pop_back();
  Check(expected, [&] {
    GoTo(cust_, "CNO = ^C1^");
    EXPECT_EQ(DB_BEGINWORK(user_), 1);
    EXPECT_EQ(DB_PUTTEXT(user_, cust_, "CNO", "C9"), 1);
    const std::int16_t result = DB_BUFFERUPDATE(user_, cust_);
    EXPECT_EQ(result == 1 ? DB_COMMITWORK(user_) : DB_ROLLBACKWORK(user_), 1);
    return result;
  });
}

INSTANTIATE_TEST_SUITE_P(Options, UpdateActionTest, testing::ValuesIn(kUpdateCases), CaseName);

// ---- Single cases -----------------------------------------------------------------------

class IntegrityTest : public RowChangesTest {};

TEST_F(IntegrityTest, AnUpdateThatKeepsTheKeyAppliesNoAction) {
  Build(kRestrictBoth, kRestrictBoth);
  AddRows();
  GoTo(cust_, "CNO = ^C1^");
  EXPECT_EQ(DB_UPDATEROW(user_, cust_, "NAME = ^Alicia^, CNO = ^C1^"), 1) << Joined(TakeEntries());
  EXPECT_EQ(Dump(cust_), (Rows{"C1|Alicia", "C12|Bob"}));
}

// Set default on a numeric foreign-key column whose default is empty
// writes an empty number (the lines lose their order) instead of failing.
struct SetDefaultCase {
  const char* ono_default;
  Rows lines;
};

class NumericSetDefaultTest : public RowChangesTest,
                              public testing::WithParamInterface<SetDefaultCase> {};

TEST_P(NumericSetDefaultTest, DeletingAnOrderGivesItsLinesTheDefault) {
  Build(kCascadeBoth, kUpdateCascade | kDeleteSetDefault | kNullsAllowed, GetParam().ono_default);
  AddRows();
  GoTo(orders_, "ONO = 2");
  std::uint8_t found = 0;
  EXPECT_EQ(DB_DELETEROW(user_, orders_, &found), 1) << Joined(TakeEntries());
  EXPECT_EQ(Dump(orders_), (Rows{"C1|1|10|", "C12|1|30|"}));
  EXPECT_EQ(Dump(lines_), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Defaults, NumericSetDefaultTest,
    testing::Values(SetDefaultCase{"", Rows{"||1|nut", "||2|bolt", "C12|1|1|washer"}},
                    SetDefaultCase{"0", Rows{"|0|1|nut", "|0|2|bolt", "C12|1|1|washer"}}));

// Foreign keys in a cycle: a table whose key is its own foreign key would
// cascade into the row being deleted without end.
TEST_F(IntegrityTest, ActionsInACycleStopWithTheirMessageAndChangeNothing) {
  schema::TableDef& node = NamedTable("NODE", "NX");
  Column(node, "ID", schema::ColumnType::kCharacter, 3);
  PrimaryKey(node, "ID");
  const Status added = schema::AddForeignKey(node, "ID", "NODE", kCascadeBoth);
  ASSERT_TRUE(added.ok()) << added.message();
  CreateFiles(node);
  const QXTABLE table = Open(node);
  Add(table, "ID = A");
  GoTo(table, "ID = ^A^");
  std::uint8_t found = 0;
  EXPECT_EQ(DB_DELETEROW(user_, table, &found), 0);
  EXPECT_EQ(TakeEntries(),
            (Entries{"Referential actions on table \"NODE\" are nested too deeply (the foreign "
                     "keys form a cycle).",
                     "Error in \"DB_DeleteRow\" for table \"NODE\"."}));
  EXPECT_EQ(Dump(table), (Rows{"A"}));
}

// Inside the caller's transaction a failing delete keeps what it changed
// before the failure, for the caller to commit or roll back.
// In the caller's transaction a failed call takes back its own changes (the
// cascade's too) and leaves the transaction to the caller.
TEST_F(IntegrityTest, InACallersTransactionAFailedCallTakesBackItsOwnChanges) {
  Build(kCascadeBoth, kRestrictBoth);
  AddRows();
  ASSERT_EQ(DB_BEGINWORK(user_), 1);
  GoTo(cust_, "CNO = ^C1^");
  std::uint8_t found = 0;
  EXPECT_EQ(DB_DELETEROW(user_, cust_, &found), 0);
  EXPECT_EQ(DB_TRANSACTIONINPROGRESS(user_), 1);
  EXPECT_EQ(Dump(orders_), kOrdersBefore);  // The cascade's deletion is taken back.
  ASSERT_EQ(DB_ROLLBACKWORK(user_), 1);
  EXPECT_EQ(Dump(orders_), kOrdersBefore);
  TakeEntries();
}

}  // namespace
}  // namespace quil::query::test
