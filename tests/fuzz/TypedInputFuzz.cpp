// Lines typed on the command line while a point is asked for: coordinates,
// option keywords and command names, through the point input of a running
// drawing action.
#include <cmath>
#include <cstdint>
#include <string>

#include "cad/ActionTestSupport.h"
#include "cad/TypedInput.h"
#include "fuzz/ArchiveRoundTrip.h"
#include "platform/core/MessageSink.h"

namespace {

class FuzzDrawing : public TAction {
public:
  int GetKind() const override { return kindDrawing; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  TTypedPointContext context;
  context.atBase = T3DPoint(1, 2, 0);
  context.lastPlanePoint = T2DPoint(1, 2);
  context.cursorPlanePoint = [] { return T3DPoint(6, 8, 0); };
  for (int acceptsNumber : {0, 1}) {
    context.acceptsNumber = acceptsNumber;
    const TTypedPoint typed = ParseTypedPoint(text, context);
    if (typed.kind == TTypedPoint::isPoint) {
      // Finite numbers in, finite point out (sines and cosines of finite
      // angles, sums of finite values, or an overflow of a sum).
      FuzzCheck::Require(!std::isnan(typed.point.x) && !std::isnan(typed.point.y) &&
                         !std::isnan(typed.point.z));
    }
    if (typed.kind == TTypedPoint::isNumber)
      FuzzCheck::Require(std::isfinite(typed.number));
  }

  Platform::ScopedTraceRecorder trace;
  TestActionView view;
  auto* line = new FuzzDrawing;
  StartAction(&view, line);
  line->SetInputOptions(
      0, "**&Chiudi**\n<>&Salta\n&&Lat&o\n{{Al punto}}",
      {new TInputPointAction, new TInputPointAction, new TInputPointAction, new TInputPointAction});
  line->OnLButtonDown(0, 10, 10);
  line->OnCommandText(text);
  // Whatever the line was, the option lines of the same text parse or not
  // without harm.
  TAction option;
  TAction::ParseOptionText(&option, text);
  return 0;
}
