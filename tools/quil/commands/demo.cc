// quil demo: makes the demo database -- the support desk's catalog
// "srvca11" and the request client's catalog "summona" -- from the schema
// texts the desk programs ship in data/, and fills them with a few hundred
// requests, their history, categories, contacts and equipment. The data
// come from a fixed seed, so every run makes the same rows.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "../catalog.h"
#include "../command.h"
#include "platform/platform.h"

namespace quil::cli {
namespace {

// Makes two catalogs and fills them with rows drawn from a seeded generator. RunDemo checks the
// directory, arms UndoOnFailure, sets the session's date picture, runs the create command for each
// schema text and leaves both catalogs open; the Fill functions then write rows through RowWriter.
// One Dice passes through the filling steps, so the order of its draws fixes the rows. RowWriter
// remembers its first failure and skips the rest, so each step tests the outcome once at its end.
// Returning before Keep makes UndoOnFailure remove what was made.
constexpr const char* kDescription =
    "Creates DIR (when missing) and in it the support desk's catalog \"srvca11\" in\n"
    "\"srvca11.SC\" and the request client's catalog \"summona\" in \"summona.sc\", defined\n"
    "by the schema texts srvca11.schema.txt and summona.schema.txt (the layout `quil schema\n"
    "--full` prints), with their table files, and fills them with requests, history,\n"
    "categories, contacts, equipment and requests waiting to be answered. The rows are the\n"
    "same on every run. DIR must not hold the two catalogs already.\n"
    "\n"
    "  quil demo demo\n"
    "  quil check demo/srvca11.SC\n"
    "\n"
    "Exit status: 0 when both catalogs were made, 1 when the engine refuses a step (its\n"
    "message on standard error), 2 on a usage error.";

struct DemoOptions {
  std::string directory;
  std::string schemas;  // Empty: the data/ directory of the source tree.
};

// A failure of ours (not the engine's): the message goes to standard error.
int Fail(const std::string& message) {
  PrintError("quil demo: " + message + ".\n");
  return kExitEngineFailure;
}

// Makes one catalog from its schema text exactly as `quil create --from`
// does (the same command runs), then loads and opens it so that its table
// files exist. Returns false after the report of the step that failed.
bool MakeCatalog(QXUSER user, const char* name, const std::string& schema_file,
                 const std::string& catalog_file) {
  if (RunCommandLine({"create", AnsiFromUtf8(catalog_file.c_str()), "--from",
                      AnsiFromUtf8(schema_file.c_str())}) != kExitOk)
    return false;
  // RunCreate ends by unloading the catalog, so it is loaded and opened again here and stays open
  // for the RowWriters. The create step took the catalog's name from the schema text; `name` has
  // to match it.
  return DB_LOADCATALOG(user, name, AnsiFromUtf8(catalog_file.c_str()).c_str()) != 0 &&
         DB_OPENCATALOG(user, name) != 0;
}

// The demo's pseudo-random numbers: a fixed seed and a 32-bit linear
// congruential step, so every run draws the same sequence.
class Dice {
 public:
  // n must be above 0; results run from 0 to n - 1. The unsigned product wraps at 32 bits, which
  // is the generator's modulus. The low 8 bits are dropped because the low bits of such a
  // generator repeat after short periods.
  int Below(int n) {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<int>((state_ >> 8) % static_cast<uint32_t>(n));
  }
  template <typename T, std::size_t N>
  const T& Pick(const std::array<T, N>& items) {
    return items[static_cast<std::size_t>(Below(static_cast<int>(N)))];
  }

