// The engine's C interface: every export of libquilbase.so with its
// documented upper-case name and argument order, the ordinal of every export,
// and the types shared with programs. This is the one engine header programs
// include (with platform/platform.h for windows and device contexts).
//
// Conventions of every export: it returns 1, a handle or a count on success
// and 0 on failure; nothing is ever thrown across this interface. A failure
// is added to the calling session's warning list and delivered at once by
// message box (caption "RDBMS") or by the session's warning procedure, unless
// the session has switched immediate delivery off. Texts are zero-terminated
// Windows-1252.
#pragma once

#include <stdint.h>

#include "platform/api/gdi.h"
#include "platform/api/types.h"

#define QUIL_EXPORT extern "C" __attribute__((visibility("default")))

// Handles. 0 is never a valid handle.
typedef uint16_t QXUSER;      // A session (DB_INIT).
typedef uint16_t QXCATALOG;   // A catalog being defined (DB_CREATECATALOG).
typedef uint16_t QXTABLEDEF;  // A table definition (DB_DEFINETABLE, DB_QXTABLEHANDLE).
typedef uint16_t QXTABLE;     // An open table (DB_OPENTABLE).
typedef uint16_t QXREPORT;    // A report (RPT_INIT).

// The 48-bit real of the interface: byte 0 is the exponent with bias 129 (0
// means the value 0); bytes 1..5 hold 39 bits of mantissa, least significant
// byte first, with the sign in the top bit of byte 5. The value is
// (-1)^sign * 2^(e - 129) * (1 + m / 2^39).
typedef struct Real48 {
  uint8_t bytes[6];
} Real48;

// Conversions between Real48 and double. RealFromDouble rounds to the
// nearest 39-bit mantissa; magnitudes below the smallest Real48 become 0 and
// magnitudes above the largest saturate to it (a Real48 has no infinity).
QUIL_EXPORT double QUIL_REALTODOUBLE(Real48 value);
QUIL_EXPORT Real48 QUIL_DOUBLETOREAL(double value);

// The procedure that receives delivered warning text (DB_SETWARNINGPROC). The
// text is valid only during the call.
typedef void (*QXWARNINGPROC)(const char* text);

// The ordinal of every export. Ordinals are fixed: programs written against
// the ordinal table find the exports through QUIL_GetProcByOrdinal.
enum QuilOrdinal {
  QXORD_DB_INIT = 1,
  QXORD_DB_SETWORKDIRECTORY = 2,
  QXORD_DB_SETDEFAULTDATEFORMAT = 3,
  QXORD_DB_SETNOTIFYWINDOW = 4,
  QXORD_DB_SETWARNINGPROC = 5,
  QXORD_DB_ENABLEERRORHANDLING = 6,
  QXORD_DB_WARNING = 7,
  QXORD_DB_CLEARWARNINGS = 8,
  QXORD_DB_CREATECATALOG = 9,
  QXORD_DB_DEFINETABLE = 10,
  QXORD_DB_DEFINEDERIVEDTABLE = 11,
  QXORD_DB_DEFINECOLUMN = 12,
  QXORD_DB_DEFINEPK = 13,
  QXORD_DB_DEFINEFK = 14,
  QXORD_DB_DEFINEINDEX = 15,
  QXORD_DB_SETCHARACTEROVERFLOWS = 16,
  QXORD_DB_SETNUMERICOVERFLOWS = 17,
  QXORD_DB_SETCONVERSIONERRORS = 18,
  QXORD_DB_WRITECATALOG = 19,
  QXORD_DB_WRITESCHEMATEXTFILE = 20,
  QXORD_DB_LOADCATALOG = 21,
  QXORD_DB_SETTABLEPATH = 22,
  QXORD_DB_SETTABLEPATHALL = 23,
  QXORD_DB_SETINDEXPATH = 24,
  QXORD_DB_SETINDEXPATHALL = 25,
  QXORD_DB_OPENCATALOG = 26,
  QXORD_DB_UNLOADCATALOG = 27,
  QXORD_DB_CREATEDERIVEDTABLE = 28,
  QXORD_DB_OPENTABLE = 29,
  QXORD_DB_OPENPHYSICALFILES = 30,
  QXORD_DB_CLOSEPHYSICALFILES = 31,
  QXORD_DB_SETORDER = 32,
  QXORD_DB_IMPORTASCII = 33,
  QXORD_DB_IMPORTASCIIDELIMITED = 34,
  QXORD_DB_EXPORTASCII = 35,
  QXORD_DB_EXPORTASCIIDELIMITED = 36,
  QXORD_DB_ADDROW = 37,
  QXORD_DB_DELETEROW = 38,
  QXORD_DB_UPDATEROW = 39,
  QXORD_DB_GETFIRSTROW = 40,
  QXORD_DB_GETNEXTROW = 41,
  QXORD_DB_GETTEXT = 42,
  QXORD_DB_GETTEXTLENGTH = 43,
  QXORD_DB_GETNUMROWS = 44,
  QXORD_DB_GETNUMDELETIONS = 45,
  QXORD_DB_GETINT = 46,
  QXORD_DB_GETREAL = 47,
  QXORD_DB_GETDATE = 48,
  QXORD_DB_GETFORMATTEDDATE = 49,
  QXORD_DB_NUMCOLUMNS = 50,
  QXORD_DB_CLOSETABLE = 51,
  QXORD_DB_BEGINWORK = 52,
  QXORD_DB_COMMITWORK = 53,
  QXORD_DB_ROLLBACKWORK = 54,
  QXORD_DB_EXIT = 55,
  QXORD_DB_ADDWARNING = 56,
  QXORD_DB_LOADLISTBOX_TABLES = 57,
  QXORD_DB_LOADLISTBOX_COLUMNS = 58,
  QXORD_DB_DROPTABLE = 59,
  QXORD_DB_COLUMNNAME = 60,
  QXORD_DB_COLUMNWIDTH = 61,
  QXORD_DB_GETREFSIZE = 62,
  QXORD_DB_MAKEROWREF = 63,
  QXORD_DB_GETROWBYREF = 64,
  QXORD_DB_GETPREVROW = 65,
  QXORD_DB_GETLASTROW = 66,
  QXORD_DB_GETTEXT_POS = 67,
  QXORD_DB_GETTEXTLENGTH_POS = 68,
  QXORD_DB_COLUMNTYPE = 69,
  QXORD_DB_COLUMNPOS = 70,
  QXORD_DB_TABLETYPE = 71,
  QXORD_DB_UPDATEROWS = 72,
  QXORD_DB_DELETEROWS = 73,
  QXORD_DB_GETFIRSTROWWHERE = 74,
  QXORD_DB_GETLASTROWWHERE = 75,
  QXORD_DB_GETNEXTROWWHERE = 76,
  QXORD_DB_GETPREVROWWHERE = 77,
  QXORD_DB_DO = 78,
  QXORD_DB_TRANSACTIONINPROGRESS = 79,
  QXORD_DB_QUALIFIEDCOLUMNNAME = 80,
  QXORD_DB_QXTABLEHANDLE = 81,
  QXORD_DB_QXNUMCOLUMNS = 82,
  QXORD_DB_QXCOLNAME = 83,
  QXORD_DB_QXCOLWIDTH = 84,
  QXORD_DB_QXQUALIFIEDCOLNAME = 85,
  QXORD_DB_QXCOLTYPE = 86,
  QXORD_DB_QXCOLDECIMALS = 87,
  QXORD_DB_CLOSECATALOG = 88,
  QXORD_DB_QXCOLPOS = 89,
  QXORD_DB_TABLETOLISTBOX = 90,
  QXORD_DB_DATATOLISTBOX = 91,
  QXORD_DB_IMPORTDBASE = 92,
  QXORD_DB_EDITATTACH = 93,
  QXORD_DB_EDITDETACH = 94,
  QXORD_DB_EDITSDETACH = 95,
  QXORD_DB_EDITSADDTOTABLE = 96,
  QXORD_DB_EDITSUPDATEROW = 97,
  QXORD_DB_EDITSFROMROW = 98,
  QXORD_DB_GETLBITEMLENGTH = 99,
  QXORD_DB_GETLBITEM = 100,
  QXORD_DB_EDITSCLEAR = 101,
  QXORD_DB_CREATESNAPSHOTTABLE = 102,
  QXORD_DB_IMPORTFROM = 103,
  QXORD_DB_IMPORTROW = 104,
  QXORD_DB_CREATEINDEX = 105,
  QXORD_DB_DROPINDEX = 106,
  QXORD_DB_ERASESNAPSHOTTABLE = 107,
  QXORD_DB_COLUMNTOCOMBOBOX = 108,
  QXORD_DB_DATACOLTOCOMBOBOX = 109,
  QXORD_DB_PRINTSCHEMATEXT = 110,
  QXORD_DB_VALIDDATEFORMAT = 111,
  QXORD_DB_VALIDDATE = 112,
  QXORD_DB_VALIDDEFAULTDATE = 113,
  QXORD_DB_GETDEFAULT_POS = 114,
  QXORD_DB_BUFFERADD = 120,
  QXORD_DB_BUFFERUPDATE = 121,
  QXORD_DB_BUFFERCLEAR = 122,
  QXORD_DB_PUTTEXT = 123,
  QXORD_DB_GETLOGICAL = 124,
  QXORD_DB_PUTLOGICAL = 125,
  QXORD_DB_GETBINARY = 126,
  QXORD_DB_PUTBINARY = 127,
  QXORD_DB_PUTREAL = 128,
  QXORD_DB_GETBINARYLENGTH = 129,
  QXORD_DB_CLEARCOLUMN = 130,
  QXORD_DB_PUTDATE = 131,
  QXORD_DB_PACK = 132,
  QXORD_DB_REINDEX = 133,
  QXORD_DB_QXGETUSERID = 134,
  QXORD_DB_DELETEROW_C = 200,
  QXORD_DB_GETNUMROWS_C = 201,
  QXORD_DB_GETNUMDELETIONS_C = 202,
  QXORD_DB_GETINT_C = 203,
  QXORD_DB_GETTEXTLENGTH_C = 204,
  QXORD_DB_GETTEXTLENGTH_POS_C = 205,
  QXORD_DB_GETFIRSTROW_C = 206,
  QXORD_DB_GETLASTROW_C = 207,
  QXORD_DB_GETNEXTROW_C = 208,
  QXORD_DB_GETPREVROW_C = 209,
  QXORD_DB_GETFIRSTROWWHERE_C = 210,
  QXORD_DB_GETLASTROWWHERE_C = 211,
  QXORD_DB_GETNEXTROWWHERE_C = 212,
  QXORD_DB_GETPREVROWWHERE_C = 213,
  QXORD_DB_TABLETYPE_C = 214,
  QXORD_DB_COLUMNPOS_C = 215,
  QXORD_DB_COLUMNTYPE_C = 216,
  QXORD_DB_COLUMNWIDTH_C = 217,
  QXORD_RPT_INIT = 301,
  QXORD_RPT_DESTROY = 302,
  QXORD_RPT_CREATEGROUP = 303,
  QXORD_RPT_SETPAGESIZE = 304,
  QXORD_RPT_SETSECTIONSIZE = 305,
  QXORD_RPT_SETBREAKBEFORE = 306,
  QXORD_RPT_SETBREAKAFTER = 307,
  QXORD_RPT_SETDLGTEXT = 308,
  QXORD_RPT_ADDLINE = 309,
  QXORD_RPT_ADDRECT = 310,
  QXORD_RPT_ADDCIRCLE = 311,
  QXORD_RPT_ADDBITMAP = 312,
  QXORD_RPT_ADDTEXT = 313,
  QXORD_RPT_ADDDBCOL = 314,
  QXORD_RPT_ADDPAGENUM = 315,
  QXORD_RPT_ADDDATE = 316,
  QXORD_RPT_ADDTIME = 317,
  QXORD_RPT_ADDSUM = 318,
  QXORD_RPT_ADDCOUNT = 319,
  QXORD_RPT_ADDAVG = 320,
  QXORD_RPT_ADDMIN = 321,
  QXORD_RPT_ADDMAX = 322,
  QXORD_RPT_ADDUSERFUNC = 323,
  QXORD_RPT_PRINTREPORT = 324,
  QXORD_RPT_NEXTPAGE = 325,
  QXORD_RPT_OPENCATALOG = 351,
  QXORD_RPT_CLOSECATALOG = 352,
  QXORD_RPT_EXITDATABASE = 353,
  QXORD_RPT_SETORDER = 354,
  QXORD_RPT_IMPORTSNAPSHOT = 355,
  QXORD_RPT_CREATESNAPSHOTTABLE = 356,
  QXORD_RPT_DROPTABLE = 357,
  QXORD_WEP = 358,
};

