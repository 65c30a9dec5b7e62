// The request client hosted in the test process on the headless screen,
// through the shared libraries as the program runs, in a folder of its own
// made by `quil demo`: start-up with its catalog's categories (and without
// them), the keys and the double click a person uses, Send with the bytes it
// writes, the busy desk and a failed write, the shut-down from Exit and from
// WM_CLOSE, and the printout read back from its PDF file.
#include "client/client.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QTest>
#include <gtest/gtest.h>

#include "client/messages.h"
#include "companion/companion.h"
#include "platform/api/test_hooks.h"
#include "tests/companion/shared_screen.h"
#include "tests/support/fault_files.h"
#include "tests/support/file_snapshot.h"
#include "tests/support/headless.h"
#include "tests/support/message_boxes.h"
#include "tests/support/pdf_pages.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace summona {
namespace {

using quil::test::FileSnapshot;
using quil::test::MessageBoxRecorder;
using quil::test::ReadFile;
using quil::test::RunCommand;
using quil::test::ShellQuoted;
using quil::test::TempDir;
using quil::test::WriteFile;
using quiltool::test::PressKey;
using quiltool::test::Pump;
using quiltool::test::TypeText;
using quiltool::test::WindowTextOf;
using Files = std::map<std::string, std::string>;

// A request box as the recorder saw it.
struct Box {
  std::string text;
  std::string caption;
  bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Box& box) {
  return out << '"' << box.caption << "\": \"" << box.text << '"';
}

class ClientTest : public quiltool::test::SharedScreenTest {
 protected:
  void SetUp() override {
    SharedScreenTest::SetUp();
    saved_cwd_ = std::filesystem::current_path();
    MakeFolder();
    ASSERT_EQ(SetCurrentDir(folder_.dir()), kDosOk);
  }

  void TearDown() override {
    client_.reset();
    Pump();
    SetPrintDlgHook({});
    std::filesystem::current_path(saved_cwd_);
    SharedScreenTest::TearDown();
  }

  // The demo's catalogs, and the client's help file where the client looks
  // for it first.
  virtual void MakeFolder() {
    const quil::test::CommandRun made =
        RunCommand(ShellQuoted(QUIL_PROGRAM) + " demo " + ShellQuoted(folder_.dir()) + " 2>&1");
    ASSERT_EQ(made.status, 0) << made.out;
    std::filesystem::copy_file(QUIL_CLIENT_DIR "/summona.hlp", folder_.file("summona.hlp"));
  }

  void Start() {
    client_ = StartClient(RegisterModule(kModuleName));
    ASSERT_NE(client_, nullptr);
    main_ = client_->main;
    Pump();
  }

  HWND Item(WORD id) const { return GetDlgItem(main_, id); }
  int FocusId() const { return GetFocus() ? GetDlgCtrlID(GetFocus()) : 0; }

  void Click(WORD id) {
    RECT r;
    GetClientRect(Item(id), &r);
    quiltool::test::ClickAt(Item(id), r.right / 2, r.bottom / 2);
  }

  std::vector<Box> Boxes() const {
    std::vector<Box> boxes;
    for (const MessageBoxCall& call : boxes_.boxes())
      boxes.push_back({call.text, call.caption});
    return boxes;
  }

  // The request files in the folder (the senders' lock file aside).
  Files RequestFiles() const {
    Files files;
    for (const auto& [name, bytes] : FileSnapshot::Of(folder_.path()).files) {
      if (name.rfind("summona.00", 0) == 0 || name.find('~') != std::string::npos) {
        files[name] = bytes;
      }
    }
    return files;
  }

  std::vector<std::string> ListItems() const {
    std::vector<std::string> items;
    const HWND list = Item(kCategoryList);
    const LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      char text[64] = "";
      SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      items.push_back(text);
    }
    return items;
  }

  TempDir folder_;
  MessageBoxRecorder boxes_;
  std::unique_ptr<Client> client_;
  HWND main_;

 private:
  std::filesystem::path saved_cwd_;
};

