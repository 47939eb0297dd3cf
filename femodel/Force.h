// Loads on the entities of the model. They hang in the load chain of the
// entity they act on and are never stored: their archive data is empty.
#pragma once

#include "foundation/GeometryTypes.h"
#include "foundation/Parameter.h"

class TDoubleDC;
class TBeam;
class TLoadCase;
class CFemViewSetting;

class TForce : public TParameter {
  DECLARE_SERIAL(TForce)
public:
  TForce() = default;
  void Serialize(CArchive&) override {}

  virtual int Draw(TDoubleDC* dc, int state, const CFemViewSetting* settings);
  virtual int GetKind() const { return -1; }
  virtual double GetMagnitude() const { return 0.0; }

  TForce* m_next = nullptr;
  TLoadCase* m_loadCase = nullptr;
};

class TBeamForce : public TForce {
  DECLARE_SERIAL(TBeamForce)
public:
  explicit TBeamForce(TBeam* beam = nullptr) : m_beam(beam) {}
  void Serialize(CArchive&) override {}

  TBeam* m_beam;
};

class TDistrBeamForce : public TBeamForce {
  DECLARE_SERIAL(TDistrBeamForce)
public:
  explicit TDistrBeamForce(TBeam* beam = nullptr) : TBeamForce(beam) {}
  void Serialize(CArchive&) override {}
  int Draw(TDoubleDC*, int, const CFemViewSetting*) override { return 1; }
  int GetKind() const override { return 1; }
  double GetMagnitude() const override;

  int m_mode = 0;
  T3DPoint m_start;
  T3DPoint m_end;
  double m_startPosition = 0.0;
  double m_endPosition = 1.0;
};

class TPointBeamForce : public TBeamForce {
  DECLARE_SERIAL(TPointBeamForce)
public:
  explicit TPointBeamForce(TBeam* beam = nullptr) : TBeamForce(beam) {}
  void Serialize(CArchive&) override {}
  // The arrow at the point of application, drawn in a frame along the
  // force that the view's matrix takes on for the drawing.
  int Draw(TDoubleDC* dc, int state, const CFemViewSetting* settings) override;
  int GetKind() const override { return 2; }
  double GetMagnitude() const override { return m_force.Length(); }

  int m_mode = 0;
  T3DPoint m_force;
  double m_position = 0.5;
};

class TTempGradBeamForce : public TBeamForce {
  DECLARE_SERIAL(TTempGradBeamForce)
public:
  explicit TTempGradBeamForce(TBeam* beam = nullptr) : TBeamForce(beam) {}
  void Serialize(CArchive&) override {}
  int Draw(TDoubleDC*, int, const CFemViewSetting*) override { return 1; }
  int GetKind() const override { return 3; }
  // The larger value, not the larger absolute value.
  double GetMagnitude() const override { return m_gradient1 > m_gradient2 ? m_gradient1 : m_gradient2; }

  double m_gradient1 = 0.0;
  double m_gradient2 = 0.0;
};
