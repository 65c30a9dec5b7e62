// quil schema: the engine's listing of a catalog, with --full also the
// optional lines that `quil create --from` reads back, and with --pdf the
// engine's printed listing in a PDF file.
#include <memory>
#include <string>

#include "../catalog.h"
#include "../command.h"
#include "platform/platform.h"

namespace quil::cli {
namespace {

// Prints a catalog's schema as text or, with --pdf, as a PDF document drawn by the engine.
// RunSchema loads the catalog and takes one of the two ways: PrintSchemaPdf gives the engine a
// printer device context, while the text way fetches the listing, extends it for --full and writes
// it to the output.
constexpr const char* kDescription =
    "Prints the schema text of the catalog: every table with its data file, its columns\n"
    "with type, width and default, its primary key, foreign keys and indexes.\n"
    "--full adds, per table, the lines the listing does not show (index name, formats,\n"
    "overflow and conversion settings, column ids, foreign-key options, a derived table's\n"
    "expression); `quil create --help` describes them. `quil schema --full A | quil create\n"
    "B --from -` makes a catalog file equal to A's.\n"
    "--pdf FILE prints the listing as the engine prints it (DB_PrintSchema) into the PDF\n"
    "file FILE instead.";

struct SchemaOptions {
  std::string catalog;
  bool full = false;
  std::string pdf;
};

// The printed listing on the PDF printer, into `file`, in a typewriter face
// so that the columns line up.
bool PrintSchemaPdf(QXUSER user, const std::string& catalog, const std::string& file) {
  // The output file is passed as the port argument, which is how the pages reach `file` without a
  // dialog.
  const HDC dc = CreateDC(kPdfPrinterDriver, kPdfPrinterDevice, file.c_str(), nullptr);
  if (!dc) {
    PrintError("quil schema: cannot print to \"" + file + "\".\n");
    return false;
  }
  // The usual conversion of 9 points to device units: at 600 dots per inch, 9 * 600 / 72 = 75. The
  // minus sign asks for that character height instead of the cell height.
  const HFONT font = CreateFont(-MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL,
                                0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                DRAFT_QUALITY, 0, "Courier New");
  const HFONT previous = SelectObject(dc, font);
  DOCINFO info;
  // Needs to be a named local, because info holds a bare pointer into it until the document has
  // been started.
  const std::string name = "Schema " + catalog;
  info.lpszDocName = name.c_str();
  // Each step runs only if the one before succeeded, so the engine never draws without an open
  // page.
  bool printed = StartDoc(dc, &info) > 0 && StartPage(dc) > 0 &&
                 DB_PRINTSCHEMATEXT(user, catalog.c_str(), dc) != 0;
  printed = printed && EndPage(dc) > 0 && EndDoc(dc) > 0;
  // Drops the unfinished document instead of ending it as if it were complete.
  if (!printed) AbortDoc(dc);
  // The old font goes back first: GDI objects should not be deleted while selected into a device
  // context.
  SelectObject(dc, previous);
  DeleteObject(font);
  DeleteDC(dc);
  if (printed) PrintOut("Wrote " + file + "\n");
  return printed;
}

// Removes each carriage return, wherever it stands, and leaves line feeds as the line ends.
std::string WithoutCarriageReturns(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

int RunSchema(const SchemaOptions& options) {
  CatalogScope catalog;
  if (!catalog.Load(options.catalog)) return kExitEngineFailure;
  // Decided before --full is looked at, so with both options the PDF holds the engine's plain
  // listing and --full has no effect.
  if (!options.pdf.empty()) {
    return PrintSchemaPdf(catalog.user(), catalog.name(), options.pdf) ? kExitOk
                                                                       : kExitEngineFailure;
  }
  auto listing = SchemaListing(catalog.user(), catalog.name());
  if (!listing) return kExitEngineFailure;
  if (options.full) {
    // The extra lines come from the catalog file itself, read by path, and are merged into the
    // listing the engine gave.
    const auto facts = ReadCatalogFacts(catalog.path());
    if (!facts) {
      PrintError("quil schema: cannot read the catalog file \"" + catalog.path() + "\".\n");
      return kExitEngineFailure;
    }
    listing = FullSchemaText(*listing, *facts);
  }
  PrintOut(WithoutCarriageReturns(*listing));
  return kExitOk;
}

}  // namespace

void RegisterSchema(CLI::App& app) {
  auto options = std::make_shared<SchemaOptions>();
  CLI::App* schema = app.add_subcommand("schema", "Print the schema text of a catalog");
  schema->footer(kDescription);
  schema->add_option("CATALOG", options->catalog, "The catalog file")->required();
  schema->add_flag("--full", options->full, "Add the optional lines that quil create reads");
  schema->add_option("--pdf", options->pdf, "Print the listing into this PDF file instead");
  schema->callback([options] { SetExitStatus(RunSchema(*options)); });
}

}  // namespace quil::cli
