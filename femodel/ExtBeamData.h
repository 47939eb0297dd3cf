// The verification record of a post-processing beam for one design code:
// the member's state for that code, the result records of its check, and
// the hooks through which the code verifies the member and the beam's own
// checks, drawing and queries consult the record first.
#pragma once

#include <memory>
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

// The text of a state: "Verifica in corso" for 1 and any unknown state.
std::string GetVerificationStateText(int state);