// The address of the export with `ordinal`, or a null pointer for an ordinal
// that is not assigned or whose export this build does not provide. Cast it
// to the export's type.
QUIL_EXPORT void* QUIL_GetProcByOrdinal(uint16_t ordinal);

// Sessions, users and warnings.

// Opens a session for `user_id` (1 to 8 of "0"-"9", "@", "A"-"Z", "_",
// "a"-"z"; unique without regard to case). `session_code` must be 0. Returns
// the user handle, or 0 after a message box that says why.
QUIL_EXPORT QXUSER DB_INIT(const char* user_id, int16_t session_code);
// Ends a session: closes its tables, releases the catalogs no other session
// holds, rolls back an open transaction. An unknown handle is ignored.
QUIL_EXPORT void DB_EXIT(QXUSER user);
// Sets the directory for temporary files; it must be writable.
QUIL_EXPORT int16_t DB_SETWORKDIRECTORY(QXUSER user, const char* directory);
// Sets the date picture used where a call gives none ("" means "YYYYMMDD").
QUIL_EXPORT int16_t DB_SETDEFAULTDATEFORMAT(QXUSER user, const char* format);
// Sets the window that receives busy notifications; 0 switches them off.
QUIL_EXPORT int16_t DB_SETNOTIFYWINDOW(QXUSER user, HWND window);
// Sets the procedure that receives delivered warnings; null means a box.
QUIL_EXPORT int16_t DB_SETWARNINGPROC(QXUSER user, QXWARNINGPROC procedure);
// Non-zero: deliver every failure at once (the default). 0: keep warnings
// until DB_WARNING or DB_CLEARWARNINGS.
QUIL_EXPORT void DB_ENABLEERRORHANDLING(QXUSER user, int16_t on);
// Delivers the warning list now and clears it.
QUIL_EXPORT void DB_WARNING(QXUSER user);
QUIL_EXPORT void DB_CLEARWARNINGS(QXUSER user);
// Adds `text` as a new warning entry (not delivered until the next flush).
QUIL_EXPORT void DB_ADDWARNING(QXUSER user, const char* text);
// Copies the session's user id into `user_id` (room for 9 bytes).
QUIL_EXPORT int16_t DB_QXGETUSERID(QXUSER user, char* user_id);

// Schema definition, indexes of loaded catalogs, schema text.

// Column type codes (DB_DEFINECOLUMN), data and index formats (the format
// word is data format + 256 * index format) and referential options
// (DB_DEFINEFK).
enum QuilColumnType {
  QXType_Character = 1,
  QXType_Numeric = 2,
  QXType_Date = 3,
  QXType_AutoKey = 4,
  QXType_Memo = 5,
  QXType_Logical = 6,
  QXType_Binary = 7,
};
enum QuilFormat {
  QXFormat_dBase3 = 2,
  QXFormat_dBase4 = 5,
  QXIndex_NDX = 1,
  QXIndex_NTX = 2,
};
enum QuilReferentialOption {
  QXFK_UpdateCascade = 1,
  QXFK_UpdateSetDefault = 2,
  QXFK_UpdateRestrict = 4,
  QXFK_DeleteCascade = 8,
  QXFK_DeleteSetDefault = 16,
  QXFK_DeleteRestrict = 32,
  QXFK_NullsAllowed = 64,
};

// Starts a new, empty catalog whose file (which must not exist yet) is made
// empty at once; returns its catalog handle.
QUIL_EXPORT QXCATALOG DB_CREATECATALOG(QXUSER user, const char* catalog_name,
                                       const char* file_name);
// Adds a base table (data file name without a path; index base name of 1
// to 5 characters; previous-format extension may be null).
QUIL_EXPORT QXTABLEDEF DB_DEFINETABLE(QXUSER user, QXCATALOG catalog, const char* table_name,
                                      const char* file_name, const char* index_name, int16_t format,
                                      const char* previous_extension);
// Adds a table defined by a relational expression.
QUIL_EXPORT QXTABLEDEF DB_DEFINEDERIVEDTABLE(QXUSER user, QXCATALOG catalog, const char* table_name,
                                             const char* expression);