TEST_F(ClientTest, StartUpShowsTheCatalogsCategoriesSortedAndFocusesTheProblem) {
  Start();
  EXPECT_EQ(WindowTextOf(main_), "Summona");
  const std::vector<std::string> items = ListItems();
  ASSERT_EQ(items.size(), 26u);
  EXPECT_EQ(items.front(), "Accounting");
  EXPECT_EQ(items[1], "Backup");
  EXPECT_EQ(items.back(), "Word Processing");
  EXPECT_TRUE(std::is_sorted(items.begin(), items.end(),
                             [](const std::string& a, const std::string& b) {
                               return std::lexicographical_compare(
                                   a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                                     return std::tolower(static_cast<unsigned char>(x)) <
                                            std::tolower(static_cast<unsigned char>(y));
                                   });
                             }))
      << "without regard to case";
  EXPECT_EQ(FocusId(), kProblemEdit);
  EXPECT_EQ(GetClassWord(main_, GCW_HICON), LoadIcon(client_->instance, kIconName).value());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ClientTest, TheWindowLooksAsItsReferencePicture) {
  Start();
  const QImage shown = quil::test::Render(main_);
  ASSERT_FALSE(shown.isNull());
  EXPECT_TRUE(quil::test::MatchesReference(shown, "summona_main.png"));
}

// A person's keys: Alt and a letter focuses a field or presses a button
// from any control (each is subclassed), any other letter the problem.
TEST_F(ClientTest, AltLettersFocusTheFieldsAndPressTheButtons) {
  Start();
  struct Case {
    const char* what;
    Qt::Key key;
    int focus;
  };
  const Case cases[] = {
      {"Alt+F: From", Qt::Key_F, kFromEdit},
      {"Alt+C: the category list", Qt::Key_C, kCategoryList},
      {"Alt+D: the problem", Qt::Key_D, kProblemEdit},
      {"Alt+C again", Qt::Key_C, kCategoryList},
      {"Alt+X, no letter of the table: the problem", Qt::Key_X, kProblemEdit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PressKey(c.key, Qt::AltModifier);
    EXPECT_EQ(FocusId(), c.focus);
  }
  EXPECT_EQ(WindowTextOf(Item(kProblemEdit)), "") << "no letter reached the field";
  PressKey(Qt::Key_H, Qt::AltModifier);
  EXPECT_TRUE(QuilToolHelpWindow()) << "Alt+H shows the help";
  QuilToolShowHelp(kHelpFile, QUILTOOL_HELP_QUIT, "");
  Pump();
  SetFocus(Item(kFromEdit));
  PressKey(Qt::Key_S, Qt::AltModifier);  // Send from the From field.
  EXPECT_EQ(Boxes(), (std::vector<Box>{{msg::kSent, msg::kSendCaption}}));
}

// Tab follows the companion's numbers: Exit, Send, Print, Help, From, the
// list, the category, the problem.
TEST_F(ClientTest, TabWalksTheControlsInTheirNumberedOrder) {
  Start();
  std::vector<int> order;
  for (int i = 0; i < 8; ++i) {
    PressKey(Qt::Key_Tab);
    order.push_back(FocusId());
  }
  EXPECT_EQ(order, (std::vector<int>{kExitButton, kSendButton, kPrintButton, kHelpButton, kFromEdit,
                                     kCategoryList, kCategoryEdit, kProblemEdit}));
}

TEST_F(ClientTest, ADoubleClickOnACategoryCopiesItIntoTheCategoryField) {
  Start();
  const HWND list = Item(kCategoryList);
  const LRESULT height = SendMessage(list, LB_GETITEMHEIGHT, 0, 0);
  ASSERT_GT(height, 0);
  QPoint at;
  QWidget* widget = quiltool::test::MouseWidgetAt(list, 20, height * 3 / 2, &at);
  ASSERT_NE(widget, nullptr);
  QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, at);
  Pump();
  EXPECT_EQ(WindowTextOf(Item(kCategoryEdit)), "Backup");
  // Typing into the field is allowed too.
  SetFocus(Item(kCategoryEdit));
  PressKey(Qt::Key_End);
  TypeText(" tape");
  EXPECT_EQ(WindowTextOf(Item(kCategoryEdit)), "Backup tape");
}

// What a person types reaches the desk's files: the edit control's CR LF
// breaks as CR CR LF, each field alone and cut to what the desk takes.
TEST_F(ClientTest, SendWritesTheFieldsAsTheThreeRequestFiles) {
  Start();
  TypeText("Printer jams");
  PressKey(Qt::Key_Return);
  TypeText("every morning");
  PressKey(Qt::Key_F, Qt::AltModifier);
  TypeText("Ann Lee");
  SetFocus(Item(kCategoryEdit));
  TypeText("Printer");
  Click(kSendButton);
  EXPECT_EQ(Boxes(), (std::vector<Box>{{msg::kSent, msg::kSendCaption}}));
  EXPECT_EQ(RequestFiles(), (Files{{"summona.001", "Printer jams\r\r\nevery morning"},
                                   {"summona.002", "Printer"},
                                   {"summona.003", "Ann Lee"}}));
  // The fields keep what was typed.
  EXPECT_EQ(WindowTextOf(Item(kFromEdit)), "Ann Lee");

  // Longer texts than the desk takes are cut; empty fields are empty files.
  std::filesystem::remove(folder_.file("summona.001"));
  boxes_.Clear();
  SetWindowText(Item(kProblemEdit), std::string(249, 'p').c_str());
  SetWindowText(Item(kFromEdit), std::string(40, 'f').c_str());
  SetWindowText(Item(kCategoryEdit), "");
  Click(kSendButton);
  EXPECT_EQ(Boxes(), (std::vector<Box>{{msg::kSent, msg::kSendCaption}}));
  EXPECT_EQ(RequestFiles(), (Files{{"summona.001", std::string(248, 'p')},
                                   {"summona.002", ""},
                                   {"summona.003", std::string(29, 'f')}}));
}

