/*
 * Runs the quil binary through a shell in the test's own directory and builds a sample catalog
 * there. Quil does the running, QuilOk adds the success checks, and MakeShop goes through QuilOk
 * twice, creating shop.sc before importing into it.
 */
#include "tests/tools/quil/quil_fixture.h"

#include <utility>

#include "tests/support/process.h"

namespace quil::test {

std::string SchemaColumn(const std::string& name, const std::string& type) {
  // The name may have at most 41 characters, or the unsigned subtraction wraps; "Id" gets 39
  // spaces.
  return "   " + name + std::string(41 - name.size(), ' ') + type + "\n";
}

const std::string kShopSchema =
    "Schema For Catalog \"SHOP\"\n"
    "=========================\n"
    "\n"
    "Tables\n"
    "======\n"
    "\n"
    "Customer   (data in CUST.DBF in Vantor format)\n"
    "\n" +
    SchemaColumn("Id", "AutoKey    4") + SchemaColumn("Name", "Character  12  Default \"nobody\"") +
    SchemaColumn("Joined", "Date   ") + SchemaColumn("Credit", "Numeric    7 2  Default \"0\"") +
    SchemaColumn("Active", "Logical   ") +
    "\n"
    "   Primary Key (Id)\n"
    "\n"
    "   Index (Name)\n"
    "\n"
    "Orders   (data in ORDERS.DBF in Vantor format)\n"
    "\n" +
    SchemaColumn("Number", "AutoKey    4") + SchemaColumn("Id", "Numeric    4 0") +
    SchemaColumn("Item", "Character  10") + SchemaColumn("Notes", "Memo   ") +
    "\n"
    "   Primary Key (Number)\n"
    "\n"
    "   Foreign Key (Id) references Customer\n"
    "\n";

// Fields follow Customer's column order; the leading comma leaves Id, the AutoKey, empty, and
// Jones has no Joined date.
const std::string kCustomers =
    ",Smith,19930327,12.5,T\r\n"
    ",M\xFCller,20240101,3,F\r\n"
    ",Jones,,7,T\r\n";

QuilRun QuilCommandTest::Quil(const std::string& args, const std::string& input) {
  WriteFile(dir_.path() / "stdin.txt", input);
  // The shell splits args, so callers quote within it; the relative redirections resolve after the
  // cd.
  const std::string command = "cd " + dir_.path().string() + " && " + QUIL_BINARY + " " + args +
                              " < stdin.txt 2> stderr.txt";
  CommandRun ran = RunCommand(command);
  QuilRun run{ran.status, std::move(ran.out), {}};
  run.err = ReadFile(dir_.path() / "stderr.txt");
  return run;
}

std::string QuilCommandTest::QuilOk(const std::string& args, const std::string& input) {
  const QuilRun run = Quil(args, input);
  // EXPECT rather than ASSERT, which cannot be used in a function returning a value.
  EXPECT_EQ(run.status, 0) << args << "\n" << run.err;
  EXPECT_EQ(run.err, "") << args;
  return run.out;
}

void QuilCommandTest::MakeShop() {
  QuilOk("create shop.sc --from -", kShopSchema);
  WriteFile(dir_.path() / "cust.txt", kCustomers);
  QuilOk("import shop.sc Customer cust.txt --delimited");
}

}  // namespace quil::test
