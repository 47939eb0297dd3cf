// The test that is running, run once more in a process of its own (to be
// capped there), with this process' environment less some variables and
// plus others.
#pragma once

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace TestSupport {

// Under AddressSanitizer an allocation refused must come back empty, as it
// does without it, and freed memory must go back at once: the options the
// rerun gets beyond this process' own.
constexpr const char* kCappedSanitizerOptions = "allocator_may_return_null=1:quarantine_size_mb=0";

// Runs the current test again with the variables whose names are in `drop`
// left out of the environment and the "NAME=value" texts of `add` put in;
// ASAN_OPTIONS gets kCappedSanitizerOptions. Answers the wait status of
// the process, -1 if it could not be started or waited for.
inline int RerunThisTest(const std::vector<std::string>& drop, const std::vector<std::string>& add)
{
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    bool dropped = entry.rfind("ASAN_OPTIONS=", 0) == 0;
    for (const std::string& name : drop)
      dropped = dropped || entry.rfind(name + "=", 0) == 0;
    if (!dropped)
      environment.push_back(entry);
  }
  const char* asan = std::getenv("ASAN_OPTIONS");
  environment.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
                        kCappedSanitizerOptions);
  environment.insert(environment.end(), add.begin(), add.end());
  std::vector<char*> envp;
  for (std::string& e : environment)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  const testing::TestInfo& info = *testing::UnitTest::GetInstance()->current_test_info();
  std::string self = "/proc/self/exe",
              filter = std::string("--gtest_filter=") + info.test_suite_name() + "." + info.name();
  char* argv[] = {self.data(), filter.data(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
    return -1;
  int status = 0;
  return waitpid(child, &status, 0) == child ? status : -1;
}

} // namespace TestSupport
