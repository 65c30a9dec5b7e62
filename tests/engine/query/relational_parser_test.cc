// The relational parser on its own, with a sink that records what it is
// asked to build: grouping, left association, keyword case, the extent of
// conditions and column lists, and the nesting limit.
#include "query/relational_parser.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quil::query {
namespace {

// Records every step as text; operands are numbered in creation order.
class RecordingSink final : public RelationalSink {
 public:
  StatusOr<Operand> Table(std::string_view name) override {
    if (name == "MISSING") return Status::NotFound("");
    return Made(std::string(name));
  }
  // Plays the part of a real sink: it finds the end of the condition itself and returns that
  // position, from which the parser reads on. The text is recorded from start unchanged, which is
  // why the expected shape has a blank after the opening bracket.
  StatusOr<std::size_t> Restrict(Operand operand, std::string_view text, std::size_t start,
                                 Operand* result) override {
    StatusOr<std::size_t> end = SkipParenthesised(text, start);
    if (!end.ok()) return Status::InvalidInput("no condition");
    *result = Made("R(" + Name(operand) + ")[" +
                   std::string(text.substr(start, end.value() - start)) + "]");
    return end;
  }
  // The angle brackets show where each name begins and ends, so a blank left on a name would be
  // seen.
  StatusOr<Operand> Project(Operand operand, const std::vector<std::string>& columns) override {
    std::string list;
    for (const std::string& column : columns)
      list += "<" + column + ">";
    return Made("P(" + Name(operand) + ")" + list);
  }
  StatusOr<Operand> Binary(RelationalOperator op, Operand left, Operand right) override {
    // The operator appears as its enum number, so the expected shapes change if the enum is
    // renumbered.
    return Made(std::to_string(static_cast<int>(op)) + "(" + Name(left) + "," + Name(right) + ")");
  }

  const std::string& Name(Operand operand) const { return names_[operand]; }

 private:
  // An operand is an index into names_. Each name contains the full names of its operands, so the
  // name of the final result spells out the whole tree.
  Operand Made(std::string name) {
    names_.push_back(std::move(name));
    return names_.size() - 1;
  }
  std::vector<std::string> names_;
};

struct ShapeCase {
  const char* text;
  const char* shape;
};

TEST(RelationalParserTest, BuildsOperatorsLeftToRightWithParenthesesGrouping) {
  // In "A PRODUCT B NJOIN C" the product is built first as 3(A,B) and becomes the left operand of
  // 8; parentheses around B and C turn that into 3(A,8(B,C)). Other cases fix that "-" belongs to
  // a name and that parentheses between carets do not count.
  const ShapeCase kCases[] = {
      {"A", "A"},
      {"  ( ( A ) )  ", "A"},
      {"A PRODUCT B NJOIN C", "8(3(A,B),C)"},
      {"A product ( B njoin C )", "3(A,8(B,C))"},
      {"A-1 LOJOIN B_2", "10(A-1,B_2)"},
      {"A RESTRICT ( X = ^)(^ .AND. ( Y > 1 ) ) PROJECT ( X , T.Y,Z )",
       "P(R(A)[ ( X = ^)(^ .AND. ( Y > 1 ) )])<X><T.Y><Z>"},
      {"A DIFFERENCE B INTERSECT (C)", "6(5(A,B),C)"},
  };
  for (const ShapeCase& c : kCases) {
    SCOPED_TRACE(c.text);
    RecordingSink sink;
    StatusOr<RelationalSink::Operand> result = ParseRelational(c.text, sink);
    ASSERT_TRUE(result.ok()) << result.status().message();
    EXPECT_EQ(sink.Name(result.value()), c.shape);
  }
}

TEST(RelationalParserTest, RefusesTheOperatorsWithoutRowsAndDeepNesting) {
  const char* const kUndefined[] = {"UNION",  "DIVIDE",        "INNERJOIN",
                                    "ROJOIN", "FULLOUTERJOIN", "ORDER"};
  for (const char* op : kUndefined) {
    SCOPED_TRACE(op);
    RecordingSink sink;
    const std::string text = std::string("A ") + op + " B";
    StatusOr<RelationalSink::Operand> result = ParseRelational(text, sink);
    ASSERT_FALSE(result.ok());
    // Positions in messages count from 1: "A " takes two characters, so the operator starts at 3.
    EXPECT_EQ(result.status().message(),
              std::string("Syntax error at posn 3: Relational Operator \"") + op +
                  "\" is not supported in relational expressions.");
  }
  RecordingSink sink;
  // Exactly the permitted depth must still pass; one more pair around the same text must not.
  const std::string deep =
      std::string(kMaxRelationalNesting, '(') + "A" + std::string(kMaxRelationalNesting, ')');
  EXPECT_TRUE(ParseRelational(deep, sink).ok());
  const std::string deeper = "(" + deep + ")";
  StatusOr<RelationalSink::Operand> refused = ParseRelational(deeper, sink);
  ASSERT_FALSE(refused.ok());
  // The position is a plain number here, so it has to follow when kMaxRelationalNesting changes.
  EXPECT_EQ(refused.status().message(),
            "Syntax error at posn 65: Relational expression is nested too deeply.");
}

TEST(RelationalParserTest, SkipParenthesisedPassesOverLiterals) {
  struct Case {
    const char* text;
    std::size_t start;
    long end;  // -1: not found.
  };
  // The end is the index just after the closing parenthesis, counted from the beginning of the
  // text and not from start: "X (A)" from 1 gives 5. In "(^)^)" the first parenthesis to close is
  // inside a literal, so the last one counts. In "(^)" the literal never ends, so no close is
  // found.
  const Case kCases[] = {
      {"( A )", 0, 5}, {"  (A) B", 0, 5}, {"(^)^)", 0, 5}, {"(^)", 0, -1},
      {"((A)", 0, -1}, {"X (A)", 1, 5},   {"A", 0, -1},    {"", 0, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    StatusOr<std::size_t> end = SkipParenthesised(c.text, c.start);
    if (c.end < 0) {
      EXPECT_FALSE(end.ok());
    } else {
      ASSERT_TRUE(end.ok());
      EXPECT_EQ(end.value(), static_cast<std::size_t>(c.end));
    }
  }
}

}  // namespace
}  // namespace quil::query
