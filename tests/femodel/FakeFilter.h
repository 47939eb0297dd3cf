// A solver filter for the model's tests: five ints of its own data and
// answers the test sets.
#pragma once

#include <memory>

#include "femodel/FilterFem.h"
#include "platform/core/Archive.h"
#include "sections/Region.h"

class FakeFilter : public TFilterFem {
  DECLARE_SERIAL(FakeFilter)
public:
  static int connectAnswer;
  static int openAnswer;
  static int resultType;
  static int alive;
  FakeFilter() { ++alive; }
  ~FakeFilter() override { --alive; }

  void Serialize(CArchive& ar) override
  {
    for (int& v : m_data) {
      if (ar.IsStoring())
        ar << std::int32_t(v);
      else {
        std::int32_t x;
        ar >> x;
        v = x;
      }
    }
  }
  int Connect() override { return connectAnswer; }
  int OpenModel(const std::string&, int) override { return openAnswer; }
  int LoadModel(const std::string&, int) override { return 1; }
  int ExportModel(const std::string&, int) override { return 1; }
  int OpenResultFile() override { return resultType; }
  std::unique_ptr<TRegion> CreateSectionRegion(TBeamProperty& property, const double*, int) override;
  int BuildCombinationFiles(int) override { return 1; }
  int WriteEnvelopeFile() override { return 1; }

  int m_data[5] = {1, 2, 3, 4, 5};
};

// A filter no class manager knows, as the in-house one.
class UnlistedFilter : public FakeFilter {
  DECLARE_SERIAL(UnlistedFilter)
};
