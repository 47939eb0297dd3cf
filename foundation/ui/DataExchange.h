// Attaching the program's own controls to a dialog's template controls.
#pragma once

#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"

// Puts a control of class T (made with T(parent, id)) in the place of the
// template's control `id`, only when `control` has none yet; answers the
// control (null when the dialog has no control `id`).
template <class T> T* DDXControlOnce(CDlgItemAccess& dialog, int id, T*& control)
{
  if (!control)
    control = static_cast<T*>(dialog.ReplaceDlgItem(
        id, [id](wxWindow* parent, const Platform::DlgItem&) -> wxWindow* { return new T(parent, id); }));
  return control;
}
