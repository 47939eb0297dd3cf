/*
 * Connects the view settings' abstract legends to real windows: the installed factory wraps each
 * new legend window in an adapter, and GetLegendWindow unwraps it again.
 */
#include "results/ui/FemLegendWindows.h"

#include <type_traits>

#include "femodel/FemViewSetting.h"
#include "graphics/ColorScale.h"
#include "graphics/ui/LegendWnd.h"

#include <wx/weakref.h>

namespace {

class CFemLegendWindow : public IFemLegend {
public:
  CFemLegendWindow(wxWindow* parent, std::unique_ptr<TColorScale> scale) : m_window(new CLegendWnd)
  {
    // The window takes over the scale; the adapter reaches it only through the window.
    m_window->CreateLegend(parent, scale.release());
  }
  // The parent may have destroyed its children already.
  ~CFemLegendWindow() override
  {
    if (m_window)
      m_window->Destroy();
  }
  TColorScale* GetScale() const override { return m_window ? m_window->GetScale() : nullptr; }
  CLegendWnd* GetWindow() const { return m_window.get(); }

private:
  // Becomes null when the window is destroyed elsewhere, which the accessors and the destructor
  // rely on.
  wxWeakRef<CLegendWnd> m_window;
};

class CFemLegendWindowFactory : public IFemLegendFactory {
public:
  std::unique_ptr<IFemLegend> CreateLegend(void* parent, std::unique_ptr<TColorScale> scale) override
  {
    // The pointer must have been passed as a wxWindow*, since a cast from void* adjusts and checks
    // nothing.
    return std::make_unique<CFemLegendWindow>(static_cast<wxWindow*>(parent), std::move(scale));
  }
};

} // namespace

void InstallFemLegendWindows()
{
  // Static, because only its address is handed over and it must outlive this call.
  static CFemLegendWindowFactory factory;
  SetFemLegendFactory(&factory);
}

CLegendWnd* GetLegendWindow(const IFemLegend* legend)
{
  const auto* window = dynamic_cast<const CFemLegendWindow*>(legend);
  return window ? window->GetWindow() : nullptr;
}

void CreateHiddenLegendWindows(CFemViewSetting& setting, wxWindow* parent)
{
  // The factory must be in place before the setting makes its legends.
  InstallFemLegendWindows();
  setting.CreateLegends(parent);
  for (const IFemLegend* legend :
       {setting.LegendWnd1.get(), setting.LegendWnd2.get(), setting.LegendWnd3.get()})
    if (CLegendWnd* window = GetLegendWindow(legend))
      window->Hide();
}