// The desk has not taken the last request: "busy", and nothing written.
TEST_F(ClientTest, SendWhileTheDeskHasNotTakenTheLastRequestSaysBusy) {
  Start();
  WriteFile(folder_.file("summona.001"), "the last one");
  SetWindowText(Item(kProblemEdit), "new problem");
  Click(kSendButton);
  EXPECT_EQ(Boxes(), (std::vector<Box>{{msg::kBusy, msg::kBusyCaption}}));
  EXPECT_EQ(RequestFiles(), (Files{{"summona.001", "the last one"}}));
}

TEST_F(ClientTest, ASendWhoseWriteFailsSaysNotSentAndLeavesNoFile) {
  Start();
  SetWindowText(Item(kProblemEdit), "disk full");
  {
    quil::test::ScopedWriteFault fault(1);
    Click(kSendButton);
    EXPECT_TRUE(fault.fired());
  }
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0].caption, msg::kSendCaption);
  EXPECT_EQ(boxes_.boxes()[0].text,
            "      Request Not Sent!\n The request files could not be written (error 101).");
  EXPECT_NE(boxes_.boxes()[0].flags & MB_ICONSTOP, 0u);
  EXPECT_EQ(RequestFiles(), Files{});
}

// WM_CLOSE and Exit end the program the same way: table and session closed,
// the window gone, the quit message posted -- and WM_CLOSE answers 0 without
// passing the message on to the window it has destroyed.
TEST_F(ClientTest, WmCloseAndExitShutTheProgramDown) {
  for (const bool by_exit : {false, true}) {
    SCOPED_TRACE(by_exit ? "Exit" : "WM_CLOSE");
    Start();
    const QXUSER user = client_->user;
    ASSERT_NE(user, 0);
    ASSERT_NE(client_->categories, 0);
    if (by_exit) {
      QuilToolPressButton(Item(kExitButton), 0, 0);  // As Alt+E does; no queue run after it.
    } else {
      EXPECT_EQ(SendMessage(main_, WM_CLOSE, 0, 0), 0);
    }
    EXPECT_FALSE(IsWindow(main_));
    EXPECT_EQ(client_->user, 0);
    EXPECT_EQ(client_->categories, 0);
    MSG msg;
    EXPECT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    // The session is gone: its handle no longer opens a table.
    MessageBoxRecorder engine_boxes;
    EXPECT_EQ(DB_OPENTABLE(user, kCategoryTable), 0);
    client_.reset();
    Pump();
  }
}

// Another program on the engine holds the user id the client draws (here:
// every id it can draw): the engine refuses the session, the companion says
// so, and the program runs without its list -- and can still send.
TEST_F(ClientTest, ARefusedSessionLeavesTheListEmptyAndSendWorks) {
  std::vector<QXUSER> others;
  {
    MessageBoxRecorder quiet;
    for (int id = 0; id <= 103; ++id)
      others.push_back(DB_INIT(std::to_string(id).c_str(), 0));
  }
  Start();
  EXPECT_EQ(client_->user, 0);
  ASSERT_FALSE(boxes_.boxes().empty());
  EXPECT_EQ(boxes_.boxes().back().caption, "Start-up Refused");
  EXPECT_EQ(SendMessage(Item(kCategoryList), LB_GETCOUNT, 0, 0), 0);
  boxes_.Clear();
  SetWindowText(Item(kProblemEdit), "no session");
  Click(kSendButton);
  EXPECT_EQ(Boxes(), (std::vector<Box>{{msg::kSent, msg::kSendCaption}}));
  EXPECT_EQ(ReadFile(folder_.file("summona.001")), "no session");
  for (const QXUSER other : others)
    DB_EXIT(other);
}

class ClientWithoutCatalogTest : public ClientTest {
 protected:
  void MakeFolder() override {}
};

