// The drawing's own cursors, 72 to 94: a cross with a mark of its own in
// the lower right for each, so that the user sees which action runs.
#pragma once

#include <wx/cursor.h>
#include <wx/image.h>

enum : int { firstCadCursor = 72, lastCadCursor = 94 };

// The picture of cursor `id` (32 × 32, hot spot in the middle); the plain
// cross for any id outside the range.
wxImage CadCursorImage(int id);
// The cursor itself, made once; the system's cross outside the range.
const wxCursor& CadCursor(int id);
