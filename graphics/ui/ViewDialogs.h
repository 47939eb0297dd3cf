// The small dialogs of the CAD view: the drawing grid and its snap, the
// orientation of a 3-D view by three angles, and a one-line input box.
#pragma once

#include <string>

#include "foundation/ui/DlgKeyControl.h"

class TTrfMatrix;
class TGridPoint;
class CUnitEdit;

enum : int {
  IDD_GRID_POINT = 755,
  IDD_INPUT_BOX = 756,
  IDD_ANGLE_VIEW = 760,
  IDC_ANGLE_X = 7005,
  IDC_ANGLE_Y = 7006,
  IDC_ANGLE_Z = 7007,
  IDC_GRID_CENTRE_X = 7011,
  IDC_GRID_CENTRE_Y = 7012,
  IDC_GRID_STEP_X = 7013,
  IDC_GRID_STEP_Y = 7014,
  IDC_GRID_POINTS = 7015,
  IDC_GRID_LINES = 7016,
  IDC_ANGLE_COPY = 7027,
  IDC_INPUT_TEXT = 7032,
  IDC_GRID_SNAP = 7034,
  IDC_GRID_WIDTH = 7043,
  IDC_GRID_HEIGHT = 7044,
  IDC_INPUT_PROMPT = 7049,
  IDC_USER_VIEW_X = 7058, // rows 7058 to 7063
  IDC_USER_VIEW_Y = 7064, // rows 7064 to 7069
  IDC_USER_VIEW_Z = 7070, // rows 7070 to 7075
  IDC_USER_VIEW_1 = 7076, // buttons 7076 to 7081
  IDC_VIEW_XY = 7082,     // radios 7082 to 7087
  IDC_USER_VIEW_SLOT = 7090,
  IDC_GRID_VISIBLE = 7100,
};

class CDialogGridPoint : public CDlgKeyControl {
public:
  explicit CDialogGridPoint(wxWindow* parent = nullptr);

  // The grid's values in and out (the extent as centre and size).
  void LoadFrom(const TGridPoint& grid);
  void StoreTo(TGridPoint& grid) const;

  double m_stepX = 0, m_stepY = 0;
  int m_snap = 0;
  double m_height = 0, m_centreX = 0, m_centreY = 0;
  int m_drawMode = -1;
  int m_visible = 0;
  double m_width = 0;

protected:
  bool OnInitDialog() override;
  void OnOK() override;
};

class CDialogAngleView : public CDlgKeyControl {
public:
  explicit CDialogAngleView(wxWindow* parent = nullptr);
  ~CDialogAngleView() override;

  int SetFromMatrix(const TTrfMatrix& m);
  int GetViewMatrix(TTrfMatrix* out) const;

  double m_angleX = 0, m_angleY = 0, m_angleZ = 0;
  int m_selectedView = -1;
  int m_userSlot = 0;

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  void SelectView(int index);
  void OnCopy();
  void ReadControls();
  void ShowControls();
  CUnitEdit* Angle(int i) const;
};

class CInputBox : public CDialog {
public:
  explicit CInputBox(wxWindow* parent = nullptr);
  ~CInputBox() override;

  std::string m_text;
  std::string m_prompt;

protected:
  bool OnInitDialog() override;
  void OnOK() override;
};

void RegisterViewDialogTemplates();
