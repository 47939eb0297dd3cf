// A view's state and a transformation matrix as drawings store them.
#include <memory>

#include "fuzz/ArchiveRoundTrip.h"
#include "graphics/TrfMatrix.h"
#include "graphics/ViewState.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  if (data[0] % 2 == 0) {
    FuzzCheck::CheckRecord(
        data + 1, size - 1, [] { return std::make_unique<TViewState>(); },
        [](TViewState& view, CArchive& ar) { view.Serialize(ar); });
  } else {
    FuzzCheck::CheckRecord(
        data + 1, size - 1, [] { return std::make_unique<TTrfMatrix>(); },
        [](TTrfMatrix& matrix, CArchive& ar) { matrix.Serialize(ar); });
  }
  return 0;
}
