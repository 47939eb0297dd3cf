// The verification record of a post-processing beam for one design code:
// the member's state for that code, the result records of its check, and
// the hooks through which the code verifies the member and the beam's own
// checks, drawing and queries consult the record first.
#pragma once

#include <array>
#include <climits>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundation/GeometryTypes.h"
#include "foundation/Parameter.h"
#include "materials/ReferenceRule.h"

class CFemViewSetting;
class TDoubleDC;
class TPostBeam;

// Verification states (the low byte of the state word).
constexpr int kStateToVerify = 0;
constexpr int kStateVerifying = 1;
constexpr int kStateNotVerifiable = 2;
constexpr int kStateFailed = 3;
constexpr int kStateVerified = 4;
constexpr int kStateVerifiedWithWarnings = 5;

// Condition flags above the state byte.
constexpr int kRecordNotActive = 0x100;
constexpr int kRecordTypeNotVerifiable = 0x400;

// The answer of a record's section checks that leaves the check to the beam.
constexpr int kRecordUndecided = 2;

// A result record of a verification; the codes register their kinds.
class TVerData : public CObject {
  DECLARE_DYNAMIC(TVerData)
public:
  virtual void Reset() {}
};

class TExtBeamData : public TParameter, public IBeamCodeData {
  DECLARE_SERIAL(TExtBeamData)
public:
  TExtBeamData() = default;
  ~TExtBeamData() override;
  TExtBeamData(const TExtBeamData&) = delete;
  TExtBeamData& operator=(const TExtBeamData&) = delete;

  // The state word, then the result records by class identifier. A record
  // that cannot be read whole leaves this one as it was.
  void Serialize(CArchive& ar) override;
  void Update() override {}
  virtual int DrawExtras(TPostBeam& beam, TDoubleDC* dc, int unused, const CFemViewSetting* settings);
  // Copies this record into the target (a new record of this class when
  // null, owned by the caller) with a cleared state word: the target.
  virtual TExtBeamData* Clone(TExtBeamData* target) const;
  virtual int VerifySectionAt(TPostBeam& beam, const std::string& component, double x, const T2DPoint& point,
                              double& value);
  virtual int VerifySectionComponentAt(TPostBeam& beam, const std::string& component, int which, double x,
                                       T2DPoint& point, double& value);
  virtual int Verify(TPostBeam& beam, TReferenceRule* code);
  virtual int CanVerify(TPostBeam& beam, TReferenceRule* code);
  // State 0 (flags kept), then each result record resets: their count.
  virtual int ResetResults();
  virtual void GetStateText(std::string& text) const;
  // Brings what the record shows of the beam up to date: 1 when it did.
  virtual int Refresh(TPostBeam& beam);

  int GetState() const { return m_state & 0xFF; }
  void SetState(int state) override { m_state = (m_state & ~0xFF) | (state & 0xFF); }
  void SetFlags(int flags) { m_state = (m_state & 0xFF) | (flags & ~0xFF); }
  int GetFlags() const { return m_state & ~0xFF; }
  int GetStateWord() const { return m_state; }

  // The beam the record belongs to, for the design codes' checks.
  void SetBeam(TPostBeam* beam) { m_beam = beam; }
  TPostBeam* GetBeam() const { return m_beam; }
  int Prepare(TReferenceRule& rule) override;
  int Verify(TReferenceRule& rule) override;

  std::vector<std::unique_ptr<TVerData>>& GetResults() { return m_results; }

protected:
  // The state word and records of this class's part, read into the target.
  void ReadBase(CArchive& ar, int& state, std::vector<std::unique_ptr<TVerData>>& results);

private:
  std::vector<std::unique_ptr<TVerData>> m_results;
  int m_state = kStateToVerify;
  TPostBeam* m_beam = nullptr;
};

class TCatElement;

// Its manager-4 position, after the post-processing model's.
constexpr int kExtSteelBeamDataPosition = 65;

// The record of steel members. It stores no more than its base; the steel
// material, the creation of its data and the option hook belong to the
// design codes that derive from it, and do nothing here.
class TExtSteelBeamData : public TExtBeamData {
  DECLARE_SERIAL(TExtSteelBeamData)
public:
  // The beam's free-buckling-length marks.
  int DrawExtras(TPostBeam& beam, TDoubleDC* dc, int unused, const CFemViewSetting* settings) override;
  // 1 when the record took the material; none here.
  virtual int SetSteelMaterial(const TCatElement* material)
  {
    (void)material;
    return 0;
  }
  // The steel the member is checked in; none here.
  virtual const TCatElement* GetSteelMaterial() const { return nullptr; }
  // Told when the steel beam's option word changes.
  virtual void OnOptionChanged(int option) { (void)option; }
};

// How concrete records draw their diagrams: two sizes, two scales and
// flags; flag bit 0 or 1 keeps the solver without reference direction.
struct SConcreteDiagramStyle {
  float size[2] = {5.0f, 5.0f};
  float scale[2] = {0.1f, 0.1f};
  int flags = 0;
};
// Shared by every concrete record.
SConcreteDiagramStyle& GetConcreteDiagramStyle();

// A bar layout as the records read it: its kind and two side indexes, and
// three areas.
struct SRebarLayout {
  int kind = 0;
  int side1 = 0;
  int side2 = 0;
  double area[3] = {};
};