TEST_F(ClientWithoutCatalogTest, WithoutItsCatalogTheProgramSaysSoAndEnds) {
  EXPECT_EQ(StartClient(RegisterModule(kModuleName)), nullptr);
  std::vector<Box> boxes = Boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), (Box{msg::kNoLoadCatalog, msg::kCatalogCaption}));
}

// A catalog without the table "catagory": the program says so, runs with an
// empty list, and can send.
class ClientWithoutCategoriesTest : public ClientTest {
 protected:
  void MakeFolder() override {
    const std::string schema = folder_.file("summona.txt");
    WriteFile(schema,
              "Schema For Catalog \"summona\"\r\n"
              "============================\r\n\r\nTables\r\n======\r\n\r\n"
              "other   (data in OTHER.DBF in Vantor format)\r\n\r\n"
              "   name                                     Character  29\r\n\r\n"
              "   Primary Key (name)\r\n");
    const quil::test::CommandRun made = RunCommand(ShellQuoted(QUIL_PROGRAM) + " create " +
                                                   ShellQuoted(folder_.file("summona.sc")) +
                                                   " --from " + ShellQuoted(schema) + " 2>&1");
    ASSERT_EQ(made.status, 0) << made.out;
  }
};

TEST_F(ClientWithoutCategoriesTest, WithoutTheCategoryTableTheListIsEmptyAndSendWorks) {
  Start();
  std::vector<Box> boxes = Boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), (Box{msg::kNoCategoryTable, msg::kCategoryCaption}));
  EXPECT_EQ(SendMessage(Item(kCategoryList), LB_GETCOUNT, 0, 0), 0);
  boxes_.Clear();
  SetWindowText(Item(kProblemEdit), "no list");
  Click(kSendButton);
  EXPECT_EQ(Boxes(), (std::vector<Box>{{msg::kSent, msg::kSendCaption}}));
  EXPECT_EQ(ReadFile(folder_.file("summona.001")), "no list");
}

// The printout: one page with the labels, the date and time sent, and the
// three texts, the problem's lines kept -- read back from the PDF file the
// print dialog chose (kept in the test output folder for a person to see).
class ClientPrintTest : public ClientTest {
 protected:
  std::vector<std::string> Print() {
    PrintDlgAnswer answer;
    answer.pdf_file = quil::test::TestOutputPath(
        std::string("client/") + testing::UnitTest::GetInstance()->current_test_info()->name() +
        ".pdf");
    std::filesystem::create_directories(std::filesystem::path(answer.pdf_file).parent_path());
    std::filesystem::remove(answer.pdf_file);
    SetPrintDlgHook([answer](const PrintDlgCall&) { return answer; });
    SetVirtualLocalDateTime(1994, 3, 17, 13, 45, 0);
    Click(kPrintButton);
    SetPrintDlgHook({});
    EXPECT_EQ(quil::test::PdfPageCount(answer.pdf_file), 1);
    return quil::test::PdfPageTexts(answer.pdf_file);
  }
};

TEST_F(ClientPrintTest, PrintPutsTheRequestOnOnePage) {
  Start();
  SetWindowText(Item(kFromEdit), "Ann Lee");
  SetWindowText(Item(kCategoryEdit), "R&D Printer");
  SetWindowText(Item(kProblemEdit), "Printer jams\r\nevery morning");
  const std::vector<std::string> pages = Print();
  ASSERT_EQ(pages.size(), 1u);
  const std::string& page = pages[0];
  for (const char* expected :
       {"Summona Help Request", "Date/Time Sent:", "03/17/94", "01:45pm", "From:", "Ann Lee",
        "Catagory:", "R&D Printer", "Description:", "Printer jams", "every morning"}) {
    EXPECT_NE(page.find(expected), std::string::npos) << expected << " in:\n" << page;
  }
  // The problem's two lines are two lines of the page.
  EXPECT_LT(page.find("Printer jams"), page.find("every morning"));
  EXPECT_NE(
      page.substr(page.find("Printer jams"), page.find("every morning") - page.find("Printer jams"))
          .find('\n'),
      std::string::npos);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ClientPrintTest, PrintWithEmptyFieldsPrintsTheLabelsDateAndTime) {
  Start();
  const std::vector<std::string> pages = Print();
  ASSERT_EQ(pages.size(), 1u);
  for (const char* expected : {"Summona Help Request", "Date/Time Sent:", "03/17/94", "01:45pm",
                               "From:", "Catagory:", "Description:"}) {
    EXPECT_NE(pages[0].find(expected), std::string::npos) << expected << " in:\n" << pages[0];
  }
}

}  // namespace
}  // namespace summona