// Adds a column of a type code (QXType_...); the id is unique in the table.
QUIL_EXPORT int16_t DB_DEFINECOLUMN(QXUSER user, QXTABLEDEF table, const char* column_name,
                                    int16_t type, int16_t width, int16_t decimals,
                                    const char* default_text, int32_t column_id);
// Defines the primary key from a column list such as "A + B".
QUIL_EXPORT int16_t DB_DEFINEPK(QXUSER user, QXTABLEDEF table, const char* columns);
// Adds a foreign key on a column list referring to another table's primary
// key, with referential options (QXFK_...).
QUIL_EXPORT int16_t DB_DEFINEFK(QXUSER user, QXTABLEDEF table, const char* columns,
                                const char* referenced_table, int16_t options);
// Adds an index on a column list (none when an index already leads with it).
QUIL_EXPORT int16_t DB_DEFINEINDEX(QXUSER user, QXTABLEDEF table, const char* columns);
// Character overflows: 1 error, 2 use the default, 3 cut (any value is kept).
QUIL_EXPORT int16_t DB_SETCHARACTEROVERFLOWS(QXUSER user, QXTABLEDEF table, int16_t value);
// Numeric overflows: 1 error, 2 use the default; anything else fails.
QUIL_EXPORT int16_t DB_SETNUMERICOVERFLOWS(QXUSER user, QXTABLEDEF table, int16_t value);
// Conversion errors: 1 error, 2 use the default; anything else fails.
QUIL_EXPORT int16_t DB_SETCONVERSIONERRORS(QXUSER user, QXTABLEDEF table, int16_t value);
// Checks the catalog, writes its file and releases it (the handle is then
// invalid); on failure the catalog stays defined.
QUIL_EXPORT int16_t DB_WRITECATALOG(QXUSER user, QXCATALOG catalog);
// Adds a named index to a table of a loaded catalog that this session does
// not hold open; its file is built when the table is next opened. The
// catalog file is not rewritten.
QUIL_EXPORT int16_t DB_CREATEINDEX(QXUSER user, const char* catalog_name, const char* table_name,
                                   const char* index_name, const char* columns);
// Removes a named index from a table of a loaded catalog that no session
// holds open, and deletes its file; 1 also when no index has the name.
QUIL_EXPORT int16_t DB_DROPINDEX(QXUSER user, const char* catalog_name, const char* table_name,
                                 const char* index_name);
// Writes the schema of a loaded catalog to a text file (CR LF lines).
QUIL_EXPORT int16_t DB_WRITESCHEMATEXTFILE(QXUSER user, const char* catalog_name,
                                           const char* file_name);
// Draws the schema of a loaded catalog on a printer DC whose document and
// first page the caller has started (and ends afterwards): device units, the
// DC's font, lines from line 5 of the first page; a table with 5 lines or
// fewer left on the page starts on the next one. The call ends and starts
// pages at page breaks only, and stops when the DC's abort procedure cancels
// the job there.
QUIL_EXPORT int16_t DB_PRINTSCHEMATEXT(QXUSER user, const char* catalog_name, HDC dc);

// The busy notifications a program's own notify window (DB_SETNOTIFYWINDOW)
// receives, sent with a WPARAM of 0: begin (LPARAM: the text, or 0 for "The
// database is busy."), a tick per row (LPARAM -1), a new text (LPARAM: the
// text), end (LPARAM -1). Answer 0.
enum QuilBusyMessage {
  QXWM_BEGINBUSY = 1526,
  QXWM_BUSYTICK = 1527,
  QXWM_BUSYTEXT = 1528,
  QXWM_ENDBUSY = 1529,
};

// Catalogs, tables and metadata: loading catalogs (shared between sessions
// by name), opening them (which brings their data files in line with the
// catalog and builds missing index files), table and index paths set
// between the two, table handles, column metadata, pack and reindex.

// Loads the catalog `catalog_name` from its system catalog file, or shares
// the catalog of that name another session has loaded (no file is read).
QUIL_EXPORT int16_t DB_LOADCATALOG(QXUSER user, const char* catalog_name, const char* file_name);
// Opens a loaded catalog once for all its sessions: restructures, converts
// or creates its data files as its definitions say, and builds missing
// index files. A failed opening leaves every file as it was.
QUIL_EXPORT int16_t DB_OPENCATALOG(QXUSER user, const char* catalog_name);
// 1 when the catalog is loaded and open; changes nothing.
QUIL_EXPORT int16_t DB_CLOSECATALOG(QXUSER user, const char* catalog_name);
// Releases the session's hold on a loaded catalog; the last holder's
// release destroys it (closing the session's table handles on it first).
QUIL_EXPORT int16_t DB_UNLOADCATALOG(QXUSER user, const char* catalog_name);
// The directory of a table's data file, or of its index files; only while
// its catalog is loaded and not yet open (at most 98 characters).
QUIL_EXPORT int16_t DB_SETTABLEPATH(QXUSER user, const char* table_name, const char* directory);
QUIL_EXPORT int16_t DB_SETINDEXPATH(QXUSER user, const char* table_name, const char* directory);
// The same for every base table of a catalog (a derived table stops it).
QUIL_EXPORT int16_t DB_SETTABLEPATHALL(QXUSER user, const char* catalog_name,
                                       const char* directory);
QUIL_EXPORT int16_t DB_SETINDEXPATHALL(QXUSER user, const char* catalog_name,
                                       const char* directory);

// Opens a table of an open catalog: its table handle, or 0.
QUIL_EXPORT QXTABLE DB_OPENTABLE(QXUSER user, const char* table_name);
QUIL_EXPORT int16_t DB_CLOSETABLE(QXUSER user, QXTABLE table);
// Removes a table from its loaded catalog (its files stay, except a
// snapshot table's). Refused while another session holds it open.
QUIL_EXPORT int16_t DB_DROPTABLE(QXUSER user, const char* table_name);
// Check the table handle; no other effect.
QUIL_EXPORT int16_t DB_OPENPHYSICALFILES(QXUSER user, QXTABLE table);
QUIL_EXPORT int16_t DB_CLOSEPHYSICALFILES(QXUSER user, QXTABLE table);
// *kind := 1 for a base table, 2 for a derived one (0 when not found).
QUIL_EXPORT int16_t DB_TABLETYPE(QXUSER user, const char* table_name, int16_t* kind);
QUIL_EXPORT int16_t DB_TABLETYPE_C(QXUSER user, const char* table_name, int16_t* kind);

// Metadata of an open table; positions are 1-based. Names and qualified
// names ("{table}.{column}") count the visible columns; the other calls the
// definition's positions (the same for base tables).
QUIL_EXPORT int16_t DB_NUMCOLUMNS(QXUSER user, QXTABLE table);
QUIL_EXPORT int16_t DB_COLUMNNAME(QXUSER user, QXTABLE table, int16_t position,
                                  char* name /* 41 bytes */);
QUIL_EXPORT int16_t DB_QUALIFIEDCOLUMNNAME(QXUSER user, QXTABLE table, int16_t position,
                                           char* name /* 82 bytes */);
// *position := the column's position, 0 when there is no such column.
QUIL_EXPORT int16_t DB_COLUMNPOS(QXUSER user, QXTABLE table, const char* column_name,
                                 int16_t* position);
QUIL_EXPORT int16_t DB_COLUMNPOS_C(QXUSER user, QXTABLE table, const char* column_name,
                                   int16_t* position);
QUIL_EXPORT int16_t DB_COLUMNTYPE(QXUSER user, QXTABLE table, int16_t position, int16_t* type);
QUIL_EXPORT int16_t DB_COLUMNTYPE_C(QXUSER user, QXTABLE table, int16_t position, int16_t* type);
QUIL_EXPORT int16_t DB_COLUMNWIDTH(QXUSER user, QXTABLE table, int16_t position, int16_t* width);
QUIL_EXPORT int16_t DB_COLUMNWIDTH_C(QXUSER user, QXTABLE table, int16_t position, int16_t* width);

// The unchecked family on table-definition handles (for the report writer
// and the table viewer): no handle checks, no entries except where noted;
// an unknown handle or position gives 0 or the empty text.
// The definition of a table of an open, then a loaded catalog; 0 if none.
QUIL_EXPORT QXTABLEDEF DB_QXTABLEHANDLE(const char* table_name);
QUIL_EXPORT int16_t DB_QXNUMCOLUMNS(QXTABLEDEF table);
// The position of a named column, 0 when none; an ambiguous name adds its
// entry to the session's list (not delivered).
QUIL_EXPORT int16_t DB_QXCOLPOS(QXUSER user, QXTABLEDEF table, const char* column_name);
QUIL_EXPORT void DB_QXCOLNAME(QXTABLEDEF table, int16_t position, char* name /* 41 bytes */);
QUIL_EXPORT void DB_QXQUALIFIEDCOLNAME(QXTABLEDEF table, int16_t position,
                                       char* name /* 82 bytes */);