 private:
  // Changing the seed, or adding, removing or reordering a draw, changes the rows that follow.
  uint32_t state_ = 19931027u;
};

// Calendar arithmetic on day counts (days since 1 January 1970), enough to
// spread the demo's dates over the desk's working days.
int64_t DayCount(int year, int month, int day) {
  // Years are counted from March, so a leap day falls at a year's end and January and February
  // belong to the year before. For 4 January 1993, y is 1992.
  const int64_t y = month <= 2 ? year - 1 : year;
  // An era is 400 years, after which the Gregorian calendar repeats. Subtracting 399 from a
  // negative year makes the truncating division round down. 1992 gives era 4 and year_of_era 392.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t year_of_era = y - era * 400;
  // Months from March run 31, 30, 31, 30, 31 days in groups of 153, which the fraction reproduces.
  // January is month 10: (153 * 10 + 2) / 5 = 306, and the 4th makes it 309.
  const int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // 146097 days make an era, and 719468 days lie between 1 March of year 0 and 1 January 1970. For
  // 4 January 1993 this is 4 * 146097 + 143484 - 719468 = 8404.
  return era * 146097 + day_of_era - 719468;
}

// The inverse of DayCount: 8404 gives z 727872, era 4 and day_of_era 143484, and ends as 19930104.
std::string DateString(int64_t count) {
  const int64_t z = count + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t day_of_era = z - era * 146097;
  // Takes out the leap days before dividing by 365, so that the last day of a leap year does not
  // count as the next year: 143484 - 98 + 3 - 0 = 143389, and / 365 is 392.
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Undoes the month formula: day_of_year 309 gives (1545 + 2) / 153 = 10, and the lines below
  // turn month 10 counted from March into January, with the year moved up by one.
  const int64_t mp = (5 * day_of_year + 2) / 153;
  const int64_t day = day_of_year - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", static_cast<int>(year), static_cast<int>(month),
                static_cast<int>(day));
  return text;
}

// Moves a day count forward to a Monday-to-Friday day (1 January 1970 was
// a Thursday).
int64_t WorkingDay(int64_t count) {
  // (count + 4) % 7 is 0 on Sunday and 6 on Saturday, as day 0, a Thursday, gives 4. Saturday 9
  // January 1993, count 8409, moves on two days to Monday, 8411. A weekday comes back unchanged.
  while ((count + 4) % 7 == 0 || (count + 4) % 7 == 6)
    ++count;
  return count;
}

// Besides the category tables, these names fill the category column of the requests and the %s of
// the problem texts.
constexpr std::array<const char*, 14> kSoftware = {"Word Processing",
                                                   "Spreadsheet",
                                                   "Database",
                                                   "Electronic Mail",
                                                   "Accounting",
                                                   "Desktop Publishing",
                                                   "Terminal Emulation",
                                                   "Network Client",
                                                   "Windows",
                                                   "DOS",
                                                   "Virus Scanner",
                                                   "Backup",
                                                   "Graphics",
                                                   "Project Planning"};

constexpr std::array<const char*, 12> kHardware = {
    "Printer",      "Monitor", "Keyboard", "Mouse",   "Hard Disk",    "Floppy Drive",
    "Network Card", "Modem",   "Memory",   "Scanner", "Power Supply", "Tape Drive"};

constexpr std::array<const char*, 36> kPeople = {
    "Alice Brennan",   "Tom Okafor",      "Maria Lindqvist", "George Petrakis", "Ruth Delaney",
    "Sanjay Mehta",    "Hannah Kowalski", "Luis Ortega",     "Peggy Nakamura",  "Frank Zeller",
    "Irene Dubois",    "Walter Haines",   "Carmen Ruiz",     "Derek Whitfield", "Yuki Tanabe",
    "Martin Kraus",    "Olga Ivanova",    "Ben Adeyemi",     "Susan Marsh",     "Paolo Conti",
    "Nora Fitzgerald", "Victor Lam",      "Janet Oyelaran",  "Harold Briggs",   "Ingrid Solberg",
    "Kevin O'Rourke",  "Dolores Vega",    "Arthur Pembroke", "Mei Chen",        "Stanley Novak",
    "Grace Mbeki",     "Roland Fischer",  "Linda Ashworth",  "Omar Haddad",     "Clara Jensen",
    "Philip Moreau"};

constexpr std::array<const char*, 6> kStaff = {"Dave Rollins", "Karen Hsu", "Mike Brandt",
                                               "Ellen Shaw",   "Raj Patel", "Joan Mercer"};

// Problem descriptions; "%s" stands for the category.
constexpr std::array<const char*, 10> kSoftwareProblems = {
    "%s stops with an application error when I save a file to the network drive.",
    "%s has been very slow since the upgrade; opening a document takes two minutes.",
    "Cannot print from %s. The job sits in the Print Manager queue and never starts.",
    "%s asks for the licence disk every time it starts.",
    "Installing %s on the new machine fails at disk 3 of 5 with a read error.",
    "%s shows the wrong date on everything entered since Monday.",
    "The toolbar in %s has disappeared and I cannot find how to bring it back.",
    "New employee starting next week needs %s set up on her machine.",
    "%s says there is not enough memory, although nothing else is running.",
    "After the network was changed on Friday %s cannot find its data files."};

// Each pattern holds one %s, since Format replaces the first only.
constexpr std::array<const char*, 8> kHardwareProblems = {
    "The %s makes a grinding noise and stops working after a few minutes.",
    "%s not recognised since the machine was moved to the second floor.",
    "%s works only now and then; it was fine until last week.",
    "We need a replacement %s for the reception desk.",
    "The %s gives an error message at start-up and the machine will not boot.",
    "Coffee was spilled on the %s this morning.",
    "The %s on the shared machine in the mail room is dead.",
    "%s drivers missing after the operating system was reinstalled."};

constexpr std::array<const char*, 10> kFixes = {
    "Reinstalled the program from the master disks and restored the user's settings.",
    "Replaced the cable. Tested for an hour without a fault.",
    "Installed the current driver release and restarted the machine.",
    "Cleared the print queue, reset the printer and printed a test page.",
    "Showed the user the menu option; no fault found.",
    "Ordered a replacement part and fitted it when it arrived.",
    "Freed disk space and ran the disk checker; two lost clusters recovered.",
    "Changed the memory manager settings in CONFIG.SYS and AUTOEXEC.BAT.",
    "Mapped the network drive again and added it to the login script.",
    "Cleaned the unit and checked every connection; working again."};

// Fills one table row by row through the row buffer.
class RowWriter {
 public:
  // A table that cannot be opened leaves table_ at 0; ok() then stays false and every later call
  // does nothing.
  RowWriter(QXUSER user, const char* table) : user_(user), table_(DB_OPENTABLE(user, table)) {}
  ~RowWriter() {
    if (table_ != 0) DB_CLOSETABLE(user_, table_);
  }
  // A copy would close the same table handle a second time.
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;

