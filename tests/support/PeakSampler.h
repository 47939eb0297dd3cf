// The memory a process holds, sampled while it works: its resident pages
// and the pages of its anonymous in-memory files (memfd), which hold
// results but are no resident pages of the process. The peak is the
// largest sum seen, or the resident high-water mark if higher.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace TestSupport {

class TPeakSampler {
public:
  TPeakSampler()
      : m_thread([this] {
          while (!m_done.load()) {
            const double held = ResidentBytes() + MemfdBytes();
            m_peak = std::max(m_peak.load(), held);
            m_memfdPeak = std::max(m_memfdPeak.load(), MemfdBytes());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
        })
  {
  }
  ~TPeakSampler() { Stop(); }
  TPeakSampler(const TPeakSampler&) = delete;
  TPeakSampler& operator=(const TPeakSampler&) = delete;
  void Stop()
  {
    m_done = true;
    if (m_thread.joinable())
      m_thread.join();
  }
  double PeakBytes() const { return std::max(m_peak.load(), ResidentPeakBytes()); }
  double MemfdPeakBytes() const { return m_memfdPeak.load(); }

  static double ResidentBytes()
  {
    std::ifstream statm("/proc/self/statm");
    double size = 0, resident = 0;
    statm >> size >> resident;
    return resident * double(sysconf(_SC_PAGESIZE));
  }
  // The resident high-water mark (VmHWM), which ResetResidentPeak brings
  // down to what is resident now.
  static double ResidentPeakBytes()
  {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("VmHWM:", 0) == 0)
        return std::stod(line.substr(6)) * 1024.0;
    return 0;
  }
  static void ResetResidentPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

private:
  // Each anonymous file once, however many descriptors share it (a stream
  // that writes or reads one holds a descriptor of its own beside its
  // owner's).
  static double MemfdBytes()
  {
    double bytes = 0;
    std::set<std::pair<dev_t, ino_t>> counted;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
      std::error_code ignored;
      const std::string target = std::filesystem::read_symlink(entry.path(), ignored).string();
      struct stat about = {};
      if (target.rfind("/memfd:", 0) == 0 && stat(entry.path().c_str(), &about) == 0 &&
          counted.emplace(about.st_dev, about.st_ino).second)
        bytes += double(about.st_blocks) * 512.0;
    }
    return bytes;
  }

  std::atomic<bool> m_done{false};
  std::atomic<double> m_peak{0}, m_memfdPeak{0};
  std::thread m_thread;
};

} // namespace TestSupport
