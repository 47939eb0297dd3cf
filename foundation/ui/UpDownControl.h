// Up-down arrows in the place of a template's control: the window keeps
// its numbers and the arrows only give a direction.
#pragma once

#include <functional>

class CDlgItemAccess;
class wxWindow;

// Puts a vertical spin button in the place of control `id` and sends each
// arrow press to `step` (+1 up, -1 down). The button never reaches an end
// of its range. Null when the window has no control `id`.
wxWindow* ReplaceWithUpDown(CDlgItemAccess& window, int id, std::function<void(int step)> step);
