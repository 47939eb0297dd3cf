// Report templates from outside: conditional blocks resolved and checked.
// Conditions are taken from the first byte, so both branches are reached.
#include <cstddef>
#include <cstdint>
#include <string>

#include "reports/CalcMachineDictionary.h"
#include "reports/MemoryReport.h"

namespace {

class FuzzConditions : public CCalcMachineDictionary {
public:
  explicit FuzzConditions(unsigned bits) : m_bits(bits) {}
  bool GetCondition(const std::string& name) override { return (m_bits >> (name.size() % 8)) & 1; }

private:
  unsigned m_bits;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0 || size > 4096)
    return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  MemoryReport report(text);
  auto dictionary = std::make_unique<FuzzConditions>(data[0]);
  FuzzConditions* d = dictionary.get();
  report.Attach(std::move(dictionary));
  d->BuildStructureTree();
  d->ProcessReport();
  return 0;
}
