// Dialog templates: a dialog's numeric id, caption and controls (each
// with its numeric id and caption), laid out by rows, columns, grids and
// group boxes instead of fixed coordinates. Sizes are in dialog units
// (a quarter of the average character width, an eighth of its height).
#pragma once

#include <string>
#include <vector>

class wxSizer;
class wxWindow;

namespace Platform {

// Id of controls that nobody addresses (labels, group boxes).
enum : int { IDC_STATIC = -1 };

// Styles of template items.
enum : unsigned {
  DLG_READONLY = 0x0001,
  DLG_MULTILINE = 0x0002,
  DLG_PASSWORD = 0x0004,
  DLG_RIGHT = 0x0008,  // text aligned right
  DLG_CENTER = 0x0010, // text centred
  DLG_DISABLED = 0x0020,
  DLG_HIDDEN = 0x0040,  // keeps its place in the layout
  DLG_DEFAULT = 0x0080, // the default push button
  DLG_GROUP = 0x0100,   // first radio button of a group
  DLG_SORT = 0x0200,
  DLG_DROPLIST = 0x0400, // combo box without an edit field
  DLG_3STATE = 0x0800,
  DLG_MULTISEL = 0x1000,
  DLG_BORDER = 0x2000,
};

struct DlgItem {
  enum class Kind : unsigned char {
    Row,
    Column,
    Grid,
    Group,
    Space,
    Stretch, // layout
    Text,
    Edit,
    Button,
    Check,
    Radio,
    Combo,
    List,
    Custom, // controls
  };

  Kind kind = Kind::Column;
  int id = IDC_STATIC;
  std::string caption;
  unsigned style = 0;
  int width = -1, height = -1; // dialog units; -1 = natural size
  int proportion = 0;          // share of the extra room along the parent's direction
  bool expand = false;         // fills the parent across its direction
  int columns = 0;             // of a grid
  std::vector<DlgItem> children;

  bool IsControl() const { return kind >= Kind::Text; }

  DlgItem& Size(int w, int h = -1)
  {
    width = w, height = h;
    return *this;
  }
  DlgItem& Grow(int share = 1)
  {
    proportion = share;
    return *this;
  }
  DlgItem& Expand()
  {
    expand = true;
    return *this;
  }
  DlgItem& Style(unsigned s)
  {
    style |= s;
    return *this;
  }
};

DlgItem Row(std::vector<DlgItem> items);
DlgItem Column(std::vector<DlgItem> items);
// Items fill the grid row by row; the last column takes the extra width.
DlgItem Grid(int columns, std::vector<DlgItem> items);
DlgItem Group(int id, std::string caption, std::vector<DlgItem> items);
DlgItem Space(int dialogUnits);
DlgItem Stretch();

DlgItem Text(int id, std::string caption, unsigned style = 0);
DlgItem Edit(int id, unsigned style = 0);
DlgItem Button(int id, std::string caption, unsigned style = 0);
DlgItem DefButton(int id, std::string caption);
DlgItem Check(int id, std::string caption, unsigned style = 0);
DlgItem Radio(int id, std::string caption, unsigned style = 0);
DlgItem Combo(int id, unsigned style = 0);
DlgItem List(int id, unsigned style = 0);
// A plain child window for a control of the program's own.
DlgItem Custom(int id, int width, int height);

struct DialogTemplate {
  int id = 0;
  std::string caption;
  DlgItem body;
};

// Registers a template; one with the same id is replaced.
void RegisterDialogTemplate(DialogTemplate dialog);
// The template of that id, or null.
const DialogTemplate* FindDialogTemplate(int id);

// The item of that control id in the template (depth first), or null.
const DlgItem* FindDlgItem(const DlgItem& root, int id);

// Creates the controls of `item` as direct children of `parent`, in
// template order (which is the tab order), and answers the sizer that
// lays them out (owned by the caller until given to a window).
wxSizer* BuildDlgItems(wxWindow* parent, const DlgItem& item);

// Creates one control of the template as a child of `parent`.
wxWindow* CreateDlgControl(wxWindow* parent, const DlgItem& item);

} // namespace Platform
