// What a beam draws of its section's solids: the solid has unit length
// along z and the beam scales it to its own length in its local frame.
#pragma once

#include <cstdint>

class TDoubleDC;
class TColorScale;

class IBeamDrawSolid {
public:
  virtual ~IBeamDrawSolid() = default;
  // The faces in the context's colours; the state flags choose the
  // selection look.
  virtual void DrawSolid(TDoubleDC* dc, int stateFlags) const = 0;
  // The outline's edges along the solid, in the colour.
  virtual void DrawFeatureEdges(TDoubleDC* dc, std::uint32_t colour) const = 0;
  // The faces coloured by the scale: `count` station values at relative
  // abscissae 0..1, each vertex taking the value interpolated at its own
  // abscissa. Through OpenGL the scale's texture colours the surface, so
  // the scale's texture is switched on and off.
  virtual void DrawValues(TDoubleDC* dc, const double* positions, const double* values, int count,
                          TColorScale& scale) const = 0;
};
