/*
 * Runs handlers through RunGuarded and checks that what they throw ends up as one error box, with
 * control returning to the caller. The table cases compare the whole list of recorded dialog
 * calls, so an extra or a missing box fails as well. The last test swaps in dialogs that throw
 * themselves and follows the message to standard error instead.
 */
#include "ErrorGuard.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "Failure.h"
#include "ScriptedDialogs.h"

namespace quennow::testing {
namespace {

TEST(RunGuardedTest, AHandlerThatSucceedsShowsNothing) {
  ScriptedDialogs dialogs;
  bool ran = false;
  RunGuarded(dialogs, [&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(dialogs.calls.empty());
}

struct GuardCase {
  const char* name;
  void (*raise)();
  // The box text, not the raw message: "index" gains a stop and becomes "index.", while "Gone."
  // keeps the one it has.
  const char* shown;
};

class RunGuardedFailureTest : public ::testing::TestWithParam<GuardCase> {};

TEST_P(RunGuardedFailureTest, ShowsTheFailureInTheErrorBoxAndReturns) {
  ScriptedDialogs dialogs;
  RunGuarded(dialogs, GetParam().raise);
  EXPECT_EQ(dialogs.calls, std::vector<DialogCall>{Error(GetParam().shown)});
}

INSTANTIATE_TEST_SUITE_P(
    Failures, RunGuardedFailureTest,
    ::testing::Values(GuardCase{"EngineFailure", [] { throw Failure("Stream read error"); }, "Stream read error."},
                      GuardCase{"MessageEndingInAStop", [] { throw Failure("Gone."); }, "Gone."},
                      GuardCase{"ChineseMessage", [] { throw Failure("无法打开"); }, "无法打开."},
                      GuardCase{"StandardException", [] { throw std::out_of_range("index"); }, "index."},
                      GuardCase{"OutOfMemory", [] { throw std::bad_alloc(); }, "Out of memory."},
                      GuardCase{"NotAnException", [] { throw 42; }, "Unknown failure."}),
    [](const auto& info) { return std::string(info.param.name); });

// Even when the error box itself fails, nothing leaves the guard.
TEST(RunGuardedTest, AFailingErrorBoxDoesNotEscape) {
  class FailingDialogs final : public UserDialogs {
   public:
    void Notice(std::string_view) override {}
    void Error(std::string_view) override { throw std::bad_alloc(); }
    bool Question(std::string_view, std::string_view) override { return false; }
    std::optional<std::vector<std::string>> ChooseFiles(const FileChoice&) override { return {}; }
  } dialogs;
  ::testing::internal::CaptureStderr();
  // Standard error gets the handler's own message, not that of the bad_alloc from the box, and
  // without the stop the box would add: "Disk full", not "Disk full.".
  RunGuarded(dialogs, [] { throw Failure("Disk full"); });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "quennow: Disk full\n");
}

}  // namespace
}  // namespace quennow::testing
