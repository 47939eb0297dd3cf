// A window that shows a finite-element model and its results: the beams
// and plates drawn with the window's view setting, the result picked in
// "Risultati" (the result dialog opened on that setting).
#pragma once

#include "femodel/FemViewSetting.h"
#include "graphics/ui/GraphicWnd.h"

class CDialogResult;
class TModelFem;

// What the result dialog's caller does after OK: the setting shows the
// dialog's components with the drawing type of the dialog's tab (the other
// kind shows none), the beam diagrams are scaled so that the model's
// largest value reaches half its longest beam, and the setting's legend
// takes the component's categories or the model's range in display units.
void ApplyResultChoice(const CDialogResult& dialog, CFemViewSetting& settings, TModelFem* model);

class CFemResultWnd : public CGraphicWnd {
public:
  CFemResultWnd();
  ~CFemResultWnd() override;

  // Creates the child window (OpenGL drawing); 0 when it cannot be made.
  int Create(wxWindow* parent, int id, const wxRect& rect, bool show = true);
  // The model shown (not owned; the current model of the program), or
  // null. The setting shows no result and the world window becomes the
  // nodes' extents with room for diagrams around them.
  void SetModel(TModelFem* model);
  TModelFem* GetModel() const { return m_model; }
  CFemViewSetting& GetViewSetting() { return m_setting; }

  // Opens "Risultati" on the view setting: on OK the choice is applied and
  // the window redrawn (1); 0 on Cancel.
  int OnResultDialog();

  // Plates, then beams, each through its own drawing with the setting in
  // use; then the largest values kept for labels.
  void DrawContent(TDoubleDC* dc) override;
  int GetContextMenuId() override { return -1; }

private:
  void DrawModel(TDoubleDC* dc);

  CFemViewSetting m_setting;
  TModelFem* m_model = nullptr;
};
