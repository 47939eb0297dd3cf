// The property dialog of a transition curve: its values, the choice of the
// given quantity (K or the arc's radius), a preview of the refit, and the
// undoable change or removal.
#pragma once

#include "platform/ui/Dialog.h"

class TCadDocument;
class TClothoid;

enum : int {
  IDD_CLOTHOID = 772,
  IDC_CLOTHOID_START_X = 7120,
  IDC_CLOTHOID_START_Y = 7121,
  IDC_CLOTHOID_END_X = 7122,
  IDC_CLOTHOID_END_Y = 7123,
  IDC_CLOTHOID_LENGTH = 7124,
  IDC_CLOTHOID_T2 = 7125,
  IDC_CLOTHOID_RADIUS = 7126,
  IDC_CLOTHOID_K = 7127,
  IDC_CLOTHOID_CONSTANT = 7128,
  IDC_CLOTHOID_VARIABLE = 7129,
  IDC_CLOTHOID_PREVIEW = 7130,
  IDC_CLOTHOID_START_RADIUS = 7132,
  IDC_CLOTHOID_T1 = 7133,
  IDC_CLOTHOID_DELETE = 7134,
  IDC_CLOTHOID_END_RADIUS = 7135,
};

class CDialogClothoid : public CDialog {
public:
  // Read-only when the transition lacks a neighbour: there is nothing to
  // fit it to.
  CDialogClothoid(TClothoid* clothoid, TCadDocument* document, wxWindow* parent = nullptr);

  int IsReadOnly() const { return m_readOnly; }
  int GetMode() const { return m_mode; }

protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

private:
  void SetMode(int mode);
  void ShowCurve();
  bool ReadGiven(double& k, double& radius);
  void Preview();
  void Delete();

  TClothoid* m_clothoid;
  TCadDocument* m_document;
  double m_openingK = 0.0;
  double m_openingRadius = 0.0;
  int m_previewed = 0;
  int m_mode = 1;
  int m_readOnly = 0;
};

// Lets the transition curves open this dialog for themselves.
void RegisterClothoidDialog(TCadDocument* document);