// Manager-4 file version from which a concrete record carries its angle.
constexpr int kConcreteRecordAngleFrom = 0x090810;
constexpr int kUnusedMarker = INT_MAX;

// Sets or clears a section solver's reference direction.
using TReferenceDirectionSink = std::function<void(bool use, const T2DPoint& direction)>;

// The record of concrete members: the verification positions along the
// member and, per position, the largest area required so far on each side
// of the section that a marker slot stands for.
class TExtConcreteBeamData : public TExtBeamData {
  DECLARE_SERIAL(TExtConcreteBeamData)
public:
  TExtConcreteBeamData();

  // The base record, then the reference angle (from 0x090810). Positions
  // and values are recomputed, not stored.
  void Serialize(CArchive& ar) override;
  // The beam's free-buckling-length mark.
  int DrawExtras(TPostBeam& beam, TDoubleDC* dc, int unused, const CFemViewSetting* settings) override;
  // An enabled beam of element type 3, 4 or 6 with a section; otherwise
  // flag 0x400, or 0x100 when the beam is not enabled.
  int CanVerify(TPostBeam& beam, TReferenceRule* code) override;
  // The member's state from its rating under the current case
  // (`TPostBeam::GetDesignRating`): "Verificato" up to 1 ("Verificato
  // (*avvisi)" when a check was left out), "Non verificato" above; "Da
  // verificare" while it cannot be rated (no forces). Whether it holds.
  int Verify(TPostBeam& beam, TReferenceRule* code) override;
  // A state set from outside (a design code's own verification) stays
  // until it is reset.
  void SetState(int state) override
  {
    TExtBeamData::SetState(state);
    m_ownState = false;
  }
  // The record of the beam's current code verifies the beam again when it
  // is to be verified, or when the state it set itself was set under
  // another case or other results: 1 when it did. Records of other codes
  // wait for theirs.
  int Refresh(TPostBeam& beam) override;
  // The rating the state was set from; -1 before any.
  double GetRating() const { return m_rating; }

  // Whether a load case takes part in the pre-dimensioning.
  virtual int TakesLoadCase(int loadCase)
  {
    (void)loadCase;
    return 1;
  }
  // Slots 0-2 stand for sides 4, 5, 6 on a pillar, slots 0-3 for 0-3 else.
  virtual int SetRebarMarkers(const TPostBeam& beam, int pillar);
  // The forces as the check takes them: unchanged, no component left out.
  virtual int TransformForces(const TPostBeam& beam, const double in[6], double out[6], int* flags);
  virtual void GetDiagramStyle(SConcreteDiagramStyle& style) const { style = GetConcreteDiagramStyle(); }
  // Clears the direction, then gives a beam that is not a pillar its turn
  // (sin, cos) unless the diagram style says not to.
  virtual void SetSolverReference(const TPostBeam* beam, const TReferenceDirectionSink& solver);
  // Settings of the record's own that switch the stored angle's direction
  // on (flag 0x10): none here.
  virtual int GetReferenceSettings(int* flags) const
  {
    (void)flags;
    return 0;
  }

  // Positions, required values and markers emptied.
  void Reset();
  // The slots in use and both transverse arrays sized to the positions.
  void ResizeResults();
  // Raises the required values at position a by the layout's areas, sides
  // mapped to markers through the side map: 0 for a position or side
  // outside the arrays.
  int ApplyRebarLayout(const SRebarLayout& layout, int a, std::span<const int> sideMap);
  // Raises the transverse area per length of direction 0 or 1 at position
  // a to `area` and lowers the direction's spacing limit to `spacing`; 0
  // for a direction or position outside the arrays.
  int RaiseTransverse(int direction, int a, double area, double spacing);
  // The same values, without maxima, into five cleared values.
  int GetRebarLayoutValues(const SRebarLayout& layout, std::span<const int> sideMap, double out[5]) const;

  std::vector<double>& GetPositions() { return m_positions; }
  const std::vector<double>& GetRequired(int slot) const { return m_required[size_t(slot)]; }
  const std::vector<double>& GetTransverse(int direction) const { return m_transverse[size_t(direction)]; }
  int GetMarker(int slot) const { return m_markers[size_t(slot)]; }
  double GetSmallest(int direction) const { return m_smallest[size_t(direction)]; }
  double GetReferenceAngle() const { return m_referenceAngle; }
  void SetReferenceAngle(double angle) { m_referenceAngle = angle; }

private:
  // The values each slot takes from a layout; false when the layout does
  // not apply. `touched` says which slots it sets.
  bool LayoutValues(const SRebarLayout& layout, std::span<const int> sideMap, double values[5],
                    bool touched[5]) const;

  std::vector<double> m_positions;
  std::array<std::vector<double>, 5> m_required;
  std::array<int, 5> m_markers{};
  std::array<std::vector<double>, 2> m_transverse;
  std::array<double, 2> m_smallest{};
  double m_referenceAngle = 0.0;
  // The case and results the state was set under.
  struct SVerifiedUnder {
    const void* model = nullptr;
    int kind = -1, index = -1, envelope = -1;
    unsigned results = 0;
    bool operator==(const SVerifiedUnder&) const = default;
  };
  static SVerifiedUnder CurrentCase();
  SVerifiedUnder m_verifiedUnder;
  double m_rating = -1;
  bool m_ownState = false;
};

// The text of a state: "Verifica in corso" for 1 and any unknown state.
std::string GetVerificationStateText(int state);
