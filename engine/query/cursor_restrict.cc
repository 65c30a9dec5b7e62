// RESTRICT: the condition goes into the restriction list of a copy of the
// operand's prototype cursor, so every fetch of the tree tests it, and an
// index of the left-most base table that holds every passing row serves it
// as a key range.
#include "query/condition.h"
#include "query/derived_cursors.h"

namespace quil::query {

StatusOr<std::size_t> ApplyRestrict(frame::Session& session, const schema::TableDef& operand,
                                    schema::TableDef& copy, std::string_view text,
                                    std::size_t start) {
  auto condition = std::make_unique<Condition>();
  QUIL_ASSIGN_OR_RETURN(std::size_t end,
                        CompileCondition(session, operand, text, start, *condition));
  // The atoms name the base tables' own columns: the cursor tree finds
  // those (LocateColumn), and the operand's definition may be one that is
  // destroyed after the compile.
  for (ConditionEntry& entry : condition->entries()) {
    if (entry.kind != EntryKind::kPredicate) continue;
    for (Expression* side : {&entry.predicate.left, &entry.predicate.right}) {
      for (Atom& atom : side->atoms) {
        if (atom.kind != AtomKind::kColumn || atom.column == nullptr) continue;
        const schema::ColumnDef* base = atom.column->table().FindColumnNamed(atom.column->name());
        if (base != nullptr) atom.column = base;
      }
    }
  }
  QUIL_ASSIGN_OR_RETURN(auto* prototype, PrototypeOf(session.self(), copy));
  auto* cursor = dynamic_cast<BaseCursor*>(prototype);
  if (cursor->restriction_index() == nullptr) {
    // Every restriction of the list must pass, so the range of any one of
    // them holds every row the list lets through.
    if (const schema::TableDef* primary = cursor->PrimaryTable(); primary != nullptr) {
      IndexChoice choice = ChooseIndex(session, *primary, nullptr, *condition);
      if (choice.index != nullptr) cursor->SetRestrictionRange(choice.index, std::move(choice.key));
    }
  }
  cursor->restriction().push_back(std::move(condition));
  return end;
}

}  // namespace quil::query
