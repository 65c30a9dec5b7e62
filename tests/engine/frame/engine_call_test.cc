// The frames of the exports and the reporting helpers: which entries a
// failure leaves, what each wrapper returns, and running out of memory
// inside a body.
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/frame.h"
#include "tests/support/session_fixture.h"

namespace quil::frame {
namespace {

using Entries = std::vector<std::string>;

// The tests here share one session. TakeEntries() hands over what was reported since the last take
// and leaves the list empty, so each check sees only the entries of the calls just before it.
class EngineCallTest : public test::SessionTest {};

TEST_F(EngineCallTest, AddCauseAddsAnEntryUnlessTheCauseIsAlreadyInTheList) {
  struct Case {
    const char* name;
    Status cause;
    Entries entries;
  };
  // A Reported status with no message says that its entries are in the list already, so adding it
  // changes nothing. One that carries a message still has that last entry to add. The other codes
  // here carry their own text, and that text becomes the entry.
  const Case kCases[] = {
      {"reported, nothing pending", Status::Reported(), {}},
      {"reported with its last entry pending",
       Status::Reported("Error in \"DB_AddRow\"."),
       {"Error in \"DB_AddRow\"."}},
      {"not found", Status::NotFound("Table \"X\" not found."), {"Table \"X\" not found."}},
      {"out of memory", Status::OutOfMemory("Out of memory."), {"Out of memory."}},
      {"i/o error", Status::IoError(5, "Access denied."), {"Access denied."}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    session().AddCause(c.cause);
    EXPECT_EQ(TakeEntries(), c.entries);
  }
}

TEST_F(EngineCallTest, ChainAddsTheCauseAndReturnsTheFailureThatFollows) {
  // The second argument is the cause and goes into the list at once. The third comes back to the
  // caller with its text still pending, which is why "Error in \"DB_GetText\"." is in the returned
  // message but not yet among the entries.
  const Status chained =
      Chain(session(), Status::InvalidInput("Column \"A\" not found."), ErrorIn("DB_GetText"));
  EXPECT_EQ(chained.code(), StatusCode::kReported);
  EXPECT_EQ(chained.message(), "Error in \"DB_GetText\".");
  EXPECT_EQ(TakeEntries(), Entries{"Column \"A\" not found."});

  // A cause already in the list adds nothing; the next failure keeps its code.
  const Status kept = Chain(session(), Status::Reported(), Status::InvalidInput("Next."));
  EXPECT_EQ(kept.code(), StatusCode::kInvalidInput);
  EXPECT_EQ(kept.message(), "Next.");
  EXPECT_EQ(TakeEntries(), Entries{});
}

TEST_F(EngineCallTest, ABodyReturningStatusMakesTheCallReturnOneOrZero) {
  // A Status has no value to hand back, so success becomes 1 and a failure becomes 0.
  EXPECT_EQ(EngineCall("DB_Test", user_, [](Session&) { return Status::Ok(); }), 1);
  EXPECT_EQ(TakeEntries(), Entries{});

  // The body puts only the NotFound text into the list and returns the "Error in" text pending.
  // EngineCall adds that pending text when the body is done, so the cause comes first and the
  // function's name last.
  const std::int16_t failed = EngineCall("DB_Test", user_, [](Session& session) {
    return Chain(session, Status::NotFound("Table \"T\" not found."), ErrorIn("DB_Test"));
  });
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(TakeEntries(), (Entries{"Table \"T\" not found.", "Error in \"DB_Test\"."}));
}

TEST_F(EngineCallTest, ABodyReturningAValueMakesTheCallReturnItOrZero) {
  // The trailing return types matter: without them the first lambda would return a plain int, and
  // the second a Status, whose call answers 1 or 0 instead of a value.
  const std::uint16_t handle =
      EngineCall("DB_Test", user_, [](Session&) -> StatusOr<std::uint16_t> { return 4321; });
  EXPECT_EQ(handle, 4321);
  const std::int32_t count = EngineCall(
      "DB_Test", user_, [](Session&) -> StatusOr<std::int32_t> { return Status::Reported(); });
  EXPECT_EQ(count, 0);
  EXPECT_EQ(TakeEntries(), Entries{});  // Reported with nothing pending: no entry at all.
}

TEST_F(EngineCallTest, RunningOutOfMemoryInABodyIsAnOrdinaryFailure) {
  // A body that only throws needs its return type spelled out, or it would be deduced as void.
  // Both kinds of body are tried, since each has its own way of making the result.
  EXPECT_EQ(EngineCall("DB_Test", user_, [](Session&) -> Status { throw std::bad_alloc(); }), 0);
  EXPECT_EQ(EngineCall("DB_Test", user_,
                       [](Session&) -> StatusOr<std::uint16_t> { throw std::bad_alloc(); }),
            0);
  // One entry for each call: a shortage adds its own text and no "Error in \"DB_Test\"." after it.
  EXPECT_EQ(TakeEntries(), (Entries{"Out of memory.", "Out of memory."}));

  // This wrapper is given no session, so the shortage comes back as a status that its caller can
  // pass on or report.
  const Status guarded = OutOfMemoryAsFailure([]() -> Status { throw std::bad_alloc(); });
  EXPECT_EQ(guarded.code(), StatusCode::kOutOfMemory);
  EXPECT_EQ(guarded.message(), "Out of memory.");
}

TEST_F(EngineCallTest, AnInvalidUserFailsTheCallWithoutRunningTheBody) {
  bool ran = false;
  // The body would return 1, so a result of 0 can't have come from it; the flag shows directly
  // that it was not entered.
  const auto body = [&](Session&) -> StatusOr<std::uint16_t> {
    ran = true;
    return 1;
  };
  EXPECT_EQ(EngineCall("DB_Test", 0, body), 0);
  EXPECT_FALSE(ran);
  // With no valid user the message is shown in a box, and the caption carries the name of the
  // function called. The count is asserted because the next lines index the first box.
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0].text, "Invalid User handle.");
  EXPECT_EQ(boxes_.boxes()[0].caption, "QUILPREV : DB_Test");
}

TEST(UncheckedCallTest, ReturnsTheBodysResultOrTheFallbackWhenMemoryRunsOut) {
  EXPECT_EQ(UncheckedCall(std::int16_t{0}, [] { return std::int16_t{7}; }), 7);
  // The fallback is -1 here so that it can't be mistaken for a plain zero result.
  EXPECT_EQ(UncheckedCall(std::int16_t{-1}, []() -> std::int16_t { throw std::bad_alloc(); }), -1);

  int answered = 0;
  // The fallback may also be a procedure, whose own result then becomes the result of the call.
  // The counter tells whether it ran.
  const auto answer = [&] {
    ++answered;
    return std::int16_t{0};
  };
  EXPECT_EQ(UncheckedCall(answer, [] { return std::int16_t{3}; }), 3);
  EXPECT_EQ(answered, 0);  // The fallback procedure runs only on a shortage.
  EXPECT_EQ(UncheckedCall(answer, []() -> std::int16_t { throw std::bad_alloc(); }), 0);
  EXPECT_EQ(answered, 1);

  bool finished = false;
  // Neither lambda returns a value. Reaching the next line shows that the exception stayed inside
  // the call.
  UncheckedCall([&] { finished = true; }, [] { throw std::bad_alloc(); });
  EXPECT_TRUE(finished);
}

// QUIL_ASSIGN_OR_RETURN in a function returning Status and in one returning
// StatusOr.
StatusOr<std::unique_ptr<int>> Make(bool ok) {
  // The value is a unique_ptr, which can't be copied, so the macro has to move it out of the
  // StatusOr.
  if (!ok) return Status::NotFound("none");
  return std::make_unique<int>(5);
}
Status Consume(bool ok, int* seen) {
  // On a failure the macro returns from here, before the write through seen.
  QUIL_ASSIGN_OR_RETURN(std::unique_ptr<int> made, Make(ok));
  *seen = *made;
  return Status::Ok();
}
// The same failure status must convert to StatusOr<int> here. With ok false the first macro
// already returns; with ok true the result is 5 + 5 = 10.
StatusOr<int> Twice(bool ok) {
  int seen = 0;
  QUIL_RETURN_IF_ERROR(Consume(ok, &seen));
  QUIL_ASSIGN_OR_RETURN(std::unique_ptr<int> again, Make(ok));
  return seen + *again;
}

TEST(AssignOrReturnTest, AssignsTheValueOrReturnsTheFailure) {
  int seen = 0;
  EXPECT_TRUE(Consume(true, &seen).ok());
  EXPECT_EQ(seen, 5);

  // The successful call left 5 behind. Starting again from 0 lets the check below show that a
  // failing Consume wrote nothing.
  seen = 0;
  const Status failed = Consume(false, &seen);
  EXPECT_EQ(failed.code(), StatusCode::kNotFound);
  EXPECT_EQ(failed.message(), "none");
  EXPECT_EQ(seen, 0);

  ASSERT_TRUE(Twice(true).ok());
  EXPECT_EQ(Twice(true).value(), 10);
  EXPECT_EQ(Twice(false).status().message(), "none");
}

}  // namespace
}  // namespace quil::frame
