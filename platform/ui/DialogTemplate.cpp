/*
 * Describes dialogs as trees of DlgItem values and turns such a tree into wx controls and sizers.
 * The factory functions compose the tree, RegisterDialogTemplate stores it under its id, and
 * BuildDlgItems walks it later: BuildContainer makes the sizer of a node and BuildInto adds each
 * child, descending again for nested containers. All controls become direct children of one
 * window, so the nesting lives in the sizers alone. A template has to be registered before a
 * dialog looks it up.
 */
#include "platform/ui/DialogTemplate.h"

#include <map>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/ui/SystemIds.h"

namespace Platform {

namespace {

// Half the gap between neighbouring controls, in dialog units.
constexpr int halfGap = 2;

// A local static exists from its first use, so templates can be registered even during static
// initialisation.
std::map<int, DialogTemplate>& Templates()
{
  static std::map<int, DialogTemplate> templates;
  return templates;
}

DlgItem Layout(DlgItem::Kind kind, std::vector<DlgItem> items)
{
  DlgItem item;
  item.kind = kind;
  item.children = std::move(items);
  return item;
}

DlgItem Control(DlgItem::Kind kind, int id, std::string caption, unsigned style)
{
  DlgItem item;
  item.kind = kind;
  item.id = id;
  item.caption = std::move(caption);
  item.style = style;
  return item;
}

wxString Wx(const std::string& text)
{
  return wxString::FromUTF8(text);
}

// Translates the template's style bits into wx flags; each kind reads only the bits that apply to
// it. The default, disabled and hidden bits have no creation flag here and are applied by
// CreateDlgControl.
long ControlStyle(const DlgItem& item)
{
  const unsigned s = item.style;
  long style = (s & DLG_BORDER) ? wxBORDER_SUNKEN : 0;
  switch (item.kind) {
  case DlgItem::Kind::Text:
    // Without the no-autoresize flag the label would shrink to its text and the alignment would
    // have nothing to work in. Right wins when both bits are set.
    if (s & DLG_RIGHT)
      style |= wxALIGN_RIGHT | wxST_NO_AUTORESIZE;
    else if (s & DLG_CENTER)
      style |= wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE;
    break;
  case DlgItem::Kind::Edit:
    style |= (s & DLG_MULTILINE) ? wxTE_MULTILINE : 0;
    style |= (s & DLG_READONLY) ? wxTE_READONLY : 0;
    style |= (s & DLG_PASSWORD) ? wxTE_PASSWORD : 0;
    style |= (s & DLG_RIGHT) ? wxTE_RIGHT : (s & DLG_CENTER) ? wxTE_CENTRE : 0;
    break;
  case DlgItem::Kind::Check:
    // The second flag lets the user reach the third state by clicking; without it only the program
    // could set it.
    style |= (s & DLG_3STATE) ? wxCHK_3STATE | wxCHK_ALLOW_3RD_STATE_FOR_USER : wxCHK_2STATE;
    break;
  case DlgItem::Kind::Radio:
    // Starts a new set of radio buttons; those created after it belong to the same set until the
    // next one with this bit.
    style |= (s & DLG_GROUP) ? wxRB_GROUP : 0;
    break;
  case DlgItem::Kind::Combo:
    style |= (s & DLG_DROPLIST) ? wxCB_READONLY : wxCB_DROPDOWN;
    style |= (s & DLG_SORT) ? wxCB_SORT : 0;
    break;
  case DlgItem::Kind::List:
    style |= (s & DLG_SORT) ? wxLB_SORT : 0;
    style |= (s & DLG_MULTISEL) ? wxLB_EXTENDED : wxLB_SINGLE;
    break;
  default:
    break;
  }
  return style;
}

// Adds `window` or `sizer` for `item` to `parent`, a box of direction
// `direction` or a grid.
void AddToParent(wxSizer* parent, int direction, const DlgItem& item, wxWindow* window, wxSizer* sizer,
                 int gap)
{
  // Expansion and vertical centring exclude each other. In a column a nested container fills the
  // width; in a row or grid an item is centred unless it asks to expand.
  int flags = wxALL;
  const bool container = !item.IsControl() && item.kind != DlgItem::Kind::Space;
  if (item.expand || (container && direction == wxVERTICAL))
    flags |= wxEXPAND;
  else if (direction == wxHORIZONTAL)
    flags |= wxALIGN_CENTER_VERTICAL;
  // A hidden control keeps its place, so showing or hiding it later does not move its neighbours.
  if (window)
    parent->Add(window, item.proportion, flags | wxRESERVE_SPACE_EVEN_IF_HIDDEN, gap);
  else
    parent->Add(sizer, item.proportion, flags, gap);
}

// Declared ahead because BuildContainer and BuildInto call each other, one level of the tree at a
// time.
void BuildInto(wxWindow* parent, wxSizer* into, int direction, const DlgItem& item);

wxSizer* BuildContainer(wxWindow* parent, const DlgItem& item)
{
  wxSizer* sizer = nullptr;
  int direction = wxVERTICAL;
  switch (item.kind) {
  case DlgItem::Kind::Row:
    sizer = new wxBoxSizer(direction = wxHORIZONTAL);
    break;
  case DlgItem::Kind::Grid: {
    // At least one column, so a count of 0 is taken as 1. The last column takes the spare width:
    // with 2 columns that is index 1. The sizer's own gaps are 0 because each control brings its
    // gap along.
    auto* grid = new wxFlexGridSizer(std::max(item.columns, 1), 0, 0);
    grid->AddGrowableCol(std::max(item.columns, 1) - 1, 1);
    sizer = grid;
    direction = wxHORIZONTAL;
    break;
  }
  case DlgItem::Kind::Group: {
    // The box and the controls inside it are siblings: all controls are
    // direct children of the dialog, as the framework addresses them.
    auto* box = new wxStaticBox(parent, CreationId(item.id), Wx(item.caption));
    // The box takes the template's id once it exists, so that it can be found by it; an IDC_STATIC
    // box keeps the id it was created with.
    if (box->GetId() != item.id && item.id != IDC_STATIC)
      box->SetId(item.id);
    // The sizer takes over the box, which needs no separate entry in the layout.
    sizer = new wxStaticBoxSizer(box, wxVERTICAL);
    break;
  }
  default:
    sizer = new wxBoxSizer(wxVERTICAL);
    break;
  }
  // Children are created in template order, and that order is also the tab order.
  for (const DlgItem& child : item.children)
    BuildInto(parent, sizer, direction, child);
  return sizer;
}

void BuildInto(wxWindow* parent, wxSizer* into, int direction, const DlgItem& item)
{
  // Applied on all sides of a control, so two neighbours stand 2 + 2 = 4 dialog units apart.
  const int gap = parent->ConvertDialogToPixels(wxSize(halfGap, 0)).x;
  switch (item.kind) {
  case DlgItem::Kind::Space: {
    // Horizontal and vertical dialog units differ in pixels, so the one width is converted for
    // both axes and the axis of the parent's direction is used.
    const wxSize size = parent->ConvertDialogToPixels(wxSize(item.width, item.width));
    into->AddSpacer(direction == wxHORIZONTAL ? size.x : size.y);
    return;
  }
  case DlgItem::Kind::Stretch:
    // At least 1, since a spacer with proportion 0 would take no share of the free room.
    into->AddStretchSpacer(std::max(item.proportion, 1));
    return;
  default:
    break;
  }
  // Rows, columns and grids get no gap of their own because the controls in them already have one.
  // A group has a visible frame and needs the distance.
  if (item.IsControl())
    AddToParent(into, direction, item, CreateDlgControl(parent, item), nullptr, gap);
  else
    AddToParent(into, direction, item, nullptr, BuildContainer(parent, item),
                item.kind == DlgItem::Kind::Group ? gap : 0);
}

} // namespace

DlgItem Row(std::vector<DlgItem> items)
{
  return Layout(DlgItem::Kind::Row, std::move(items));
}

DlgItem Column(std::vector<DlgItem> items)
{
  return Layout(DlgItem::Kind::Column, std::move(items));
}

DlgItem Grid(int columns, std::vector<DlgItem> items)
{
  DlgItem item = Layout(DlgItem::Kind::Grid, std::move(items));
  item.columns = columns;
  return item;
}

DlgItem Group(int id, std::string caption, std::vector<DlgItem> items)
{
  DlgItem item = Layout(DlgItem::Kind::Group, std::move(items));
  item.id = id;
  item.caption = std::move(caption);
  return item;
}

DlgItem Space(int dialogUnits)
{
  DlgItem item = Layout(DlgItem::Kind::Space, {});
  item.width = dialogUnits;
  return item;
}

DlgItem Stretch()
{
  return Layout(DlgItem::Kind::Stretch, {});
}

DlgItem Text(int id, std::string caption, unsigned style)
{
  return Control(DlgItem::Kind::Text, id, std::move(caption), style);
}

DlgItem Edit(int id, unsigned style)
{
  return Control(DlgItem::Kind::Edit, id, {}, style);
}

DlgItem Button(int id, std::string caption, unsigned style)
{
  return Control(DlgItem::Kind::Button, id, std::move(caption), style);
}

DlgItem DefButton(int id, std::string caption)
{
  return Control(DlgItem::Kind::Button, id, std::move(caption), DLG_DEFAULT);
}

DlgItem Check(int id, std::string caption, unsigned style)
{
  return Control(DlgItem::Kind::Check, id, std::move(caption), style);
}

DlgItem Radio(int id, std::string caption, unsigned style)
{
  return Control(DlgItem::Kind::Radio, id, std::move(caption), style);
}

DlgItem Combo(int id, unsigned style)
{
  return Control(DlgItem::Kind::Combo, id, {}, style);
}

DlgItem List(int id, unsigned style)
{
  return Control(DlgItem::Kind::List, id, {}, style);
}

// Without a replacement this becomes an empty wxWindow of the given size in dialog units;
// ReplaceDlgItem can put a real control in its place.
DlgItem Custom(int id, int width, int height)
{
  return Control(DlgItem::Kind::Custom, id, {}, 0).Size(width, height);
}

void RegisterDialogTemplate(DialogTemplate dialog)
{
  // The id is read before the template is moved away. Registering an id again replaces the earlier
  // template.
  const int id = dialog.id;
  Templates().insert_or_assign(id, std::move(dialog));
}

// The pointer leads into the map and stays valid while other templates are added; registering the
// same id again changes what it shows.
const DialogTemplate* FindDialogTemplate(int id)
{
  auto it = Templates().find(id);
  return it == Templates().end() ? nullptr : &it->second;
}

const DlgItem* FindDlgItem(const DlgItem& root, int id)
{
  // Rows, columns, grids and spaces are never a match, whatever their id field holds, but their
  // children are searched. Depth first, so the first match in template order is the answer.
  if (root.id == id && (root.IsControl() || root.kind == DlgItem::Kind::Group))
    return &root;
  for (const DlgItem& child : root.children)
    if (const DlgItem* found = FindDlgItem(child, id))
      return found;
  return nullptr;
}

wxWindow* CreateDlgControl(wxWindow* parent, const DlgItem& item)
{
  const wxString caption = Wx(item.caption);
  const long style = ControlStyle(item);
  // Sizes in the template are dialog units, which follow the parent's font, so the parent must
  // have its final font by now.
  const wxSize size = parent->ConvertDialogToPixels(wxSize(item.width, item.height));
  const int id = CreationId(item.id);
  wxWindow* window = nullptr;
  switch (item.kind) {
  case DlgItem::Kind::Text:
    window = new wxStaticText(parent, id, caption, wxDefaultPosition, size, style);
    break;
  case DlgItem::Kind::Edit:
    window = new wxTextCtrl(parent, id, caption, wxDefaultPosition, size, style);
    break;
  case DlgItem::Kind::Button: {
    auto* button = new wxButton(parent, id, caption, wxDefaultPosition, size, style);
    // Makes Enter click this button.
    if (item.style & DLG_DEFAULT)
      button->SetDefault();
    window = button;
    break;
  }
  case DlgItem::Kind::Check:
    window = new wxCheckBox(parent, id, caption, wxDefaultPosition, size, style);
    break;
  case DlgItem::Kind::Radio:
    window = new wxRadioButton(parent, id, caption, wxDefaultPosition, size, style);
    break;
  case DlgItem::Kind::Combo:
    window = new wxComboBox(parent, id, caption, wxDefaultPosition, size, 0, nullptr, style);
    break;
  case DlgItem::Kind::List:
    window = new wxListBox(parent, id, wxDefaultPosition, size, 0, nullptr, style);
    break;
  default:
    window = new wxWindow(parent, id, wxDefaultPosition, size, style);
    break;
  }
  // The window was created under an id that wx takes; from here on it answers to the template's
  // own.
  if (id != item.id)
    window->SetId(item.id);
  // Sizers go by the minimum size, so a size from the template is stored there too, or the layout
  // could shrink the control below it.
  if (size.x > 0 || size.y > 0)
    window->SetMinSize(size);
  if (item.style & DLG_DISABLED)
    window->Disable();
  if (item.style & DLG_HIDDEN)
    window->Hide();
  return window;
}

wxSizer* BuildDlgItems(wxWindow* parent, const DlgItem& item)
{
  // A root that is no container has no sizer of its own, so a plain vertical box is wrapped around
  // it and the caller gets a sizer in either case.
  if (item.IsControl() || item.kind == DlgItem::Kind::Space || item.kind == DlgItem::Kind::Stretch) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    BuildInto(parent, sizer, wxVERTICAL, item);
    return sizer;
  }
  return BuildContainer(parent, item);
}

} // namespace Platform
