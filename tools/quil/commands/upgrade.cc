// quil upgrade: the one command that brings a catalog's files in line with
// it -- restructure after a changed definition, missing data or index
// files, a previous release's tables, files without a backup copy. It shows
// the plan, keeps a copy of every file the work may rewrite, asks (or takes
// --yes), and then opens the catalog, which does the work.
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "../catalog.h"
#include "../command.h"
#include "../text.h"
#include "platform/platform.h"

namespace quil::cli {
namespace {

// Plans, backs up and then performs the work that opening a catalog entails. RunUpgrade loads the
// catalog without opening it, asks for the plan, and stops there if the plan is empty. Otherwise
// it lists the files to keep, prints the plan and gets consent from --yes or the prompt. The
// copies must be complete before DB_OPENCATALOG is called, because that call is what changes the
// files.
constexpr const char* kDescription =
    "Shows what opening CATALOG would do to its files -- tables restructured after a change\n"
    "of the catalog (with how many values change, and the first that could not be\n"
    "converted), data files made or converted, files adopted, index files built, the backup\n"
    "copy \".sco\" written -- and, once you agree (or with --yes), does it. Before any file\n"
    "changes, a copy of the catalog's files as they are is kept in a folder beside the\n"
    "catalog file, CATALOG.upgrade-YYYYMMDD-HHMMSS. Every other command refuses a catalog\n"
    "that needs such work and says so; only upgrade does it.\n"
    "\n"
    "  quil upgrade demo/srvca11.SC\n"
    "  quil upgrade --yes demo/srvca11.SC\n"
    "\n"
    "Exit status: 0 when the catalog needs no work or the work was done, 1 when it was not\n"
    "done (declined, or the engine refused; the files are as they were), 2 on a usage error.";

struct UpgradeOptions {
  std::string catalog;
  bool yes = false;
};

// The files the work may rewrite that exist: the catalog's own, every
// table's files, and index files of the tables' index names beyond the
// catalog's count (an index the change dropped).
std::vector<std::filesystem::path> FilesToKeep(const std::string& path) {
  // The catalog file is the first entry whatever follows, and the only one when its facts cannot
  // be read.
  std::vector<std::filesystem::path> files = {std::filesystem::path(Utf8FromAnsi(path))};
  std::set<std::string> seen;
  const std::optional<dbcheck::CatalogFile> facts = ReadCatalogFacts(path);
  if (!facts) return files;
  for (const std::string& file : CatalogFiles(*facts, path)) {
    // Full paths in upper case, so that the directory scan below matches them whatever case the
    // disk uses.
    if (FileExists(file)) seen.insert(Upper(file));
  }
  const std::filesystem::path directory = std::filesystem::path(Utf8FromAnsi(path)).parent_path();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    if (!entry.is_regular_file()) continue;
    // Names from the file system are UTF-8 and the catalog's are ANSI; they are converted before
    // they are compared.
    const std::string name = AnsiFromUtf8(entry.path().filename().string());
    const std::string full = AnsiFromUtf8(entry.path().string());
    bool keep = seen.contains(Upper(full));
    for (const dbcheck::CatalogTable& table : facts->tables) {
      const std::string stem = Upper(table.index_name);
      const std::string upper = Upper(name);
      // Looser than the listing in the tables command: the three characters before the extension
      // need not be digits. For index name CALLS, "calls004.ndx" is kept (5 + 7 = 12 characters)
      // even if the catalog no longer counts it. An empty index name is skipped, as it would match
      // any seven-character name with such an extension.
      keep = keep || (!stem.empty() && upper.size() == stem.size() + 7 && upper.starts_with(stem) &&
                      (upper.ends_with(".NDX") || upper.ends_with(".NTX")));
    }
    // The catalog file is already in the list. A second entry would make KeepCopies fail, since
    // copy_file does not overwrite an existing file by default.
    if (keep && Upper(full) != Upper(path)) files.push_back(entry.path());
  }
  return files;
}

std::string Timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Copies `files` into a new folder beside the catalog file, with their
// times; the folder, or nullopt (after saying why, with nothing left).
std::optional<std::filesystem::path> KeepCopies(const std::string& path,
                                                const std::vector<std::filesystem::path>& files) {
  const std::filesystem::path catalog(Utf8FromAnsi(path));
  // "demo/srvca11.SC" gives a folder such as "demo/srvca11.upgrade-20240131-094500", in local
  // time.
  const std::filesystem::path folder =
      catalog.parent_path() / (catalog.stem().string() + ".upgrade-" + Timestamp());
  std::error_code error;
  // Also false when the folder already exists, so a second run within the same second stops here
  // and does not mix its copies with the first.
  if (!std::filesystem::create_directory(folder, error)) {
    PrintError("quil upgrade: cannot make \"" + AnsiFromUtf8(folder.string()) +
               "\" for the copies; nothing was changed.\n");
    return std::nullopt;
  }
  for (const std::filesystem::path& file : files) {
    const std::filesystem::path copy = folder / file.filename();
    if (!std::filesystem::copy_file(file, copy, error)) break;
    std::filesystem::last_write_time(copy, std::filesystem::last_write_time(file, error), error);
    if (error) break;
  }
  // Set only when the loop broke off; a successful call clears the code.
  if (error) {
    PrintError("quil upgrade: cannot copy the files into \"" + AnsiFromUtf8(folder.string()) +
               "\" (" + error.message() + "); nothing was changed.\n");
    // The message has to be printed before this call, which reuses the error code. Half a set of
    // copies is not left behind.
    std::filesystem::remove_all(folder, error);
    return std::nullopt;
  }
  return folder;
}

// The person's answer, when standard input is a terminal.
bool Agreed() {
  // Input from a pipe or file is never taken as an answer; --yes skips this function altogether.
  if (isatty(STDIN_FILENO) == 0) {
    PrintError(
        "quil upgrade: nothing was changed; run it with --yes to do the work without "
        "being asked.\n");
    return false;
  }
  PrintOut("Do it? [y/N] ");
  std::string answer;
  // End of input (Ctrl-D) counts as an empty answer, and so as no. Only "y" or "yes" agrees, in
  // any case and with blanks around it.
  if (!std::getline(std::cin, answer)) answer.clear();
  answer = Upper(std::string(Trim(answer)));
  if (answer == "Y" || answer == "YES") return true;
  PrintOut("Nothing was changed.\n");
  return false;
}

int RunUpgrade(const UpgradeOptions& options) {
  CatalogScope catalog;
  if (!catalog.Load(options.catalog)) return kExitEngineFailure;
  const std::optional<OpeningPlan> plan = PlanOpening(catalog.user(), catalog.name());
  if (!plan) return kExitEngineFailure;
  // Leaves before the question and the copies, so a catalog in order gets no backup folder.
  if (plan->lines.empty()) {
    PrintOut("Catalog \"" + catalog.name() + "\" needs no work.\n");
    return kExitOk;
  }
  std::string text = "Opening catalog \"" + catalog.name() + "\" will do this:\n";
  for (const std::string& line : plan->lines)
    text += "  " + line + "\n";
  // The same list is counted for the message and copied later, so the number shown is the number
  // of files kept.
  const std::vector<std::filesystem::path> files = FilesToKeep(catalog.path());
  text += "A copy of its " + std::to_string(files.size()) +
          " files as they are is kept first, in a folder beside the catalog file.\n";
  PrintOut(text);
  // Declining ends with the same status as a refusal by the engine, so a script sees that the work
  // was not done.
  if (!options.yes && !Agreed()) return kExitEngineFailure;
  const std::optional<std::filesystem::path> folder = KeepCopies(catalog.path(), files);
  if (!folder) return kExitEngineFailure;
  const std::string kept = AnsiFromUtf8(folder->string());
  // Zero means failure. The folder of copies stays in both outcomes, and both messages name it.
  if (DB_OPENCATALOG(catalog.user(), catalog.name().c_str()) == 0) {
    PrintError(
        "quil upgrade: the work was not done; the files are as they were (their copies "
        "are in \"" +
        kept + "\").\n");
    return kExitEngineFailure;
  }
  PrintOut("Done. The files as they were are in \"" + kept + "\".\n");
  return kExitOk;
}

}  // namespace

void RegisterUpgrade(CLI::App& app) {
  // Shared with the callback, which runs after this function has returned; the parser writes into
  // these fields before that.
  auto options = std::make_shared<UpgradeOptions>();
  CLI::App* upgrade = app.add_subcommand(
      "upgrade", "Show the work a catalog's files need, keep copies of them and do it");
  upgrade->footer(kDescription);
  upgrade->add_option("CATALOG", options->catalog, "The catalog file")->required();
  upgrade->add_flag("--yes,-y", options->yes, "Do the work without asking");
  upgrade->callback([options] { SetExitStatus(RunUpgrade(*options)); });
}

}  // namespace quil::cli
