#include "foundation/ui/UpDownControl.h"

#include <wx/spinbutt.h>

#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"

wxWindow* ReplaceWithUpDown(CDlgItemAccess& window, int id, std::function<void(int step)> step)
{
  wxWindow* spin = window.ReplaceDlgItem(id, [id](wxWindow* parent, const Platform::DlgItem&) -> wxWindow* {
    auto* button = new wxSpinButton(parent, id, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    button->SetMinSize(button->GetBestSize()); // the toolkit's arrows need their room
    button->SetRange(-1000000, 1000000);
    button->SetValue(0);
    return button;
  });
  if (!spin)
    return nullptr;
  spin->Bind(wxEVT_SPIN_UP, [step](wxSpinEvent&) { step(1); });
  spin->Bind(wxEVT_SPIN_DOWN, [step](wxSpinEvent&) { step(-1); });
  return spin;
}