  bool ok() const { return ok_ && table_ != 0; }
  RowWriter& Begin() {
    // Clearing first matters because Text and Date skip empty values: without it a skipped column
    // could carry over the value of the row before.
    if (ok()) ok_ = DB_BUFFERCLEAR(user_, table_) != 0;
    return *this;
  }
  RowWriter& Text(const char* column, const std::string& text) {
    // The first refusal sets ok_ to false for good, so chained calls after it fall through and no
    // half-filled row is added.
    if (ok() && !text.empty()) ok_ = DB_PUTTEXT(user_, table_, column, text.c_str()) != 0;
    return *this;
  }
  // A date string "YYYYMMDD" (the session's date picture); empty for none.
  RowWriter& Date(const char* column, const std::string& date) {
    if (ok() && !date.empty()) ok_ = DB_PUTDATE(user_, table_, column, date.c_str()) != 0;
    return *this;
  }
  void Add() {
    if (ok()) ok_ = DB_BUFFERADD(user_, table_) != 0;
  }

 private:
  QXUSER user_;
  QXTABLE table_;
  bool ok_ = true;
};

// The pattern with its "%s" replaced by `value`.
std::string Format(const char* pattern, const char* value) {
  std::string text = pattern;
  const std::size_t at = text.find("%s");
  // A plain text replacement, so percent signs in `value` have no meaning.
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

// One request as the desk keeps it, open or finished.
struct Request {
  // Dates are YYYYMMDD strings. An empty field means not yet known, and RowWriter leaves its
  // column alone.
  std::string type, category, description, originator, date, assigned, assigned_date, number,
      urgency, completed, completed_date, fix;
};

// `taken` is the request's day count. Finished requests get an assignee, both dates and a fix;
// others get as far as the stage drawn for them.
Request MakeRequest(Dice& dice, int number, int64_t taken, bool finished) {
  Request request;
  const bool software = dice.Below(100) < 65;
  request.type = software ? "Software" : "Hardware";
  request.category = software ? dice.Pick(kSoftware) : dice.Pick(kHardware);
  request.description =
      Format(software ? dice.Pick(kSoftwareProblems) : dice.Pick(kHardwareProblems),
             request.category.c_str());
  request.originator = dice.Pick(kPeople);
  request.date = DateString(taken);
  request.number = std::to_string(number);
  // Ten entries act as weights: 1 and 5 come up once in ten, 2 and 4 twice, 3 four times.
  static constexpr std::array<const char*, 10> kUrgency = {"1", "2", "2", "3", "3",
                                                           "3", "3", "4", "4", "5"};
  request.urgency = dice.Pick(kUrgency);
  // A finished request makes no draw here; its 3 is a filler, which is why the tests below also
  // ask for `finished`.
  const int stage = finished ? 3 : dice.Below(10);  // 0-3 new, 4-8 assigned, 9 done.
  request.completed = "No";
  if (stage >= 4 || finished) {
    request.assigned = dice.Pick(kStaff);
    // Zero to two days after the request, moved on past a weekend: taken on a Friday with 1 drawn,
    // it is assigned on Monday.
    request.assigned_date = DateString(WorkingDay(taken + dice.Below(3)));
  }
  if (stage == 9 || finished) {
    request.completed = "Yes";
    request.completed_date = DateString(WorkingDay(taken + 1 + dice.Below(12)));
    request.fix = dice.Pick(kFixes);
  }
  return request;
}

void WriteRequest(RowWriter& rows, const Request& request) {
  // Begin and Add frame the row. Fields still empty, such as `fix` on a new request, are passed
  // all the same and skipped by RowWriter.
  rows.Begin()
      .Text("type", request.type)
      .Text("type_lb", request.category)
      .Text("descrip", request.description)
      .Text("orign", request.originator)
      .Date("date", request.date)
      .Text("assigned", request.assigned)
      .Text("number", request.number)
      .Text("urgency", request.urgency)
      .Text("completed", request.completed)
      .Date("assigned_date", request.assigned_date)
      .Date("completed_date", request.completed_date)
      .Text("fix", request.fix)
      .Add();
}

constexpr int kHistoryRequests = 180;
constexpr int kOpenRequests = 240;

// Finished requests from January 1993 on, then the open ones of the last
// weeks before 30 June 1994, numbered in the order they were taken.
bool FillRequests(QXUSER user, Dice& dice) {
  RowWriter history(user, "history");
  RowWriter open(user, "srvca");
  int64_t day = DayCount(1993, 1, 4);
  for (int number = 1; number <= kHistoryRequests; ++number) {
    // Steps of 0 to 2 days let several requests share a date and never go backwards.
    day = WorkingDay(day + dice.Below(3));
    WriteRequest(history, MakeRequest(dice, number, day, true));
  }
  day = DayCount(1994, 3, 1);
  for (int number = kHistoryRequests + 1; number <= kHistoryRequests + kOpenRequests; ++number) {
    // The day moves on for about one request in three, so roughly three requests share a date.
    if (dice.Below(3) == 0) day = WorkingDay(day + 1);
    WriteRequest(open, MakeRequest(dice, number, day, false));
  }
  return history.ok() && open.ok();
}

bool FillCategories(QXUSER user) {
  RowWriter software(user, "sware");
  for (const char* name : kSoftware)
    software.Begin().Text("sware_name", name).Add();
  RowWriter hardware(user, "hware");
  for (const char* name : kHardware)
    hardware.Begin().Text("hware_name", name).Add();
  return software.ok() && hardware.ok();
}

struct Contact {
  const char* name;
  const char* phone;
  const char* fax;
  const char* bbs;
};

// An empty number means the contact has none; Text then leaves the column as the cleared buffer
// has it.
constexpr std::array<Contact, 12> kContacts = {{
    {"Harbor Computer Repair", "(312) 555-0147", "(312) 555-0148", ""},
    {"Lakeside Office Supply", "(312) 555-0190", "(312) 555-0191", ""},
    {"Metro Network Services", "(708) 555-0112", "(708) 555-0113", "(708) 555-0119"},
    {"Printer Hotline", "(800) 555-0175", "", "(800) 555-0176"},
    {"Disk Recovery Lab", "(312) 555-0133", "(312) 555-0134", ""},
    {"Software Licensing Desk", "(800) 555-0160", "(800) 555-0161", "(800) 555-0162"},
    {"Building Maintenance", "x4410", "", ""},
    {"Purchasing", "x4302", "x4399", ""},
    {"Telephone Company", "(312) 555-0100", "", ""},
    {"Modem Technical Line", "(800) 555-0128", "", "(800) 555-0129"},
    {"Training Centre", "(312) 555-0181", "(312) 555-0182", ""},
    {"Cabling Contractor", "(708) 555-0155", "(708) 555-0156", ""},
}};

bool FillContacts(QXUSER user) {
  RowWriter rows(user, "contact");
  for (const Contact& contact : kContacts) {
    rows.Begin()
        .Text("name", contact.name)
        .Text("phone", contact.phone)
        .Text("fax", contact.fax)
        .Text("bbs", contact.bbs)
        .Add();
  }
  return rows.ok();
}

struct Model {
  const char* prefix;
  const char* name;
};

// Order matters: FillEquipment derives id ranges from the position modulo 3. The two PC entries (0
// and 1) and the two PR entries (3 and 4) fall in different ranges.
constexpr std::array<Model, 8> kModels = {{
    {"PC", "486DX2/66 Desktop"},
    {"PC", "386SX/25 Desktop"},
    {"NB", "486SL Notebook"},
    {"PR", "Laser Printer 8 ppm"},
    {"PR", "Dot Matrix Printer"},
    {"MN", "15in SVGA Monitor"},
    {"MD", "14400 Baud Modem"},
    {"SC", "Flatbed Scanner"},
}};

bool FillEquipment(QXUSER user, Dice& dice) {
  RowWriter rows(user, "equip");
  std::array<int, kModels.size()> serials{};
  for (int i = 0; i < 40; ++i) {
    const std::size_t model =
        static_cast<std::size_t>(dice.Below(static_cast<int>(kModels.size())));
    char id[16];
    // The model's counter plus 0, 100 or 200 by its position. The first 386SX/25 (position 1) is
    // PC-101, the first 486DX2/66 PC-001; with 40 rows no counter reaches 100, so ids do not
    // repeat.
    std::snprintf(id, sizeof id, "%s-%03d", kModels[model].prefix,
                  ++serials[model] + 100 * static_cast<int>(model % 3));
    char serial[32];
    std::snprintf(serial, sizeof serial, "SN %04d-%04d-%02d", 1000 + dice.Below(9000),
                  dice.Below(10000), dice.Below(100));
    // 1 June 1990 plus at most 1399 days ends on 31 March 1994.
    const int64_t bought = WorkingDay(DayCount(1990, 6, 1) + dice.Below(1400));
    rows.Begin()
        .Text("id_num", id)
        .Text("name", kModels[model].name)
        .Text("ss_num", serial)
        .Date("date", DateString(bought))
        .Add();
  }
  return rows.ok();
}

bool FillLater(QXUSER user, Dice& dice) {
  RowWriter rows(user, "later");
  for (int i = 0; i < 5; ++i) {
    const bool software = dice.Below(2) == 0;
    const std::string category = software ? dice.Pick(kSoftware) : dice.Pick(kHardware);
    std::string problem = Format(
        software ? dice.Pick(kSoftwareProblems) : dice.Pick(kHardwareProblems), category.c_str());
    // A request typed in the client holds its line breaks as CR CR LF.
    if (i % 2 == 0) problem += "\r\r\nPlease call me back before noon.";
    rows.Begin()
        .Text("problem", problem)
        .Text("name", dice.Pick(kPeople))
        .Text("catagory", category)
        .Add();
  }
  return rows.ok();
}

// Software and hardware names go into one table here, 14 + 12 = 26 rows, with nothing written to
// tell the two kinds apart.
bool FillClientCategories(QXUSER user) {
  RowWriter rows(user, "catagory");
  for (const char* name : kSoftware)
    rows.Begin().Text("name", name).Add();
  for (const char* name : kHardware)
    rows.Begin().Text("name", name).Add();
  return rows.ok();
}

// What a demo that fails part-way made goes again: the files it added to
// the directory, and the directories it made for it (`directory` is
// absolute and normal).
class UndoOnFailure {
 public:
  // Has to be built before the directory is created: it records what exists at that moment.
  explicit UndoOnFailure(std::filesystem::path directory) : directory_(std::move(directory)) {
    std::error_code error;
    existed_ = std::filesystem::exists(directory_, error);
    if (!existed_) {
      // The outermost of the directories that are not there yet.
      made_ = directory_;
      // With only /a there, /a/b/c climbs to /a/b, since the parent /a exists. Removing made_ then
      // takes away the whole new chain.
      while (made_.has_relative_path() && !std::filesystem::exists(made_.parent_path(), error))
        made_ = made_.parent_path();
      return;
    }
    for (const auto& entry : std::filesystem::directory_iterator(directory_, error))
      before_.insert(entry.path().filename());
    // A directory that cannot be listed keeps everything: nothing in it
    // could be told apart as new.
    if (error) kept_ = true;
  }
  ~UndoOnFailure() {
    if (kept_) return;
    std::error_code error;
    if (!existed_) {
      // The error code overload keeps a failed removal from throwing out of a destructor.
      std::filesystem::remove_all(made_, error);
      return;
    }
    for (const auto& entry : std::filesystem::directory_iterator(directory_, error)) {
      // New is told by name: what the constructor listed stays, anything else goes, subdirectories
      // with their contents.
      if (!before_.contains(entry.path().filename())) std::filesystem::remove_all(entry, error);
    }
  }
  UndoOnFailure(const UndoOnFailure&) = delete;
  UndoOnFailure& operator=(const UndoOnFailure&) = delete;
  void Keep() { kept_ = true; }

 private:
  std::filesystem::path directory_;
  std::filesystem::path made_;
  bool existed_ = false;
  std::set<std::filesystem::path> before_;
  bool kept_ = false;
};

int RunDemo(const DemoOptions& options) {
  namespace fs = std::filesystem;
  std::error_code error;
  // Paths cross to the file system as UTF-8 and to the engine as ANSI.
  const fs::path target = Utf8FromAnsi(options.directory);
  // Binary-column files need absolute paths, so the catalogs get them.
  const fs::path absolute = fs::absolute(target, error).lexically_normal();
  std::string directory = absolute.string();
  if (!directory.ends_with("/")) directory += "/";
  if (const std::string problem = DirectoryProblem(AnsiFromUtf8(directory)); !problem.empty()) {
    PrintError("quil demo: " + problem + " Nothing was made.\n");
    return kExitEngineFailure;
  }
  UndoOnFailure undo(absolute);
  fs::create_directories(target, error);
  if (error) return Fail("cannot create the directory \"" + options.directory + "\"");
  const std::string schemas =
      (options.schemas.empty() ? std::string(QUIL_DATA_DIR) : Utf8FromAnsi(options.schemas)) + "/";
  const QXUSER user = Session();
  if (user == 0) return kExitEngineFailure;
  // RowWriter::Date hands over YYYYMMDD strings, so the session must read dates in that picture
  // before rows are written.
  if (DB_SETDEFAULTDATEFORMAT(user, "YYYYMMDD") == 0) return kExitEngineFailure;
  if (!MakeCatalog(user, "srvca11", schemas + "srvca11.schema.txt", directory + "srvca11.SC") ||
      !MakeCatalog(user, "summona", schemas + "summona.schema.txt", directory + "summona.sc"))
    return kExitEngineFailure;
  Dice dice;
  // Of these, FillRequests, FillEquipment and FillLater draw from the dice; changing their order
  // would change the rows.
  if (!FillRequests(user, dice) || !FillCategories(user) || !FillContacts(user) ||
      !FillEquipment(user, dice) || !FillLater(user, dice) || !FillClientCategories(user))
    return kExitEngineFailure;
  // Any return between the making of `undo` and this line removes the new files.
  undo.Keep();
  PrintOut(AnsiFromUtf8("Made the catalogs \"srvca11\" (" + directory +
                        "srvca11.SC) and \"summona\" (" + directory + "summona.sc).\n"));
  return kExitOk;
}

}  // namespace

void RegisterDemo(CLI::App& app) {
  // Held by the callback, which runs after this function has returned.
  auto options = std::make_shared<DemoOptions>();
  CLI::App* demo = app.add_subcommand("demo", "Create the demo database of the support desk");
  demo->footer(kDescription);
  demo->add_option("DIR", options->directory, "The directory to make the catalogs in")->required();
  demo->add_option("--schemas", options->schemas,
                   "The directory of the schema texts (default: the source tree's data/)");
  demo->callback([options] { SetExitStatus(RunDemo(*options)); });
}

}  // namespace quil::cli