QUIL_EXPORT int16_t DB_QXCOLWIDTH(QXTABLEDEF table, int16_t position);
QUIL_EXPORT int16_t DB_QXCOLDECIMALS(QXTABLEDEF table, int16_t position);
QUIL_EXPORT int16_t DB_QXCOLTYPE(QXUSER user, QXTABLEDEF table, int16_t position);

// Removes the rows marked deleted for good and rebuilds the indexes; for a
// derived table, of each base table under it ("Packing Table..." is shown).
QUIL_EXPORT int16_t DB_PACK(QXUSER user, QXTABLE table);
// Rebuilds every index file from the data file ("Rebuilding Indexes...").
QUIL_EXPORT int16_t DB_REINDEX(QXUSER user, QXTABLE table);

// Dates. Message buffers hold 256 bytes; each call copies its message there
// (empty on success) when the buffer is not null.

// 1 when `picture` is a valid date picture.
QUIL_EXPORT int16_t DB_VALIDDATEFORMAT(const char* picture, char* message);
// 1 when `date` reads as a valid date through `picture`.
QUIL_EXPORT int16_t DB_VALIDDATE(QXUSER user, const char* date, const char* picture, char* message);
// As DB_VALIDDATE with the session's default picture.
QUIL_EXPORT int16_t DB_VALIDDEFAULTDATE(QXUSER user, const char* date, char* message);

// Open tables: row navigation, counts, row references, order (the query
// layer). Every call takes the user handle and a table handle of that user
// from DB_OPENTABLE; a closed, stale or foreign table handle fails with
// "Error in "{function}" - invalid table handle or table is not open.".

// Move to the first, last, next or previous row in the table's order;
// *found is 1 when a row was reached, 0 otherwise (also on failure). The _C
// twins store the same 0 or 1 into a 16-bit variable.
QUIL_EXPORT int16_t DB_GETFIRSTROW(QXUSER user, QXTABLE table, uint8_t* found);
QUIL_EXPORT int16_t DB_GETLASTROW(QXUSER user, QXTABLE table, uint8_t* found);
QUIL_EXPORT int16_t DB_GETNEXTROW(QXUSER user, QXTABLE table, uint8_t* found);
QUIL_EXPORT int16_t DB_GETPREVROW(QXUSER user, QXTABLE table, uint8_t* found);
QUIL_EXPORT int16_t DB_GETFIRSTROW_C(QXUSER user, QXTABLE table, int16_t* found);
QUIL_EXPORT int16_t DB_GETLASTROW_C(QXUSER user, QXTABLE table, int16_t* found);
QUIL_EXPORT int16_t DB_GETNEXTROW_C(QXUSER user, QXTABLE table, int16_t* found);
QUIL_EXPORT int16_t DB_GETPREVROW_C(QXUSER user, QXTABLE table, int16_t* found);
// The records of the data file, deleted ones included until a pack; -1 on
// failure (derived tables always fail).
QUIL_EXPORT int16_t DB_GETNUMROWS(QXUSER user, QXTABLE table, int32_t* count);
QUIL_EXPORT int16_t DB_GETNUMROWS_C(QXUSER user, QXTABLE table, int32_t* count);
// Withdrawn: always fails after the handle checks.
QUIL_EXPORT int16_t DB_GETNUMDELETIONS(QXUSER user, QXTABLE table, int32_t* unused);
QUIL_EXPORT int16_t DB_GETNUMDELETIONS_C(QXUSER user, QXTABLE table, int32_t* unused);
// The room a row reference needs, terminator included; 0 on failure.
QUIL_EXPORT int16_t DB_GETREFSIZE(QXUSER user, QXTABLE table);
// Writes the reference of the current row into `reference` (DB_GETREFSIZE
// bytes); an empty text on failure.
QUIL_EXPORT void DB_MAKEROWREF(QXUSER user, QXTABLE table, char* reference);
// Moves to the row a reference names.
QUIL_EXPORT int16_t DB_GETROWBYREF(QXUSER user, QXTABLE table, const char* reference);
// Walks the table in the order of the first index that leads with the
// columns of `order` ("Name + Date"); null or "" for no explicit order.
QUIL_EXPORT int16_t DB_SETORDER(QXUSER user, QXTABLE table, const char* order);

// Conditional navigation. A condition is written in the condition language
// without enclosing parentheses ("Status = ^Open^ .AND. Qty > 5"); null, ""
// or blank means none. The first/last calls compile it into the table
// handle (a condition that fails to compile leaves none) and fetch the
// first or last row that satisfies it; the next/previous calls go on from
// the current row under the same condition. *found is 1 when a row was
// reached, 0 otherwise (also on failure); the _C twins store the same 0 or
// 1 into a 16-bit variable.
QUIL_EXPORT int16_t DB_GETFIRSTROWWHERE(QXUSER user, QXTABLE table, const char* condition,
                                        uint8_t* found);
QUIL_EXPORT int16_t DB_GETLASTROWWHERE(QXUSER user, QXTABLE table, const char* condition,
                                       uint8_t* found);
QUIL_EXPORT int16_t DB_GETNEXTROWWHERE(QXUSER user, QXTABLE table, uint8_t* found);
QUIL_EXPORT int16_t DB_GETPREVROWWHERE(QXUSER user, QXTABLE table, uint8_t* found);
QUIL_EXPORT int16_t DB_GETFIRSTROWWHERE_C(QXUSER user, QXTABLE table, const char* condition,
                                          int16_t* found);
QUIL_EXPORT int16_t DB_GETLASTROWWHERE_C(QXUSER user, QXTABLE table, const char* condition,
                                         int16_t* found);
QUIL_EXPORT int16_t DB_GETNEXTROWWHERE_C(QXUSER user, QXTABLE table, int16_t* found);
QUIL_EXPORT int16_t DB_GETPREVROWWHERE_C(QXUSER user, QXTABLE table, int16_t* found);

// Column values of the current row, by column name ("Name" or
// "Table.Name") or by 1-based position among the visible columns. Reads
// need a row reached by a move or DB_GETROWBYREF since the table was
// opened. Text buffers are the caller's, sized with DB_GETTEXTLENGTH + 1
// (a date: the length of its picture + 1; binary data: DB_GETBINARYLENGTH).

// The column as an integer, rounded, halves away from zero; values outside
// the 32-bit range fail.
QUIL_EXPORT int16_t DB_GETINT(QXUSER user, QXTABLE table, const char* column, int32_t* value);
QUIL_EXPORT int16_t DB_GETINT_C(QXUSER user, QXTABLE table, const char* column, int32_t* value);
// A Numeric or AutoKey column as a Real48.
QUIL_EXPORT int16_t DB_GETREAL(QXUSER user, QXTABLE table, const char* column, Real48* value);
// A Date column in the session's default date picture; "" for no date.
QUIL_EXPORT int16_t DB_GETDATE(QXUSER user, QXTABLE table, const char* column, char* date);
// A Date column through `format`; "" for no date.
QUIL_EXPORT int16_t DB_GETFORMATTEDDATE(QXUSER user, QXTABLE table, const char* column,
                                        const char* format, char* date);
// The text form of any column: a date as YYYYMMDD, a memo's whole text.
QUIL_EXPORT int16_t DB_GETTEXT(QXUSER user, QXTABLE table, const char* column, char* text);
QUIL_EXPORT int16_t DB_GETTEXT_POS(QXUSER user, QXTABLE table, int16_t position, char* text);
// The default value text of the column at a position.
QUIL_EXPORT int16_t DB_GETDEFAULT_POS(QXUSER user, QXTABLE table, int16_t position, char* text);
// A memo's length, the width of any other column; 0 on failure.
QUIL_EXPORT int16_t DB_GETTEXTLENGTH(QXUSER user, QXTABLE table, const char* column,
                                     int16_t* length);
QUIL_EXPORT int16_t DB_GETTEXTLENGTH_C(QXUSER user, QXTABLE table, const char* column,
                                       int16_t* length);
QUIL_EXPORT int16_t DB_GETTEXTLENGTH_POS(QXUSER user, QXTABLE table, int16_t position,
                                         int16_t* length);
