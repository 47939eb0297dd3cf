// The three graph windows of the slab dialog (plan 100, section 103,
// result 102) as the dialog drives them. The plan, section and result
// window classes implement it; until they are given through the factory,
// the dialog shows plain graphic windows.
#pragma once

#include <functional>

class COrvn_CalcMachine;
class TOrvnArea;
class TOrvnSection;
class wxWindow;
struct T2DRect;
struct wxRect;

enum : int { IDC_ORVN_PLAN = 100, IDC_ORVN_RESULT = 102, IDC_ORVN_SECTION = 103 };

// The result quantities the report's picture keys ask the result window for.
enum class EOrvnResultPicture {
  displacementZ,
  groundStress,
  stress11,
  concreteStress,
  reinforcementStress,
  maxMoment11,
  maxMoment22,
};

class IOrvnGraphWindow {
public:
  virtual wxWindow* GetWindow() = 0;
  // Plan: the world window around the slab.
  virtual void FitToModel() {}
  // Section: the section to draw (the dialog's model keeps it).
  virtual void SetSection(TOrvnSection*) {}
  // Result: the slab whose plates are coloured; its drawing set up again.
  virtual void SetArea(TOrvnArea*) {}
  virtual void InitDrawing() {}
  // Result: shows that quantity of the last analysis, refreshed.
  virtual void ShowResult(EOrvnResultPicture) {}
  virtual void Redraw();

protected:
  ~IOrvnGraphWindow() = default;
};

// Makes window `id` (IDC_ORVN_...) over `rect` of the dialog, shown or not;
// null when it cannot be made. The window is a child of the dialog.
using OrvnGraphWindowFactory = std::function<IOrvnGraphWindow*(
    int id, COrvn_CalcMachine& dialog, const wxRect& rect, const T2DRect& world, bool show)>;
void SetOrvnGraphWindowFactory(OrvnGraphWindowFactory factory);
const OrvnGraphWindowFactory& GetOrvnGraphWindowFactory();
