// What a test cannot run because of the machine itself: an instruction set
// the processor lacks, a display that gives no keyboard focus. Nothing can
// be installed to mend that, so unlike a skip for a missing package (which
// fails a CI=true run), it is listed at the end of the test program and
// fails nothing. The listener in SkippedTestsFailInCI.cpp keeps the list.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace TestSupport {

// Something of the program's tests that this machine does not run, with
// the reason; listed when the program ends.
void NoteNotRunOnThisMachine(const std::string& what);
// Something that ran only because the machine has it (a lane width, say),
// listed beside the above.
void NoteRanOnThisMachine(const std::string& what);
// Marks the running test as skipped for a property of the machine.
void MarkMachineSkip(const std::string& why);

} // namespace TestSupport

// Skips the running test for a property of the machine (never for a
// missing package, which must stay a plain GTEST_SKIP).
#define SKIP_ON_THIS_MACHINE(why)                                                                            \
  do {                                                                                                       \
    ::TestSupport::MarkMachineSkip(why);                                                                     \
    GTEST_SKIP() << (why);                                                                                   \
  } while (false)
