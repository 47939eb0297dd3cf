// Window and command ids of the system run up to 0xFFFF (the status bar
// is 0xE801, many commands are above 0x8000), while wx checks that the ids
// it is given at creation stay below 0x7FFF. Such windows and menu items
// are created with a neutral id and then take the system's id, which wx
// keeps and reports like any other.
#pragma once

namespace Platform {

inline bool IsWxCreationId(int id)
{
  return id == -1 || (id >= 0 && id < 0x7FFF);
}

// The id to create a window or menu item with: the system's id when wx
// takes it, else a neutral one (to be replaced by SetId).
inline int CreationId(int id)
{
  return IsWxCreationId(id) ? id : 0;
}

} // namespace Platform
