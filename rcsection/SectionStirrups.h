// The stirrups a stirrup-catalogue item places on a concrete section: a
// copy of each of the item's shapes placed in the section's zones, kept in
// the section's transverse array, which deletes them.
#pragma once

#include <memory>
#include <vector>

#include "rcsection/BeamServices.h"

class TShapeHanger;
class TConcreteSection;

class TPlacedStirrup : public ITransverseReinforcement {
public:
  explicit TPlacedStirrup(std::unique_ptr<TShapeHanger> shape);
  ~TPlacedStirrup() override;
  bool IsOwned() const override { return true; }
  // The placed outline of the shape (of each part of a multiple stirrup).
  void Draw(IDoubleDC& dc) override;
  const TShapeHanger& GetShape() const { return *m_shape; }

private:
  std::unique_ptr<TShapeHanger> m_shape;
};

// Item `catalogueIndex` of the stirrup catalogue of `regionType` placed on
// the section: appends one object per shape that has a zone there. 0 when
// there is no such item.
int PlaceCatalogueStirrups(int catalogueIndex, int regionType, TConcreteSection& section,
                           std::vector<ITransverseReinforcement*>& out);
