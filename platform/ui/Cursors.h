// The system's standard cursors by their numeric ids. The wait cursor of
// long operations is CWaitCursor (platform/core/BusySink.h).
#pragma once

class wxCursor;

namespace Platform {

enum : int {
  IDC_ARROW = 32512,
  IDC_IBEAM = 32513,
  IDC_WAIT = 32514,
  IDC_CROSS = 32515,
  IDC_SIZENWSE = 32642,
  IDC_SIZENESW = 32643,
  IDC_SIZEWE = 32644,
  IDC_SIZENS = 32645,
  IDC_SIZEALL = 32646,
  IDC_NO = 32648,
  IDC_HAND = 32649,
  IDC_APPSTARTING = 32650,
  IDC_HELP = 32651,
};

// The standard cursor `id`; the arrow for an unknown id.
wxCursor LoadStandardCursor(int id);

} // namespace Platform
