// The dialog in which the user chooses automatic or manual counts of the
// stirrup legs in the two directions of the section.
#pragma once

#include "platform/ui/Dialog.h"

class TSteelHangerProperty;

enum : int {
  IDD_HANGER_ARMS = 656,
  IDC_ARMS_AUTOMATIC = 6246,
  IDC_ARMS_MANUAL = 6247,
  IDC_ARMS_COUNT1 = 6248,
  IDC_ARMS_SPIN1 = 6249,
  IDC_ARMS_COUNT2 = 6250,
  IDC_ARMS_SPIN2 = 6251,
};

// Set on a stirrup property whose legs are counted from its shapes.
constexpr int kHangerAutomaticLegs = 0x40000;
constexpr int kMaxLegCount = 255;

class CDlgHangerArms : public CDialog {
public:
  CDlgHangerArms(TSteelHangerProperty* property, wxWindow* parent = nullptr);

  int m_mode = 1;          // 0 "Automatico", 1 "Manuale"
  int m_counts[2] = {0, 0}; // horizontal, vertical

  // An arrow of the spin beside count `which` (up is +1); a count never
  // goes below 0.
  void StepCount(int which, int step);

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  // Reads the mode and the counts; false when a count is not a whole
  // number from 0 to 255 (the message has been shown).
  bool ReadControls();
  void UpdateControlStates();
  void FillControls();
  void OnAutomatic();

  TSteelHangerProperty* m_property;
};
