// Menus by numeric id: a template holds the items (text with its '&'
// mnemonic, command id, flags, submenus); menu bars and popup menus are
// made from it.
#pragma once

#include <memory>
#include <string>
#include <vector>

class wxMenu;
class wxMenuBar;

namespace Platform {

enum : unsigned { MF_GRAYED = 0x01, MF_CHECKED = 0x08, MF_SEPARATOR = 0x800 };

struct MenuItem {
  std::string text;
  int id = 0;
  unsigned flags = 0;
  std::vector<MenuItem> items; // a submenu when not empty
};

MenuItem Command(std::string text, int id, unsigned flags = 0);
MenuItem Separator();
MenuItem Popup(std::string text, std::vector<MenuItem> items);

struct MenuTemplate {
  int id = 0;
  std::vector<MenuItem> items; // the top level: usually popups
};

// Registers a menu; one with the same id is replaced.
void RegisterMenuTemplate(MenuTemplate menu);
const MenuTemplate* FindMenuTemplate(int id);

// The menu bar of menu `id` (each top-level popup a menu); null when
// there is no such menu.
std::unique_ptr<wxMenuBar> LoadMenuBar(int id);
// The submenu at `index` of menu `id`, as a popup menu; null when there
// is none.
std::unique_ptr<wxMenu> LoadPopupMenu(int id, size_t index = 0);

} // namespace Platform