QUIL_EXPORT int16_t DB_GETTEXTLENGTH_POS_C(QXUSER user, QXTABLE table, int16_t position,
                                           int16_t* length);
// A Logical column as 1 or 0.
QUIL_EXPORT int16_t DB_GETLOGICAL(QXUSER user, QXTABLE table, const char* column, int16_t* value);
// A Binary column's bytes, and their number (0 for an empty column, -1 on
// failure).
QUIL_EXPORT int16_t DB_GETBINARY(QXUSER user, QXTABLE table, const char* column, void* data);
QUIL_EXPORT int32_t DB_GETBINARYLENGTH(QXUSER user, QXTABLE table, const char* column);

// Writes into the row buffer; nothing reaches the file until a row change
// adds or updates the row.

// Text into any column but Date and Binary (AutoKey columns refuse it); ""
// writes the column's default.
QUIL_EXPORT int16_t DB_PUTTEXT(QXUSER user, QXTABLE table, const char* column, const char* text);
// A date in the session's default date picture into a Date column.
QUIL_EXPORT int16_t DB_PUTDATE(QXUSER user, QXTABLE table, const char* column, const char* date);
// Any non-zero low byte is true.
QUIL_EXPORT int16_t DB_PUTLOGICAL(QXUSER user, QXTABLE table, const char* column, int16_t value);
// A number into a Numeric column.
QUIL_EXPORT int16_t DB_PUTREAL(QXUSER user, QXTABLE table, const char* column, Real48 value);
// `length` bytes into a Binary column.
QUIL_EXPORT int16_t DB_PUTBINARY(QXUSER user, QXTABLE table, const char* column, const void* data,
                                 int32_t length);
// The column's default, as if never given a value.
QUIL_EXPORT int16_t DB_CLEARCOLUMN(QXUSER user, QXTABLE table, const char* column);
// Blanks the row buffer; every column as if never given a value.
QUIL_EXPORT int16_t DB_BUFFERCLEAR(QXUSER user, QXTABLE table);

// Row changes of base tables, with primary-key uniqueness and the
// referential actions of the foreign keys that name the changed table.
// DB_UPDATEROW, DB_DELETEROW(_C), DB_DELETEROWS and DB_UPDATEROWS run in a
// transaction of their own when none is in progress, so a failure part-way
// (a cascade or a restrict included) changes nothing; DB_ADDROW and the
// buffer calls run in the caller's transaction state.

// Adds a row from a set expression in literal mode: "Name = ^Smith, John^,
// Qty = 5" (a ^ literal is taken whole; unquoted values end at ",").
QUIL_EXPORT int16_t DB_ADDROW(QXUSER user, QXTABLE table, const char* set_expression);
// Updates the current row from a set expression in expression mode: each
// value is an expression evaluated on the row ("Qty = Qty + 1").
QUIL_EXPORT int16_t DB_UPDATEROW(QXUSER user, QXTABLE table, const char* set_expression);
// Deletes the current row; *found is 1 when the cursor then stands on a
// following row. The _C twin stores the same 0 or 1 into a 16-bit variable.
QUIL_EXPORT int16_t DB_DELETEROW(QXUSER user, QXTABLE table, uint8_t* found);
QUIL_EXPORT int16_t DB_DELETEROW_C(QXUSER user, QXTABLE table, int16_t* found);
// Deletes every row that satisfies `condition` (null or blank: every row).
QUIL_EXPORT int16_t DB_DELETEROWS(QXUSER user, QXTABLE table, const char* condition);
// Updates every row that satisfies `condition` with `set_expression`.
QUIL_EXPORT int16_t DB_UPDATEROWS(QXUSER user, QXTABLE table, const char* condition,
                                  const char* set_expression);
// Adds the row buffer (filled by the put calls after DB_BUFFERCLEAR) as a
// new row, with defaults and auto keys.
QUIL_EXPORT int16_t DB_BUFFERADD(QXUSER user, QXTABLE table);
// Writes the row buffer over the current row.
QUIL_EXPORT int16_t DB_BUFFERUPDATE(QXUSER user, QXTABLE table);

// Transactions of a session: every open table takes part, and so does
// every table opened meanwhile. Every file of those tables (data, memo,
// index and binary column files) changes only at commit, all at once, and
// a rollback leaves each byte for byte as it was.
QUIL_EXPORT int16_t DB_BEGINWORK(QXUSER user);
// A failed commit leaves the transaction in progress, to be rolled back.
QUIL_EXPORT int16_t DB_COMMITWORK(QXUSER user);
QUIL_EXPORT int16_t DB_ROLLBACKWORK(QXUSER user);
// 1 while a transaction is in progress, else 0.
QUIL_EXPORT int16_t DB_TRANSACTIONINPROGRESS(QXUSER user);

// The command language and ASCII import and export.

// Runs one command: UPDATE {table} [RESTRICT ( {condition} )] SET ( {set
// expression} ), DELETE {table} [RESTRICT ( {condition} )], INSERT INTO
// {table} FROM ASCII FILE {file} BY COLUMNS | DELIMITED BY {character},
// BEGIN WORK, COMMIT WORK, ROLLBACK WORK. Keywords ignore case. A table the
// session holds open is used (its cursor moves); any other is opened for the
// command and closed again. UPDATE and DELETE run in the caller's
// transaction state (no implicit transaction). When an INSERT or a
// transaction statement fails, the call it made has delivered its report;
// the "Error in "DB_Do"." entry added after it waits for the next delivery.
QUIL_EXPORT int16_t DB_DO(QXUSER user, const char* command);
// Add a row per line of a text file (lines end in CR LF): fields of the
// column widths (a Date field: the width of a date in the default date
// picture, read through it), or separated by the character in the low byte
// of `delimiter` (a blank means the fixed widths). Empty fields leave
// their columns to the defaults. Bytes are taken unchanged. The first line
// that cannot be added stops the import; the rows before it stay. The busy
// notification "Importing Ascii file..." ticks once per row.
QUIL_EXPORT int16_t DB_IMPORTASCII(QXUSER user, QXTABLE table, const char* file_name);
QUIL_EXPORT int16_t DB_IMPORTASCIIDELIMITED(QXUSER user, QXTABLE table, int16_t delimiter,
                                            const char* file_name);
// Write every row in the table's order as a line (CR LF): fields padded
// to the same widths as the import reads, or without trailing blanks and
// joined by the delimiter; dates as YYYYMMDD. Tables with Memo or Binary
// columns are refused. The cursor ends after the last row. The file is
// replaced in one step when complete: after a failure an existing file is
// as it was (a read-only one is refused).
QUIL_EXPORT int16_t DB_EXPORTASCII(QXUSER user, QXTABLE table, const char* file_name);
QUIL_EXPORT int16_t DB_EXPORTASCIIDELIMITED(QXUSER user, QXTABLE table, int16_t delimiter,
                                            const char* file_name);
// Withdrawn: always fails after the handle checks.
QUIL_EXPORT int16_t DB_IMPORTDBASE(QXUSER user, QXTABLE table, int16_t unused1, int16_t unused2);

// Derived tables by relational expression, snapshot tables and import-from.

// Adds a derived table to the loaded catalog `catalog_name`: "Calls NJOIN
// Customers PROJECT ( Name, Phone )", "T RESTRICT ( Qty > 5 )". Operators:
// RESTRICT, PROJECT, PRODUCT, DIFFERENCE, INTERSECT, NJOIN, LOJOIN (left to
// right; parentheses group). Open it with DB_OPENTABLE.
QUIL_EXPORT int16_t DB_CREATEDERIVEDTABLE(QXUSER user, const char* catalog_name,
                                          const char* table_name, const char* expression);
// Defines a base table with the visible columns of `expression`, taking
// over its primary key when all of it is visible (else a row-number column
// "QX_RowNo"); DB_OPENTABLE creates its files. `format`: data format
// (2 or 5) + 256 x index format.
QUIL_EXPORT int16_t DB_CREATESNAPSHOTTABLE(QXUSER user, const char* catalog_name,
                                           const char* table_name, const char* expression,
                                           uint16_t format);
// Adds every row of `expression` to `target`, columns matched by name.
QUIL_EXPORT int16_t DB_IMPORTFROM(QXUSER user, QXTABLE target, const char* catalog_name,
                                  const char* expression);
// Adds the current row of `source` to `target`, columns matched by name.
QUIL_EXPORT int16_t DB_IMPORTROW(QXUSER user, QXTABLE target, QXTABLE source);
// Closes the table if open and, for a snapshot table, deletes its data,
// binary column and index files; the definition stays.
QUIL_EXPORT int16_t DB_ERASESNAPSHOTTABLE(QXUSER user, const char* table_name);

