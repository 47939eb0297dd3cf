/*
 * Stores menu templates by id and builds wx menus from them on demand. MakeMenu walks the items
 * and calls itself for submenus; LoadMenuBar runs it for each top-level item, LoadPopupMenu for
 * one of them. A finished menu keeps no link to its template, so replacing the template leaves it
 * unchanged.
 */
#include "platform/ui/Menu.h"

#include <map>

#include <wx/menu.h>

#include "platform/ui/SystemIds.h"

namespace Platform {

namespace {

std::map<int, MenuTemplate>& Menus()
{
  static std::map<int, MenuTemplate> menus;
  return menus;
}

std::unique_ptr<wxMenu> MakeMenu(const std::vector<MenuItem>& items)
{
  auto menu = std::make_unique<wxMenu>();
  for (const MenuItem& item : items) {
    // Tested first: a separator's other fields are ignored, as are the id and flags of an item
    // with a submenu.
    if (item.flags & MF_SEPARATOR) {
      menu->AppendSeparator();
    } else if (!item.items.empty()) {
      // The parent menu takes ownership of the submenu, hence release().
      menu->AppendSubMenu(MakeMenu(item.items).release(), wxString::FromUTF8(item.text));
    } else {
      const int id = CreationId(item.id);
      wxMenuItem* entry = (item.flags & MF_CHECKED) ? menu->AppendCheckItem(id, wxString::FromUTF8(item.text))
                                                    : menu->Append(id, wxString::FromUTF8(item.text));
      entry->SetId(item.id);
      // wx can check only check items, the kind that the same flag chose above.
      if (item.flags & MF_CHECKED)
        entry->Check(true);
      if (item.flags & MF_GRAYED)
        entry->Enable(false);
    }
  }
  return menu;
}

} // namespace

MenuItem Command(std::string text, int id, unsigned flags)
{
  return MenuItem{std::move(text), id, flags, {}};
}

MenuItem Separator()
{
  return MenuItem{{}, 0, MF_SEPARATOR, {}};
}

MenuItem Popup(std::string text, std::vector<MenuItem> items)
{
  return MenuItem{std::move(text), 0, 0, std::move(items)};
}

void RegisterMenuTemplate(MenuTemplate menu)
{
  const int id = menu.id;
  Menus().insert_or_assign(id, std::move(menu));
}

const MenuTemplate* FindMenuTemplate(int id)
{
  auto it = Menus().find(id);
  // Map nodes stay in place, so the pointer survives the registration of other ids.
  return it == Menus().end() ? nullptr : &it->second;
}

std::unique_ptr<wxMenuBar> LoadMenuBar(int id)
{
  const MenuTemplate* menu = FindMenuTemplate(id);
  if (!menu)
    return nullptr;
  auto bar = std::make_unique<wxMenuBar>();
  for (const MenuItem& item : menu->items)
    bar->Append(MakeMenu(item.items).release(), wxString::FromUTF8(item.text));
  return bar;
}

std::unique_ptr<wxMenu> LoadPopupMenu(int id, size_t index)
{
  const MenuTemplate* menu = FindMenuTemplate(id);
  if (!menu || index >= menu->items.size())
    return nullptr;
  return MakeMenu(menu->items[index].items);
}

} // namespace Platform
