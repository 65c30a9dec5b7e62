// The catalog registry: catalogs loaded per session but shared between
// sessions (one in-memory catalog per name), their opening, the table and
// index paths set between loading and opening, and the table handles
// sessions open on their tables. The registry exports (api_catalogs.cc,
// api_tables.cc, api_pack.cc) are thin layers over these operations.
//
// Lookups follow the sessions in registry order and, within each, its
// loaded catalogs in order; names compare without regard to letter case;
// the first match wins.
#pragma once

#include <string_view>

#include "frame/frame.h"
#include "schema/schema.h"

namespace quil::catalog {

// Which catalogs a table lookup searches.
enum class CatalogScope { kOpen, kLoadedNotOpen };

// The first table named `name` among the tables of the catalogs in `scope`;
// *catalog (when not null) receives its catalog. nullptr when none.
schema::TableDef* FindTableIn(CatalogScope scope, std::string_view name,
                              schema::CatalogRecord** catalog = nullptr);
// Open catalogs first, then loaded ones.
schema::TableDef* FindTableOpenThenLoaded(std::string_view name,
                                          schema::CatalogRecord** catalog = nullptr);

// Whether a session other than `user` has `catalog` in its loaded list.
bool LoadedByAnotherUser(frame::Handle catalog, frame::Handle user);

// DB_LOADCATALOG's work (its entries are the failure's message).
Status LoadCatalog(frame::Session& session, std::string_view name, const char* file_name);
// DB_OPENCATALOG's work.
Status OpenCatalogNamed(frame::Session& session, std::string_view name);
// DB_CLOSECATALOG's checks.
Status CloseCatalogNamed(std::string_view name);
// Whether a process other than this one has the open catalog `name` open
// too (QUIL_CATALOGINUSEBYOTHERS): see schema::CatalogPresence.
StatusOr<bool> CatalogInUseByOthers(std::string_view name);
// DB_UNLOADCATALOG's work: out of the session's list; destroyed when no
// other session holds it, after the session's table handles on its tables
// are closed (they would otherwise refer to destroyed definitions).
Status UnloadCatalog(frame::Session& session, std::string_view name);

// The path calls (without their "Error in" entries). `index` chooses the
// index path instead of the table path.
Status SetPath(std::string_view table, std::string_view directory, bool index);
Status SetPathAll(std::string_view catalog, std::string_view directory, bool index);

// The table-open step: a new table handle on the table named `name` in an
// open catalog, listed in the session's open tables. Adds entries without
// flushing; the failure is kReported.
StatusOr<frame::Handle> OpenTableNamed(frame::Session& session, std::string_view name);
// DB_DROPTABLE's work. Refuses while another session holds the table open.
Status DropTableNamed(frame::Session& session, std::string_view name);

}  // namespace quil::catalog
