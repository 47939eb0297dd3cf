// The base of the filters that read a whole model from a text exchange
// stream or write it to one.
#pragma once

#include <iosfwd>
#include <memory>

namespace Tarq {

class TFemModel;

class TStreamFilter {
public:
  explicit TStreamFilter(TFemModel* model) : m_model(model) {}
  virtual ~TStreamFilter() = default;
  TStreamFilter(const TStreamFilter&) = delete;
  TStreamFilter& operator=(const TStreamFilter&) = delete;

  // A whole exchange file into the model; true on success.
  virtual bool Read(std::istream& in) = 0;
  // The whole model as an exchange file; true on success.
  virtual bool Write(std::ostream& out) = 0;

  TFemModel* Model() const { return m_model; }

private:
  TFemModel* m_model;
};

// The exchange-file filter the model uses when given none. The exchange
// file's reader registers its maker; until then there is none.
using StreamFilterMaker = std::unique_ptr<TStreamFilter> (*)(TFemModel* model);
void SetDefaultStreamFilterMaker(StreamFilterMaker maker);
// A new default filter on the model, or null when none is registered.
std::unique_ptr<TStreamFilter> MakeDefaultStreamFilter(TFemModel* model);

} // namespace Tarq
