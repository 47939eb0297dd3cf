// The slab in plan: the calculator's plan window (area, domes, racks and
// wheel loads by the view flags) and the load dialog's picture, where the
// load being edited is drawn apart from the others. Both fit their world
// window to what they draw, texts and symbols included.
#pragma once

#include <memory>
#include <vector>

#include "graphics/ui/GraphicWnd.h"
#include "slab/ui/LoadDialog.h"

class TOrvnArea;
class TOrvnLoad;
class TOrvnModel;
class TOrvnViewSetting;

// Creates a slab window as a child with the world rectangle (0, 0)-(10, 6);
// 0 when it cannot be made. A window not shown yet makes its rendering
// context later.
int CreateSlabWindow(CGraphicWnd& window, wxWindow* parent, int id, const wxRect& rect, bool show);

// The two plan windows' common part: the fit to the drawing.
class COrvnPlanWnd : public CGraphicWnd {
public:
  // Creates the child window with the world rectangle (0, 0)-(10, 6);
  // 0 when it cannot be made.
  int Create(wxWindow* parent, int id, const wxRect& rect, bool show = true);

  // The world rectangle the drawing covers, 10 % larger.
  virtual void GetDrawingExtents(T2DRect& out);
  int GetContextMenuId() override { return -1; }
  // The default handling, then the fit again at the new size.
  void OnSize(int cx, int cy) override;

  // Passes of the last fit.
  int GetFitPasses() const { return m_fitPasses; }

protected:
  // The area's extents as world window, then the drawing's extents until
  // the scale settles.
  void FitArea(const TOrvnArea* area);
  void Refit();
  // The frame as the base begins it, without its foreground colour.
  void BeginFrame(TDoubleDC* dc);

private:
  int m_fitPasses = 0;
};

class COrvnGraphWnd : public COrvnPlanWnd {
public:
  explicit COrvnGraphWnd(TOrvnViewSetting* view);

  // The model whose area and load lists are drawn (not owned); fits.
  void SetModel(const TOrvnModel* model);
  // Takes area and load lists from the model again and fits.
  void FitToModel();
  void DrawContent(TDoubleDC* dc) override;
  // The client rectangle: the report takes the picture at this size.
  int GetReportRect(CRect& out) override;

private:
  TOrvnViewSetting* m_viewSetting;
  const TOrvnModel* m_model = nullptr;
  const TOrvnArea* m_area = nullptr;
  const std::vector<std::unique_ptr<TOrvnLoad>>* m_racks = nullptr;
  const std::vector<std::unique_ptr<TOrvnLoad>>* m_wheels = nullptr;
};

class COrvnLoadGraphWnd : public COrvnPlanWnd, public IOrvnLoadPreview {
public:
  // Without a view setting the window keeps one of its own.
  explicit COrvnLoadGraphWnd(TOrvnViewSetting* view = nullptr);
  ~COrvnLoadGraphWnd() override;

  // The model whose other loads are shown (not owned).
  void SetModel(const TOrvnModel* model) { m_model = model; }
  // Stores the area and fits.
  void SetArea(const TOrvnArea* area) override;
  void SetLoad(const TOrvnLoad* load) override { m_load = load; }
  void SetViewFlags(int flags) override;
  void Redraw() override;
  void DrawContent(TDoubleDC* dc) override;

private:
  std::unique_ptr<TOrvnViewSetting> m_ownSetting;
  TOrvnViewSetting* m_viewSetting;
  const TOrvnModel* m_model = nullptr;
  const TOrvnArea* m_area = nullptr;
  const TOrvnLoad* m_load = nullptr;
};

// Gives the load dialog its picture: a load window over the picture frame.
void InstallLoadGraphWindow();
