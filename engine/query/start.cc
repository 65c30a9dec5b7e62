// The query layer's part of library start.
#include "query/query.h"

namespace quil::query {

void Start() {
  frame::Upcalls& up = frame::TheUpcalls();
  up.close_table = [](frame::Session& session, frame::Handle table) {
    (void)CloseTableHandle(session, table);
  };
  up.holds_table_open = [](frame::Handle user, const schema::TableDef& table) {
    return TableHandleOf(user, table) != frame::kNoHandle;
  };
  up.build_derived_table = &BuildDerivedTable;
}

}  // namespace quil::query