// The report writer: banded reports built at run time and printed through
// the print dialog. A report's bands (sections) hold objects; the report is
// bound to a table of a catalog through a session the program hands over
// (RPT_OPENCATALOG), printed once (RPT_PRINTREPORT) and freed (RPT_DESTROY).
// Every call but RPT_INIT takes the report handle first; a handle that is
// not a report's shows "{function}: Invalid report handle." in a box
// captioned "Report Warning" and the call returns 0 (RPT_DROPTABLE ignores
// it silently). The report's other messages go to its error procedure, or
// to a "Report Warning" box when it has none. A report that is printing, or
// whose call is showing a message, refuses RPT_DESTROY, RPT_PRINTREPORT and
// RPT_NEXTPAGE from the messages dispatched meanwhile.
//
// Positions and sizes are report units: the page is RPT_SETPAGESIZE's width
// by height, mapped onto the printable area of the sheet. Sections:
// 1 report header, 2 page header, 3 detail, 4 page footer, 5 report footer,
// and 0x4001 on for the groups in the order RPT_CREATEGROUP made them.
enum QuilReportSection {
  QXRPT_ReportHeader = 1,
  QXRPT_PageHeader = 2,
  QXRPT_Detail = 3,
  QXRPT_PageFooter = 4,
  QXRPT_ReportFooter = 5,
  QXRPT_FirstGroup = 0x4001,
};

// Receives the report's messages (RPT_INIT); the text is valid only during
// the call.
typedef void (*QXREPORTERRORPROC)(const char* text);
// Gives a RPT_ADDUSERFUNC object its text: called with the report's user and
// table handles and a buffer of 500 bytes holding an empty text; non-zero
// makes the buffer's text (at most 499 characters, up to its first
// terminator) the object's text, 0 prints nothing.
typedef int16_t (*QXREPORTUSERFUNC)(QXUSER user, QXTABLE table, char* text);

// A new report owned by the program, whose print job `parent` owns; 0 when
// out of memory ("RPT_Init: Out of memory." to the error procedure or a box).
QUIL_EXPORT QXREPORT RPT_INIT(QXREPORTERRORPROC error_procedure, HWND parent);
// Frees the report and everything it holds; 1, or 0 when refused.
QUIL_EXPORT int16_t RPT_DESTROY(QXREPORT report);
// The page's width and height in report units; the two spare words are kept
// and not used. Set it before the sections' sizes.
QUIL_EXPORT int16_t RPT_SETPAGESIZE(QXREPORT report, int16_t width, int16_t height, int16_t spare1,
                                    int16_t spare2);
// A section's width and height; a width of 0, or one above the page's, puts
// one band across the page, otherwise page width div width bands side by
// side.
QUIL_EXPORT int16_t RPT_SETSECTIONSIZE(QXREPORT report, int16_t section, int16_t width,
                                       int16_t height);
// A new page before or after every band of the section (not for the page
// header and footer).
QUIL_EXPORT int16_t RPT_SETBREAKBEFORE(QXREPORT report, int16_t section);
QUIL_EXPORT int16_t RPT_SETBREAKAFTER(QXREPORT report, int16_t section);
// A group on a column (kind 1 header, 0 footer): its band prints when the
// column's text changes (without regard to case). Returns its section code
// (0x4001 for the first), 0 after the 20th.
QUIL_EXPORT int16_t RPT_CREATEGROUP(QXREPORT report, const char* column_name, int16_t kind);
// The document name the printing dialog shows (at most 31 characters).
QUIL_EXPORT int16_t RPT_SETDLGTEXT(QXREPORT report, const char* text);

// The object calls end with a success flag shared by a sequence of calls: 0
// on entry does nothing and returns 0; otherwise the call sets it to 0 and,
// when the object was added, to 1. Each returns 1 or 0.
// A line between two points.
QUIL_EXPORT int16_t RPT_ADDLINE(QXREPORT report, int16_t section, int16_t x1, int16_t y1,
                                int16_t x2, int16_t y2, int16_t pen_width, int16_t pen_style,
                                COLORREF colour, int16_t* ok);
// A rectangle or an ellipse in a black pen, filled with `fill` (exactly
// 0x00FFFFFF: not filled).
QUIL_EXPORT int16_t RPT_ADDRECT(QXREPORT report, int16_t section, int16_t x, int16_t y,
                                int16_t width, int16_t height, int16_t pen_width, int16_t pen_style,
                                COLORREF fill, int16_t* ok);
QUIL_EXPORT int16_t RPT_ADDCIRCLE(QXREPORT report, int16_t section, int16_t x, int16_t y,
                                  int16_t width, int16_t height, int16_t pen_width,
                                  int16_t pen_style, COLORREF fill, int16_t* ok);
// A bitmap file (at most 8 bits per pixel; the name at most 100 characters)
// drawn into its rectangle, or at its top left corner at its own size when
// right or bottom is 0. Options: high word 1 natural size (no scaling from
// 96 dpi), 2 in report units, 4 scaled by the low word's percentage.
QUIL_EXPORT int16_t RPT_ADDBITMAP(QXREPORT report, int16_t section, int16_t left, int16_t top,
                                  int16_t right, int16_t bottom, const char* file_name,
                                  int32_t options, int16_t* ok);
// The text-like objects: DrawText's format flags (288 = DT_SINGLELINE |
// DT_NOCLIP), a text colour and a font, of which the face, the height (in
// points), the weight (700 bold) and the italic, underline and strike-out
// bytes count. A width or height of 0 sizes the rectangle from the text.
QUIL_EXPORT int16_t RPT_ADDTEXT(QXREPORT report, int16_t section, const char* text, int16_t x,
                                int16_t y, int16_t width, int16_t height, int16_t format_flags,
                                COLORREF colour, const LOGFONT* font, int16_t* ok);
// A column's value (a name of at most 81 characters) through a format of
// its type: "Asis", "Upper case", "Lower case"; "0 (General)", "$###0",
// "#,##0", "$#,##0", "$#,##0.00"; a date picture (any other format prints
// dates in the session's default picture); "True / False", "T / F",
// "Yes / No", "Y / N", "On / Off", "1 / 0".
QUIL_EXPORT int16_t RPT_ADDDBCOL(QXREPORT report, int16_t section, const char* column_name,
                                 const char* format, int16_t x, int16_t y, int16_t width,
                                 int16_t height, int16_t format_flags, COLORREF colour,
                                 const LOGFONT* font, int16_t* ok);
// The page number through a number format, today's date through a date
// picture, the time through "hh:mm", "hh:mm:ss", "hh:mm am|pm" or
// "hh:mm:ss am|pm".
QUIL_EXPORT int16_t RPT_ADDPAGENUM(QXREPORT report, int16_t section, const char* format, int16_t x,
                                   int16_t y, int16_t width, int16_t height, int16_t format_flags,
                                   COLORREF colour, const LOGFONT* font, int16_t* ok);
QUIL_EXPORT int16_t RPT_ADDDATE(QXREPORT report, int16_t section, const char* format, int16_t x,
                                int16_t y, int16_t width, int16_t height, int16_t format_flags,
                                COLORREF colour, const LOGFONT* font, int16_t* ok);
QUIL_EXPORT int16_t RPT_ADDTIME(QXREPORT report, int16_t section, const char* format, int16_t x,
                                int16_t y, int16_t width, int16_t height, int16_t format_flags,
                                COLORREF colour, const LOGFONT* font, int16_t* ok);
// Totals of a column through a number format, started again when the run
// raises `reset_code`: 2 at every page start, 4 at every page end, a
// group's section code after that group's band; any other code never
// (a grand total). A Sum over a value that is not a number ends the layout.
QUIL_EXPORT int16_t RPT_ADDSUM(QXREPORT report, int16_t section, const char* column_name,
                               const char* format, int16_t x, int16_t y, int16_t width,
                               int16_t height, int16_t format_flags, COLORREF colour,
                               const LOGFONT* font, int16_t reset_code, int16_t* ok);
QUIL_EXPORT int16_t RPT_ADDCOUNT(QXREPORT report, int16_t section, const char* column_name,
                                 const char* format, int16_t x, int16_t y, int16_t width,
                                 int16_t height, int16_t format_flags, COLORREF colour,
                                 const LOGFONT* font, int16_t reset_code, int16_t* ok);
