// The view settings of finite-element drawings: the members that the
// model's entities, loads and attributes read.
#pragma once

#include <cstdint>

struct SNodeStyle {
  std::uint32_t colour = 0;
  int markerType = 1;
  // Bit 0 node numbers, bit 1 all nodes, bit 2 nodes hidden.
  int flags = 0;
};

class CFemViewSetting {
public:
  SNodeStyle m_nodeStyle;
  int m_hideAll = 0;
  double m_deformationScale = 0.0;
  int m_hideLoads = 0;
  // The index of the load case whose loads are drawn.
  int m_loadCaseShown = 0;
};
