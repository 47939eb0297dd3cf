// The small disk the tests of full and read-only disks stand on: a mount the
// kernel refuses root must fail the test that asked for it, naming the
// error, and never turn into a skip.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

#include "MachineSkips.h"
#include "support/SmallDisk.h"

namespace {

// This thread's effective capabilities without CAP_SYS_ADMIN, as root has
// them in a container that gives none; back as they were afterwards (the
// permitted set keeps it).
class WithoutAdmin {
public:
  WithoutAdmin()
  {
    m_header.version = _LINUX_CAPABILITY_VERSION_3;
    if (::syscall(SYS_capget, &m_header, m_saved) != 0)
      return;
    __user_cap_data_struct dropped[2] = {m_saved[0], m_saved[1]};
    dropped[CAP_TO_INDEX(CAP_SYS_ADMIN)].effective &= ~CAP_TO_MASK(CAP_SYS_ADMIN);
    m_dropped = ::syscall(SYS_capset, &m_header, dropped) == 0;
  }
  ~WithoutAdmin()
  {
    if (m_dropped)
      ::syscall(SYS_capset, &m_header, m_saved);
  }
  bool Dropped() const { return m_dropped; }

private:
  __user_cap_header_struct m_header{};
  __user_cap_data_struct m_saved[2]{};
  bool m_dropped = false;
};

TEST(SmallDisk, AMountRefusedToRootFailsNamingTheError)
{
  if (::geteuid() != 0)
    SKIP_ON_THIS_MACHINE("only root mounts a small disk");
  testing::TestPartResultArray said;
  bool mounted = true;
  {
    WithoutAdmin refused;
    ASSERT_TRUE(refused.Dropped());
    testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &said);
    TestSupport::SmallDisk disk(1 << 20);
    mounted = disk.Mounted();
  }
  EXPECT_FALSE(mounted);
  ASSERT_EQ(said.size(), 1);
  EXPECT_TRUE(said.GetTestPartResult(0).failed());
  const std::string message = said.GetTestPartResult(0).message();
  EXPECT_NE(message.find("EPERM (Operation not permitted)"), std::string::npos) << message;

  // With the capability the same disk mounts, fills and turns read-only
  // with no failure told.
  TestSupport::SmallDisk disk(1 << 20);
  ASSERT_TRUE(disk.Mounted());
  EXPECT_GT(disk.Fill(), 0u);
  EXPECT_TRUE(disk.MakeReadOnly());
}

} // namespace
