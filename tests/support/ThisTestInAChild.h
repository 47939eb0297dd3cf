// Runs the running test once more in a process of its own, for what would
// spoil this one or end it: a resource limit, a signal. The child is this
// test program with a filter for the running test alone, and the
// environment of this process with the variables given set (replaced when
// present): one of them tells the child it is the child.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace TestSupport {

// The ASAN_OPTIONS entry of a child run under a memory cap: an allocation
// refused comes back empty, as it does without AddressSanitizer, and freed
// memory goes back at once.
inline std::string CappedSanitizerOptions()
{
  const char* asan = std::getenv("ASAN_OPTIONS");
  return std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
         "allocator_may_return_null=1:quarantine_size_mb=0";
}

// waitpid's status of the child; -1 when it could not be started. With a
// `limit` (seconds, 0: none), a child still running then is killed
// (SIGKILL) and `timedOut` set: a hang fails, instead of holding the run.
inline int RunThisTestInAChild(const std::vector<std::string>& variables, double limit = 0,
                               bool* timedOut = nullptr)
{
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=') + 1); };
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    // The child runs one test by name: a share of the cases (sharding) would
    // leave it none.
    if (entry.rfind("GTEST_TOTAL_SHARDS=", 0) == 0 || entry.rfind("GTEST_SHARD_INDEX=", 0) == 0)
      continue;
    if (std::none_of(variables.begin(), variables.end(),
                     [&](const std::string& v) { return nameOf(v) == nameOf(entry); }))
      environment.push_back(entry);
  }
  environment.insert(environment.end(), variables.begin(), variables.end());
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
  if (timedOut != nullptr)
    *timedOut = false;
  int status = 0;
  if (limit > 0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
    for (;;) {
      const pid_t ended = waitpid(child, &status, WNOHANG);
      if (ended == child)
        return status;
      if (ended == -1)
        return -1;
      if (std::chrono::steady_clock::now() >= until) {
        kill(child, SIGKILL);
        if (timedOut != nullptr)
          *timedOut = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  return waitpid(child, &status, 0) == child ? status : -1;
}

} // namespace TestSupport
