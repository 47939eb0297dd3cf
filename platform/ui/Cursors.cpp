/*
 * Maps numeric cursor ids to the toolkit's stock cursors through a single switch that keeps no
 * state and hands back a wxCursor by value.
 */
#include "platform/ui/Cursors.h"

#include <wx/cursor.h>

namespace Platform {

wxCursor LoadStandardCursor(int id)
{
  switch (id) {
  case IDC_IBEAM:
    return wxCursor(wxCURSOR_IBEAM);
  case IDC_WAIT:
    return wxCursor(wxCURSOR_WAIT);
  case IDC_CROSS:
    return wxCursor(wxCURSOR_CROSS);
  case IDC_SIZENWSE:
    return wxCursor(wxCURSOR_SIZENWSE);
  case IDC_SIZENESW:
    return wxCursor(wxCURSOR_SIZENESW);
  case IDC_SIZEWE:
    return wxCursor(wxCURSOR_SIZEWE);
  case IDC_SIZENS:
    return wxCursor(wxCURSOR_SIZENS);
  case IDC_SIZEALL:
    return wxCursor(wxCURSOR_SIZING);
  case IDC_NO:
    return wxCursor(wxCURSOR_NO_ENTRY);
  case IDC_HAND:
    return wxCursor(wxCURSOR_HAND);
  case IDC_APPSTARTING:
    return wxCursor(wxCURSOR_ARROWWAIT);
  case IDC_HELP:
    return wxCursor(wxCURSOR_QUESTION_ARROW);
  // IDC_ARROW has no case of its own and arrives here together with the unknown ids, so a new id
  // shows the arrow until it gets a case.
  default:
    return wxCursor(wxCURSOR_ARROW);
  }
}

} // namespace Platform
