// What every quil subcommand shares: its registration with the option
// parser, the session it runs in, and terminal output. Each subcommand is one
// file in commands/ with a Register function that adds it to the app.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "quilbase.h"

namespace quil::cli {

// Exit statuses of every subcommand.
inline constexpr int kExitOk = 0;
inline constexpr int kExitEngineFailure = 1;  // The warning text is on standard error.
inline constexpr int kExitUsage = 2;

// The user id the session opens with: set by --user before the session
// starts; otherwise derived from the login name (see DefaultUserId).
void SetUserId(std::string user_id);
// The login name cut down to the engine's id rules: only "0"-"9", "@",
// "A"-"Z", "_" and "a"-"z" kept, at most 8 characters, "QUIL" when nothing
// is left.
std::string UserIdFromLogin(std::string_view login);

// The engine session of this run, opened on first use: warnings go to
// standard error, busy notifications to the progress line when standard
// error is a terminal. Returns 0 (after the engine's own message) when the
// engine refuses the session.
QXUSER Session();
void EndSession();

// How the engine's reports reach the person, on standard error: by default
// the cause alone, on one line ("quil: Primary Key value "3" is not
// unique."); with --verbose every entry of the report as the engine wrote
// it. Control characters from data show as \xHH either way.
void SetVerbose(bool on);
// The cause of a report text -- its first entry -- on one line.
std::string CauseOf(std::string_view report);
// A report as quil shows it: its cause, or with --verbose the whole of it.
std::string Rendered(std::string_view report);

// A report on standard error as the engine's reports reach the person.
void PrintReport(std::string_view report);

// While one lives, the reports the engine delivers go into text() instead
// of standard error (a command that prints them in its own form, or later).
class ReportCapture {
 public:
  ReportCapture();
  ~ReportCapture();
  ReportCapture(const ReportCapture&) = delete;
  ReportCapture& operator=(const ReportCapture&) = delete;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  std::string* previous_;
};

// While one lives, the engine's "RESTRICT expression" reads "condition" in
// reports: the condition a person gave with --where is not a RESTRICT.
class ConditionWording {
 public:
  ConditionWording();
  ~ConditionWording();
  ConditionWording(const ConditionWording&) = delete;
  ConditionWording& operator=(const ConditionWording&) = delete;
};

// Ctrl-C in the shell stops the command that runs, not the shell: once
// CatchInterrupts ran, SIGINT only sets a flag that long loops look at.
void CatchInterrupts();
bool Interrupted();
void ClearInterrupt();

// The progress line of quil's own long work ("Importing cust.txt... 120 of
// 240"), on standard error when it is a terminal, gone when the object is.
class ProgressLine {
 public:
  ProgressLine(std::string text, long total);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  void Tick();

 private:
  bool shown_;
};

// Writes Windows-1252 engine text to a terminal stream as UTF-8.
void PrintOut(std::string_view text);
void PrintError(std::string_view text);

// The exit status a subcommand's callback leaves for main().
void SetExitStatus(int status);
int ExitStatus();

// Runs one quil command line (the arguments after the program name, in
// Windows-1252) and returns its exit status. The shell runs its lines
// through it too.
int RunCommandLine(std::vector<std::string> args);

// The subcommands.
void RegisterDate(CLI::App& app);
void RegisterCheck(CLI::App& app);
void RegisterDemo(CLI::App& app);
void RegisterTables(CLI::App& app);
void RegisterSchema(CLI::App& app);
void RegisterShow(CLI::App& app);
void RegisterDo(CLI::App& app);
void RegisterImport(CLI::App& app);
void RegisterExport(CLI::App& app);
void RegisterPackReindex(CLI::App& app);
void RegisterCreate(CLI::App& app);
void RegisterShell(CLI::App& app);
void RegisterReport(CLI::App& app);
void RegisterUpgrade(CLI::App& app);
void RegisterAdd(CLI::App& app);

}  // namespace quil::cli
