/*
 * Checks the nesting count behind the status bar's progress and the scope of the wait cursor by
 * the calls that reach the busy sink. A scoped recorder collects those calls as text, which the
 * tests compare in order. Because the count outlives each test, the tests that read it drain it to
 * its floor first.
 */
#include <gtest/gtest.h>

#include "foundation/StatusProgress.h"
#include "platform/core/BusySink.h"

namespace {

// The count is program-wide: bring it to -1, its floor, first.
void DrainNesting()
{
  // Takes the calls made while draining, so they stay out of the recorder a test opens afterwards.
  Platform::ScopedBusyRecorder quiet;
  while (GetStatusProgressNesting() > -1)
    EndStatusProgress();
}

TEST(StatusProgress, ScopeDrivesTheBarOfTheStatusBar)
{
  DrainNesting();
  // Made before the recorder exists, so this call is missing from the expected list.
  BeginStatusProgress(1); // back to 0
  Platform::ScopedBusyRecorder busy;
  BeginStatusProgress(250);
  StepStatusProgress(10);
  StepStatusProgress(250);
  EndStatusProgress();
  const std::vector<std::string> expected = {"SetStatusProgress(250,1)", "SetStatusBarProgress(10,1)",
                                             "SetStatusBarProgress(250,1)", "SetStatusProgress(-1,1)"};
  EXPECT_EQ(busy.sink.calls, expected);
  EXPECT_EQ(GetStatusProgressNesting(), 0);
}

TEST(StatusProgress, NestingIsCountedAndNeverBelowMinusOne)
{
  DrainNesting();
  Platform::ScopedBusyRecorder busy;
  BeginStatusProgress(10);
  BeginStatusProgress(10);
  // Two begins from the floor: -1 + 2 = 1.
  EXPECT_EQ(GetStatusProgressNesting(), 1);
  EndStatusProgress(); // the bar is one: the inner end removes it
  EXPECT_EQ(busy.sink.calls.back(), "SetStatusProgress(-1,1)");
  EndStatusProgress();
  EXPECT_EQ(GetStatusProgressNesting(), -1);
  EndStatusProgress();
  EXPECT_EQ(GetStatusProgressNesting(), -1);
  BeginStatusProgress(5);
  EndStatusProgress();
  EndStatusProgress(); // from 0 to -1
  EXPECT_EQ(GetStatusProgressNesting(), -1);
}

TEST(StatusProgress, WithoutASinkNothingHappens)
{
  Platform::BusySink* previous = Platform::SetBusySink(nullptr);
  EXPECT_EQ(Platform::SetStatusBarProgress(3, true), 0);
  {
    CWaitCursor wait; // no window: nothing to show, nothing to fail
  }
  // The sink is program-wide too, so the earlier one is put back for later tests.
  Platform::SetBusySink(previous);
}

TEST(WaitCursor, BeginsAndEndsAroundItsScope)
{
  Platform::ScopedBusyRecorder busy;
  {
    CWaitCursor outer;
    CWaitCursor inner;
    inner.Restore();
  }
  // Nested cursors are not merged: each one sends its own begin and end.
  const std::vector<std::string> expected = {"BeginWaitCursor", "BeginWaitCursor", "RestoreWaitCursor",
                                             "EndWaitCursor", "EndWaitCursor"};
  EXPECT_EQ(busy.sink.calls, expected);
}

} // namespace