QUIL_EXPORT int16_t RPT_ADDAVG(QXREPORT report, int16_t section, const char* column_name,
                               const char* format, int16_t x, int16_t y, int16_t width,
                               int16_t height, int16_t format_flags, COLORREF colour,
                               const LOGFONT* font, int16_t reset_code, int16_t* ok);
QUIL_EXPORT int16_t RPT_ADDMIN(QXREPORT report, int16_t section, const char* column_name,
                               const char* format, int16_t x, int16_t y, int16_t width,
                               int16_t height, int16_t format_flags, COLORREF colour,
                               const LOGFONT* font, int16_t reset_code, int16_t* ok);
QUIL_EXPORT int16_t RPT_ADDMAX(QXREPORT report, int16_t section, const char* column_name,
                               const char* format, int16_t x, int16_t y, int16_t width,
                               int16_t height, int16_t format_flags, COLORREF colour,
                               const LOGFONT* font, int16_t reset_code, int16_t* ok);
// A text the program's function gives for every band (QXREPORTUSERFUNC).
QUIL_EXPORT int16_t RPT_ADDUSERFUNC(QXREPORT report, int16_t section, QXREPORTUSERFUNC function,
                                    int16_t x, int16_t y, int16_t width, int16_t height,
                                    int16_t format_flags, COLORREF colour, const LOGFONT* font,
                                    int16_t* ok);

// The report's table: DB_OPENCATALOG and DB_OPENTABLE for `user`, whose
// session the report then uses until RPT_EXITDATABASE. Names are kept to 50
// characters.
QUIL_EXPORT int16_t RPT_OPENCATALOG(QXREPORT report, QXUSER user, const char* catalog_name,
                                    const char* table_name);
// DB_CLOSECATALOG for the report's catalog; the report forgets its table.
QUIL_EXPORT int16_t RPT_CLOSECATALOG(QXREPORT report);
// DB_EXIT of the report's session.
QUIL_EXPORT int16_t RPT_EXITDATABASE(QXREPORT report);
// DB_SETORDER on the report's table; its result.
QUIL_EXPORT int16_t RPT_SETORDER(QXREPORT report, const char* order);
// DB_CREATESNAPSHOTTABLE with the other arguments, then (for a valid report)
// the names become the report's and RPT_DROPTABLE drops the snapshot's index
// too. Its result.
QUIL_EXPORT int16_t RPT_CREATESNAPSHOTTABLE(QXREPORT report, QXUSER user, const char* catalog_name,
                                            const char* table_name, const char* expression,
                                            uint16_t format);
// DB_IMPORTFROM into the report's table; its result.
QUIL_EXPORT int16_t RPT_IMPORTSNAPSHOT(QXREPORT report, QXUSER user, const char* catalog_name,
                                       const char* expression);
// Drops the report's table (and a snapshot's index) from its catalog; does
// nothing for a handle that is not a report's.
QUIL_EXPORT int16_t RPT_DROPTABLE(QXREPORT report);
// Prints the report: the print dialog (printer, page range), then every page
// in the range, page numbers counting from `first_page_number`. A report
// prints once; printing it again lays out nothing. 1 when it ran, 0 when
// the job did not start or the call was refused.
QUIL_EXPORT int16_t RPT_PRINTREPORT(QXREPORT report, int16_t first_page_number);
// Lays out and draws the next page; 1 while more pages follow. Programs
// call RPT_PRINTREPORT, which calls this.
QUIL_EXPORT int16_t RPT_NEXTPAGE(QXREPORT report);

// Window helpers: list and combo boxes filled from tables, edit controls
// bound to columns, and the table viewer control.

// Fills a list box with one item per row of the table (its cursor walks the
// table): the visible columns' texts, dates in the session's default date
// picture, separated by tabs when `tabs` is not null. `tabs` lists the tab
// stops in dialog units ("40, 80"); "" sizes one stop per column from the
// list box's widest character. `clear` non-zero empties the box first.
// Tables with Memo or Binary columns are refused.
QUIL_EXPORT int16_t DB_TABLETOLISTBOX(QXUSER user, QXTABLE table, HWND list_box, const char* tabs,
                                      int16_t clear);
// The same for the rows of a relational expression over the catalog in
// `catalog_file`, evaluated in a private session; a trailing "SET ORDER (
// columns )" orders them.
QUIL_EXPORT int16_t DB_DATATOLISTBOX(const char* catalog_name, const char* catalog_file,
                                     const char* expression, HWND list_box, const char* tabs,
                                     int16_t clear);
// Fills a combo box with the column's value of every row.
QUIL_EXPORT int16_t DB_COLUMNTOCOMBOBOX(QXUSER user, QXTABLE table, const char* column,
                                        HWND combo_box, int16_t clear);
QUIL_EXPORT int16_t DB_DATACOLTOCOMBOBOX(const char* catalog_name, const char* catalog_file,
                                         const char* expression, const char* column, HWND combo_box,
                                         int16_t clear);
// The names of a loaded catalog's tables, or of a table's columns, into a
// list box (emptied first). The result means nothing.
QUIL_EXPORT int16_t DB_LOADLISTBOX_TABLES(const char* catalog_name, HWND list_box);
QUIL_EXPORT int16_t DB_LOADLISTBOX_COLUMNS(const char* table_name, HWND list_box);
// One tab-separated field (0 = the first) of a list-box item (-1 = the
// selected one): its length, 0 on any failure; the field itself, without
// trailing control characters and blanks or leading blanks, into `buffer`
// (DB_GETLBITEMLENGTH + 1 bytes).
QUIL_EXPORT int16_t DB_GETLBITEMLENGTH(HWND list_box, int16_t item, int16_t field);
QUIL_EXPORT int16_t DB_GETLBITEM(HWND list_box, int16_t item, int16_t field, char* buffer);

// Edit controls bound to the visible columns of a table handle, one control
// per column; the bindings end with the table handle. Binary columns cannot
// be bound.
QUIL_EXPORT int16_t DB_EDITATTACH(QXUSER user, QXTABLE table, const char* column, HWND edit);
QUIL_EXPORT int16_t DB_EDITDETACH(QXUSER user, QXTABLE table, const char* column);
QUIL_EXPORT int16_t DB_EDITSDETACH(QXUSER user, QXTABLE table);
// Empties every bound control.
QUIL_EXPORT int16_t DB_EDITSCLEAR(QXUSER user, QXTABLE table);
// Adds a row of the bound controls' texts (empty controls leave their
// columns to the defaults), or updates the current row from them (an empty
// control puts its column's default back). Texts other than Numeric ones
// are taken as literals; a text holding "^" is refused, and a Numeric text
// must be a plain number. AutoKey columns are never written.
QUIL_EXPORT int16_t DB_EDITSADDTOTABLE(QXUSER user, QXTABLE table);
QUIL_EXPORT int16_t DB_EDITSUPDATEROW(QXUSER user, QXTABLE table);
// Shows the current row in the bound controls: texts without trailing
// blanks, numbers without leading ones, dates in the session's default
// picture. After a failure the controls not yet filled are empty.
QUIL_EXPORT int16_t DB_EDITSFROMROW(QXUSER user, QXTABLE table);

