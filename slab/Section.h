// The slab's cross-section: a top slab of thickness t over the domes with a
// wire mesh near each face, and the equivalent plate thickness the solver's
// plates take for it.
#pragma once

class TOrvanaObject;
class TDuvraObject;

class TOrvnSection {
public:
  // Thickest top slab the plate-thickness laws cover (m).
  static constexpr double kMaxLawThickness = 1.0;

  TOrvnSection() = default;

  // Takes the dome model and secondary element of the area and the subgrade
  // modulus k (N/m³) of its soil; 1.
  int Update(const TOrvanaObject& dome, const TDuvraObject& duvra, double k);
  // Plate thickness = factor(t, k) × t from the tabulated laws; a top slab
  // thicker than the laws cover keeps t and answers 0.
  int SetPlateThickness(double k);

  double TopThickness = 0.05;   // t (m)
  double PlateThickness = 0.05; // equivalent plate thickness (m)
  double TopCover = 0.02;       // cover of the top mesh (m)
  double BottomCover = 0.01;    // cover of the bottom mesh (m)
};
