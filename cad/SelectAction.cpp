#include "cad/SelectAction.h"

#include <cstdio>

#include "cad/CadDocument.h"

IMPLEMENT_RUNTIMECLASS_(TSelectAction, TAction, 0xFFFF, TSelectAction::CreateObject)

namespace {
// Half the pick square, in pixels.
const int pickHalfSize = 4;
} // namespace

int AdjustSelectFlags(int flags, int modeFlags, int selectionMode, int selectionPolicy)
{
  if (modeFlags & (2 | 4 | 8))
    return selForOwner;
  if (selectionMode != 1)
    return flags;
  if (selectionPolicy == 1)
    return flags | selAdd;
  if (selectionPolicy == 2)
    return (flags & ~selAdd) | selReplaceOnly;
  return flags & ~selAdd;
}

int TSelectAction::Adjusted(int flags) const
{
  return AdjustSelectFlags(flags, m_modeFlags, m_view->GetSelectionMode(), m_view->GetSelectionPolicy());
}

bool TSelectAction::Pick(int flags, int x, int y)
{
  TSelectionSet* selection = m_view->GetActionSelection();
  if (!selection)
    return false;
  T3DPoint picked;
  const T3DPoint p = m_view->PlaneToWorld(m_view->WindowToPlane(x, y));
  const int found = selection->PickSelect(flags, p, pickHalfSize * m_view->GetPixelSize(), nullptr, picked);
  m_view->OnSelectionChanged();
  return found != 0;
}

void TSelectAction::OnLButtonDown(int flags, int x, int y)
{
  if (m_view->IsSelectionDisabled() && !(m_modeFlags & (2 | 4 | 8)))
    return;
  m_state = 1;
  m_stepCounter = 1;
  m_pressed = true;
  m_pressX = m_cornerX = x;
  m_pressY = m_cornerY = y;
  lastPoint = m_view->PlaneToWorld(m_view->WindowToPlane(x, y));
  if (m_modeFlags & (1 | 2 | 4 | 8)) {
    Pick(Adjusted(flags), x, y);
    OnInputEvent(flags, TInputValue());
  }
}

void TSelectAction::OnMouseMove(int, int x, int y)
{
  if (m_state != 1 || !m_pressed)
    return;
  m_cornerX = x;
  m_cornerY = y;
}

void TSelectAction::OnLButtonUp(int flags, int x, int y)
{
  if (!m_pressed)
    return;
  m_cornerX = x;
  m_cornerY = y;
  m_pressed = false;
  m_state = 0;
  m_stepCounter = 0;
  const bool click = m_cornerX == m_pressX && m_cornerY == m_pressY;
  if (click && Pick(Adjusted(flags), x, y))
    return;
  // A drag, or a click on empty space (a rectangle of no size).
  TSelectionSet* selection = m_view->GetActionSelection();
  if (!selection)
    return;
  const bool crossing = !(m_cornerX > m_pressX);
  const T3DPoint a = m_view->PlaneToWorld(m_view->WindowToPlane(m_pressX, m_pressY));
  const T3DPoint b = m_view->PlaneToWorld(m_view->WindowToPlane(m_cornerX, m_cornerY));
  selection->SelectInRect(Adjusted(flags | (crossing ? selCrossing : 0)), T2DPoint(a.x, a.y),
                          T2DPoint(b.x, b.y));
  m_view->OnSelectionChanged();
}

void TSelectAction::OnLButtonDblClk(int, int x, int y)
{
  TSelectionSet* selection = m_view->GetActionSelection();
  if (!selection)
    return;
  if (Pick(0, x, y)) {
    TEntity* picked = selection->GetLastPicked();
    selection->ActivatePicked(m_view);
    Pick(selAdd, x, y);
    // Its properties last: editing may replace or remove it.
    m_view->EditEntityProperties(picked);
  }
}

void TSelectAction::OnRButtonUp(int, int x, int y)
{
  if (m_state == 1)
    return;
  if (m_owner) {
    Cancel(0);
    return;
  }
  TSelectionSet* selection = m_view->GetActionSelection();
  const int menu = m_view->GetSelectionMenuId(selection && selection->GetSelectedCount() != 0);
  if (menu != 0 && menu != -1)
    m_view->ShowContextMenu(menu, x, y);
}

int TSelectAction::OnInputEvent(int, const TInputValue&)
{
  // Enter and Esc reach the idle action here: the press ends, and an idle
  // one clears the selection.
  m_pressed = false;
  Reset();
  return 1;
}

void TSelectAction::Reset()
{
  m_stepCounter = 0;
  if (m_state == 1) {
    m_state = 0;
    return;
  }
  if (!(m_modeFlags & 1))
    if (TSelectionSet* selection = m_view ? m_view->GetActionSelection() : nullptr) {
      selection->ClearSelection();
      m_view->OnSelectionChanged();
    }
  ShowPrompt(promptCommand);
}

std::string TSelectAction::GetStatusText(int x, int y) const
{
  if (m_view->IsSelectionDisabled())
    return "Selezione disattiva";
  const T3DPoint p = m_view->WindowToPlane(x, y);
  char text[96];
  std::snprintf(text, sizeof text, "Seleziona in X: %.2f, Y: %.2f", p.x, p.y);
  return text;
}

bool TSelectAction::GetRubberRect(int& x0, int& y0, int& x1, int& y1, bool& crossing) const
{
  if (!m_pressed || (m_cornerX == m_pressX && m_cornerY == m_pressY))
    return false;
  x0 = m_pressX, y0 = m_pressY, x1 = m_cornerX, y1 = m_cornerY;
  crossing = !(m_cornerX > m_pressX);
  return true;
}