// The table viewer control: a child window of class "QXTable" bound to an
// open table, showing a page of its rows at a time under column titles.
// Create it with WS_CHILD and the QXTBS_ style bits, send TBV_ATTACH, then
// TBV_ARRANGE, then TBV_LOADNEXT; it reports to its parent with WM_COMMAND
// (wParam its id, lParam MAKELONG(the control, QXTBN_ code)). The viewer
// loads the next or previous page itself when the selection or the view
// moves beyond the rows it holds. It never closes the table.
#define QX_TABLE_CLASS "QXTable"
#define QX_TABLE_TITLE_CLASS "QXTableTitle"
#define QX_TABLE_DISPLAY_CLASS "QXTableDisplay"
enum QuilTableViewerStyle {
  QXTBS_FLATTITLES = 0x0001,    // Titles, flat (the first of the three title bits decides).
  QXTBS_RAISEDTITLES = 0x0002,  // Titles, raised.
  QXTBS_BUTTONTITLES = 0x0004,  // Titles, as buttons.
  QXTBS_NOSELECTION = 0x0008,
  QXTBS_CELLSELECTION = 0x0010,  // Cells rather than rows are selected.
  QXTBS_NORESIZE = 0x0020,       // The user cannot resize columns.
  QXTBS_GRIDLINES = 0x0040,
};
// Results are 0 for success and -1 for failure unless said otherwise; row
// indexes count the loaded rows, column indexes the columns in display
// order (hidden ones included), both from 0.
enum QuilTableViewerMessage {
  TBV_ATTACH = 1024 + 0,        // lParam MAKELONG(user, table).
  TBV_SETPAGESIZE = 1024 + 1,   // wParam rows per page; 0 = as many as fit.
  TBV_LOADNEXT = 1024 + 2,      // The first page, then the page after the loaded one.
  TBV_LOADPREVIOUS = 1024 + 3,  // The page before the loaded one.
  TBV_REFRESH =
      1024 + 4,  // Reloads from the first loaded row still there; lParam a row to select or -1.
  TBV_SELECT = 1024 + 5,         // lParam MAKELONG(row, column); -1, -1 for none.
  TBV_GETSELECTION = 1024 + 6,   // MAKELONG(row, column) of the current cell, or -1.
  TBV_GETCELLTEXT = 1024 + 7,    // wParam an HGLOBAL buffer; lParam MAKELONG(row, column).
  TBV_GETCELLLENGTH = 1024 + 9,  // The cell text's length + 1, or -1.
  TBV_ARRANGE = 1024 + 10,       // The first layout.
  TBV_HIDECOLUMN = 1024 + 11,    // lParam the column's title.
  TBV_SHOWCOLUMN = 1024 + 12,    // lParam the column's title.
  TBV_SETTITLE = 1024 + 13,      // wParam column; lParam the new title.
  TBV_SETCOLUMNS =
      1024 + 14,  // lParam titles separated by ",": shown in that order, the rest hidden.
  TBV_SETWIDTH = 1024 + 15,  // wParam column; lParam width in characters.
  TBV_SETDATAALIGN =
      1024 + 16,  // wParam column or 0xFFFF for all; lParam 0 left, 1 centre, 2 right.
  TBV_SETTITLEALIGN = 1024 + 17,  // As TBV_SETDATAALIGN, for the titles.
  TBV_ATTOP = 1024 + 18,  // 1 before the first load and after a backward load reached the start.
  TBV_ATEND = 1024 + 19,  // 1 when the last load asked for a row and found none.
  TBV_SYNCCURSOR = 1024 + 20,  // The table's cursor onto the current cell's row.
};
enum QuilTableViewerNotification {
  QXTBN_SELCHANGE = 1,  // The current cell changed by mouse or keyboard.
  QXTBN_DBLCLK = 2,     // A double click on a row, or Enter.
};

// Extensions used by the quil command; not part of the ordinal table.
// Reads `text` through `picture` (null or "" for the session's default) and
// writes the date string "YYYYMMDD" into `date_string` (9 bytes).
QUIL_EXPORT int16_t QUIL_PARSEDATE(QXUSER user, const char* text, const char* picture,
                                   char* date_string, char* message);
// Writes the date string "YYYYMMDD" as `picture` shows it into `text` (256
// bytes).
QUIL_EXPORT int16_t QUIL_FORMATDATE(const char* date_string, const char* picture, char* text,
                                    char* message);

// Extensions for readers that must not trust a 16-bit length (the report
// writer, the table viewer, edit binding); not part of the ordinal table.
// The column's text exactly as DB_GETTEXT / DB_GETTEXT_POS read it (the same
// checks and messages, naming "QUIL_GetTextBounded" and
// "QUIL_GetTextBounded_Pos"): *length := its full length (when `length` is
// not null), and at most size - 1 bytes of it with a terminator go into
// `text` (when `text` is not null and `size` is above 0). With a null
// `text` or a `size` of 0 only the length is answered. 1 on success; 0 on
// failure, with *length 0 and an empty `text`.
QUIL_EXPORT int16_t QUIL_GETTEXTBOUNDED(QXUSER user, QXTABLE table, const char* column, char* text,
                                        int32_t size, int32_t* length);
QUIL_EXPORT int16_t QUIL_GETTEXTBOUNDED_POS(QXUSER user, QXTABLE table, int16_t position,
                                            char* text, int32_t size, int32_t* length);

// A session that reads only, for tools that must not change a file they
// look at: while `on` is 1, the session's calls open every data, memo,
// binary-column and index file for reading only and refuse to create,
// write, rename or delete one; DB_OPENCATALOG does no work (nothing is
// restructured, created, converted, adopted or built) and opens a catalog
// only when it needs none, otherwise it fails with the work listed as
// QUIL_CATALOGPLAN gives it; DB_OPENTABLE builds no missing index file.
// A catalog's backup copy that is out of date is left to an opening that
// writes. Returns 1 (0 for an invalid user).
QUIL_EXPORT int16_t QUIL_SETREADONLY(QXUSER user, int16_t on);
// The work DB_OPENCATALOG would do for the loaded catalog `catalog_name`,
// without doing it: one line per step (a table's changed, added and dropped
// columns on indented lines of their own, with the number of values a
// restructure would change and the first it could not convert), lines
// separated by CR LF, written into `plan` (at most `room` bytes with the
// terminator). `tables_need_work` (may be null) is set to 1 when a table's
// data or index files need work, 0 when at most the backup copy does.
// Returns the length of the whole text (0: nothing to do; more than `room`
// - 1: `plan` holds its beginning), or -1 after the report. Changes no file.
QUIL_EXPORT int32_t QUIL_CATALOGPLAN(QXUSER user, const char* catalog_name, char* plan,
                                     int32_t room, int16_t* tables_need_work);

// Adds one row from the texts of its columns, as the text imports add a
// line: texts[i] (lengths[i] bytes; null `lengths`: zero-terminated texts)
// is the value of column i + 1 of the table's definition, converted as a
// set expression's literal values are (Character and Memo as given, Numeric
// parsed, Date read in the default picture, Logical by its first letter); a
// null text leaves the column to its default, an empty one gives it the
// empty value (no date, an empty number, an empty text). With
// QUIL_ADDROW_BINARY a Binary column's text is its bytes (otherwise nothing
// is written into it); with QUIL_ADDROW_KEEPAUTOKEYS an AutoKey column's
// text is its value, kept, and the table's counter goes past it (otherwise
// such a text is refused, as DB_ADDROW refuses it). Defaults, auto keys and
// the key check follow as for every add. `failed_column` (may be null)
// says which 1-based column's value was refused, 0 when the row as a whole
// was. 1, or 0 after the report.
enum {
  QUIL_ADDROW_BINARY = 1,
  QUIL_ADDROW_KEEPAUTOKEYS = 2,
};
QUIL_EXPORT int16_t QUIL_ADDROWTEXTS(QXUSER user, QXTABLE table, int16_t count,
                                     const char* const* texts, const int32_t* lengths,
                                     int16_t flags, int16_t* failed_column);

// DB_DO, saying how many rows the command changed: updated by UPDATE,
// deleted by DELETE (rows its cascades changed not counted), added by
// INSERT INTO (also those added before a failure part-way, which stay);
// 0 for the transaction statements.
QUIL_EXPORT int16_t QUIL_DO(QXUSER user, const char* command_text, int32_t* rows);

// An extension for programs that rewrite a catalog's files when they end
// (the desk packs its tables); not part of the ordinal table. Every process
// that has a catalog open keeps a shared mark on its catalog file until it
// lets the catalog go; *in_use := 1 when a process other than the caller's
// has the open catalog `catalog_name` open too (or when that cannot be told
// because the catalog file was replaced since it was opened here), else 0.
// Fails when the catalog is not open.
QUIL_EXPORT int16_t QUIL_CATALOGINUSEBYOTHERS(QXUSER user, const char* catalog_name,
                                              int16_t* in_use);

// Extensions for programs that load or read much; not part of the ordinal
// table.
// How hard the session's commits press their changes to the disk. 1 (the
// default): the commit log is flushed at every commit, so nothing committed
// is lost whatever stops, the program or the machine. 0: nothing is flushed
// (bulk loads); a program that ends or dies loses nothing committed, but a
// machine that stops may lose, or leave damaged, what was committed since
// the files were last flushed. Fails for any other level.
QUIL_EXPORT int16_t QUIL_SETDURABILITY(QXUSER user, int16_t level);
// The size of the process's page cache, which every session shares, in
// KiB: at least 64; 0 restores the default (32768, 32 MiB). A transaction
// whose changes outgrow half of it keeps the rest in its commit log.
QUIL_EXPORT int16_t QUIL_SETPAGECACHESIZE(QXUSER user, int32_t kilobytes);

// The exit entry point of the library; does nothing and returns 1.
QUIL_EXPORT int16_t WEP(int16_t exit_type);
