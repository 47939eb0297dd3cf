/*
 * Edits catalogue groups on working copies and writes them back on OK, so that Cancel leaves the
 * program's catalogues as they were. SetGroups makes the copies and must come before the dialog is
 * run. Each tree row carries its group, catalogue and element positions packed into one number; a
 * selection decodes them into m_current, stores the pages shown so far and loads the tab window
 * that belongs to the element's class. New, duplicated and imported elements all enter through
 * InsertElement, while deletions wait in a list until OK.
 */
#include "materials/ui/CatalogueDialog.h"

#include <algorithm>
#include <stdexcept>

#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "graphics/ui/ViewDialogs.h"
#include "materials/ui/CatalogueDatabaseDialogs.h"
#include "materials/ui/CatalogueTreeImages.h"
#include "materials/Catalogue.h"
#include "platform/core/MessageSink.h"
#include "platform/core/RuntimeClass.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApp.h"

using namespace Platform;

namespace {

// A row's number holds element + 1 in the low 24 bits, catalogue + 1 in the next 4 and group + 1
// in the top 4, so that 0 in a field can mean "none".
constexpr std::uint32_t kElementField = 1u << 24;
constexpr std::uint32_t kCatalogueFieldUnit = 1u << 24;
constexpr std::uint32_t kGroupFieldUnit = 1u << 28;

// The tree control owns this data and deletes it together with its item.
struct TItemRef : wxTreeItemData {
  explicit TItemRef(std::uint32_t v) : value(v) {}
  std::uint32_t value;
};

// Null for a position outside the lists and also for a catalogue that is not a CElementCatalogue,
// so callers need a single test.
CElementCatalogue* CatalogueAt(const TGroupCatalogueList& groups, int group, int catalogue)
{
  if (group < 0 || group >= int(groups.size()) || catalogue < 0 ||
      catalogue >= int(groups[group]->m_catalogues.size()))
    return nullptr;
  return dynamic_cast<CElementCatalogue*>(groups[group]->m_catalogues[catalogue]);
}

// The group's and the catalogue's positions of a catalogue in the groups.
bool FindCatalogue(const TGroupCatalogueList& groups, const CBaseCatalogue* catalogue, int& group, int& position)
{
  // When nothing is found, group ends at the list's size and position is untouched; both are
  // usable only after a true result.
  for (group = 0; group < int(groups.size()); ++group) {
    const auto& list = groups[group]->m_catalogues;
    const auto found = std::find(list.begin(), list.end(), catalogue);
    if (found != list.end()) {
      position = int(found - list.begin());
      return true;
    }
  }
  return false;
}

// Asks a name in the input box under the rename caption.
class CRenameBox : public CInputBox {
public:
  using CInputBox::CInputBox;

protected:
  bool OnInitDialog() override
  {
    // The caption follows the base's initialisation, so that nothing done there can replace it.
    const bool done = CInputBox::OnInitDialog();
    SetTitle("Cambia nome");
    return done;
  }
};

// A new element of the class, or null when the class makes none.
std::unique_ptr<TCatElement> NewElementOf(const CRuntimeClass* cls)
{
  // The smart pointer holds the object during the type check, so an object of another class is
  // deleted on the early return.
  std::unique_ptr<CObject> made(cls ? cls->CreateObject() : nullptr);
  if (!dynamic_cast<TCatElement*>(made.get()))
    return nullptr;
  return std::unique_ptr<TCatElement>(static_cast<TCatElement*>(made.release()));
}

// Blanks alone give an empty string. For " ab " the first kept position is 1 and the last 2, so
// the length is 2 - 1 + 1 = 2 and the result "ab".
std::string Trimmed(const std::string& text)
{
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos)
    return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

void RegisterCatalogueDialogTemplates()
{
  static const bool registered = [] {
    RegisterDialogTemplate(
        {IDD_CATALOGUE_DIALOG, "Catalogo",
         Column({Row({Custom(IDC_CAT_TREE, 140, 200), Custom(IDC_CAT_PAGE_FRAME, 260, 200).Grow()}).Expand(),
                 Text(IDC_CAT_SEPARATOR, "", DLG_BORDER).Expand(),
                 Row({Button(IDC_CAT_NEW, "&Nuovo"), Button(IDC_CAT_DUPLICATE, "&Duplica"),
                      Button(IDC_CAT_DELETE, "&Elimina"), Button(IDC_CAT_RENAME, "No&me..."),
                      Button(IDC_CAT_EXPORT, "Esporta...", DLG_HIDDEN),
                      Button(IDC_CAT_IMPORT, "Importa...", DLG_HIDDEN), Stretch(), DefButton(IDOK, "OK"),
                      Button(IDCANCEL, "Annulla")})
                     .Expand()})});
    // The entries share their ids with the buttons, which lets OnContextMenu copy the enabled
    // state id by id.
    RegisterMenuTemplate({IDR_CATALOGUE_MENU,
                          {Popup("Catalogo", {Command("&Nuovo", IDC_CAT_NEW), Command("&Duplica", IDC_CAT_DUPLICATE),
                                              Command("&Elimina", IDC_CAT_DELETE),
                                              Command("No&me", IDC_CAT_RENAME)})}});
    return true;
  }();
  (void)registered;
}

// ---------------------------------------------------------------- tree

CCatalogueTree::CCatalogueTree(wxWindow* parent, int id)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_SINGLE | wxBORDER_SUNKEN)
{
}

// Group 1, catalogue 2, element 4 become 2, 3 and 5 in their fields, that is 0x23000005. A
// catalogue row passes -1 as its element and a group row passes -1 twice: group 0 alone is
// 0x10000000.
std::uint32_t CCatalogueTree::EncodeItemData(int group, int catalogue, int element)
{
  // The element limit is one below the field's size because element + 1 is stored; a larger value
  // would carry into the catalogue field.
  if (group < 0 || group >= kMaxGroups || catalogue < -1 || catalogue >= kMaxCatalogues || element < -1 ||
      element >= int(kElementField) - 1)
    throw std::invalid_argument("catalogue tree position out of range");
  return std::uint32_t(element + 1) + std::uint32_t(catalogue + 1) * kCatalogueFieldUnit +
         std::uint32_t(group + 1) * kGroupFieldUnit;
}

// The reverse of EncodeItemData: 0x23000005 gives group 1, catalogue 2, element 4. The groups must
// be the ones the rows were made from, since a group or catalogue position that does not fit them
// throws. The element position is not compared with the catalogue's count.
TCatalogueRef CCatalogueTree::DecodeItemData(std::uint32_t value, const TGroupCatalogueList& groups)
{
  TCatalogueRef ref;
  const int group = int(value >> 28) - 1;
  const int catalogue = int((value >> 24) & 0xF) - 1;
  const int element = int(value & (kElementField - 1)) - 1;
  // Happens for the value 0, which no encoded row can have because its group field is at least 1.
  if (group < 0)
    return ref;
  if (group >= int(groups.size()))
    throw std::invalid_argument("catalogue tree group out of range");
  ref.group = groups[group].get();
  // A group row ends here with only the group set.
  if (catalogue < 0)
    return ref;
  ref.catalogue = CatalogueAt(groups, group, catalogue);
  if (!ref.catalogue)
    throw std::invalid_argument("catalogue tree catalogue out of range");
  ref.element = element;
  return ref;
}

void CCatalogueTree::SetItemRef(const wxTreeItemId& item, int group, int catalogue, int element)
{
  SetItemData(item, new TItemRef(EncodeItemData(group, catalogue, element)));
}

// 0 stands for an invalid item or one without data, and GetSelectedRef turns it into an empty
// reference.
std::uint32_t CCatalogueTree::GetItemRef(const wxTreeItemId& item) const
{
  const auto* data = item.IsOk() ? dynamic_cast<TItemRef*>(GetItemData(item)) : nullptr;
  return data ? data->value : 0;
}

// If the strip cannot be loaded, the tree keeps the images it has.
void CCatalogueTree::SetImageListFromBitmap(int bitmapId)
{
  TTreeImageList images;
  if (images.AppendStrip(bitmapId))
    SetImages(images);
}

void CCatalogueTree::SetImages(const TTreeImageList& images)
{
  // AssignImageList takes ownership, so the tree gets a copy of its own and the caller's list can
  // go at any time.
  AssignImageList(images.MakeCopy().release());
}

TCatalogueRef CCatalogueTree::GetSelectedRef() const
{
  const std::uint32_t value = GetItemRef(GetSelection());
  if (!value || !m_groups)
    return {};
  return DecodeItemData(value, *m_groups);
}

// ---------------------------------------------------------- tab window

CPropertyTabWnd::CPropertyTabWnd(wxWindow* parent, int id) : wxNotebook(parent, id, wxDefaultPosition, wxDefaultSize, wxNB_MULTILINE)
{
  Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &CPropertyTabWnd::OnPageChanged, this);
}

// m_pages runs parallel to the notebook's own pages, so an event's page index fits both. The page
// is listed before it is added, because adding it may already raise a page change. The first page
// is the selected one.
void CPropertyTabWnd::AddCataloguePage(CCataloguePage* page, const std::string& title)
{
  m_pages.push_back(page);
  wxNotebook::AddPage(page, wxString::FromUTF8(title), m_pages.size() == 1);
  if (m_pages.size() == 1)
    m_shown = 0;
}

CCataloguePage* CPropertyTabWnd::GetCataloguePage(int index) const
{
  return index >= 0 && index < int(m_pages.size()) ? m_pages[index] : nullptr;
}

void CPropertyTabWnd::OnPageChanged(wxBookCtrlEvent& event)
{
  event.Skip();
  // m_shown still holds the old index here, so the page being left is told before the one that
  // appears.
  if (CCataloguePage* hidden = GetCataloguePage(m_shown))
    hidden->OnPageHidden();
  m_shown = event.GetSelection();
  if (CCataloguePage* shown = GetCataloguePage(m_shown))
    shown->OnPageShown();
}

// The catalogue id is set first, so that a page already has it when it loads the element.
void CPropertyTabWnd::LoadPages(int element, int catalogueId)
{
  for (CCataloguePage* page : m_pages) {
    page->SetCatalogueId(catalogueId);
    page->LoadPage(element);
  }
}

// Goes on after a refusal, so that the values of the other pages are still stored. If the second
// and third of three pages refuse, the second is returned; null means that none did.
CCataloguePage* CPropertyTabWnd::StorePages()
{
  CCataloguePage* refused = nullptr;
  for (CCataloguePage* page : m_pages)
    if (!page->StorePage() && !refused)
      refused = page;
  return refused;
}

// -------------------------------------------------------------- dialog

CCatalogueDialog::CCatalogueDialog(wxWindow* parent)
    : CResizeDialog((RegisterCatalogueDialogTemplates(), IDD_CATALOGUE_DIALOG), parent)
{
  m_name = "CatalogueDialog";
}

CCatalogueDialog::~CCatalogueDialog()
{
  // The pages go before the catalogues they edit.
  if (m_frame)
    m_frame->DestroyChildren();
  FreeCatalogueGroups(m_working);
}

// Both limits are tested before anything changes, so an exception leaves the earlier working
// copies in place. The source is kept by address and must outlive the dialog's use of it.
void CCatalogueDialog::SetGroups(TGroupCatalogueList& source)
{
  if (source.size() > std::size_t(CCatalogueTree::kMaxGroups))
    throw std::invalid_argument("more catalogue groups than the tree can hold");
  for (const auto& group : source)
    if (group->m_catalogues.size() > std::size_t(CCatalogueTree::kMaxCatalogues))
      throw std::invalid_argument("more catalogues in a group than the tree can hold");
  FreeCatalogueGroups(m_working);
  m_source = &source;
  m_originals.clear();
  CopyCatalogueGroups(m_working, source, 0);
  // Each copy remembers its original, so that OK writes into it in place.
  for (std::size_t g = 0; g < source.size(); ++g)
    for (std::size_t c = 0; c < source[g]->m_catalogues.size(); ++c) {
      // Copies and originals are paired by position, which holds only right after copying and only
      // when the counts agree. Elements added later have no entry, and WriteBackWorkingCopies
      // recognises them by that.
      const auto* from = dynamic_cast<const CElementCatalogue*>(source[g]->m_catalogues[c]);
      const CElementCatalogue* copy = CatalogueAt(m_working, int(g), int(c));
      if (from && copy && copy->GetItemCount() == from->GetItemCount())
        for (int e = 0; e < from->GetItemCount(); ++e)
          m_originals[copy->GetElementAt(e)] = from->GetElementAt(e);
    }
}

// Works by position, since the working groups are copied from the source in its order. Null before
// SetGroups or for a catalogue that is not in the source.
CElementCatalogue* CCatalogueDialog::GetWorkingCatalogue(const CElementCatalogue& source)
{
  int group = 0, position = 0;
  if (!m_source || !FindCatalogue(*m_source, &source, group, position))
    return nullptr;
  return CatalogueAt(m_working, group, position);
}

// Builds in a fixed order: the two placeholder controls, the tab windows, the starting position,
// the tree rows, then the handlers. The selection made by FillTree comes before the handler is
// bound, which is why OnSelectionChanged is called by hand afterwards.
bool CCatalogueDialog::OnInitDialog()
{
  ReplaceDlgItem(IDC_CAT_TREE, [this](wxWindow* parent, const DlgItem&) -> wxWindow* {
    m_tree = new CCatalogueTree(parent, IDC_CAT_TREE);
    m_tree->SetMinSize(parent->ConvertDialogToPixels(wxSize(140, 200)));
    return m_tree;
  });
  ReplaceDlgItem(IDC_CAT_PAGE_FRAME, [this](wxWindow* parent, const DlgItem&) -> wxWindow* {
    m_frame = new wxPanel(parent, IDC_CAT_PAGE_FRAME);
    m_frame->SetMinSize(parent->ConvertDialogToPixels(wxSize(260, 200)));
    m_frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    return m_frame;
  });
  if (!m_tree || !m_frame || m_working.empty() || m_working[0]->m_catalogues.empty())
    throw std::invalid_argument("the catalogue dialog needs a group with a catalogue");
  m_tree->SetGroups(&m_working);
  CreateTabWindows();

  // A starting position for the case that no row is selected, when OnSelectionChanged leaves
  // m_current alone.
  m_current.group = m_working[0].get();
  m_current.catalogue = CatalogueAt(m_working, 0, 0);
  m_current.element = 0;
  FillTree();
  ShowDlgItem(IDC_CAT_EXPORT, m_databaseButtons);
  ShowDlgItem(IDC_CAT_IMPORT, m_databaseButtons);

  BindCommand(IDC_CAT_NEW, [this] { OnAddElement(); });
  BindCommand(IDC_CAT_EXPORT, [this] { OnExport(); });
  BindCommand(IDC_CAT_IMPORT, [this] { OnImport(); });
  BindCommand(IDC_CAT_DUPLICATE, [this] { OnDuplicateElement(); });
  BindCommand(IDC_CAT_DELETE, [this] { OnDeleteElement(); });
  BindCommand(IDC_CAT_RENAME, [this] { OnRenameElement(); });
  m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) { OnSelectionChanged(); });
  m_tree->Bind(wxEVT_TREE_ITEM_MENU, [this](wxTreeEvent& event) {
    // A right click selects its row first, so that the menu's states and commands refer to the row
    // under the pointer.
    if (event.GetItem().IsOk())
      m_tree->SelectItem(event.GetItem());
    OnContextMenu(m_tree->ClientToScreen(event.GetPoint()));
  });
  OnSelectionChanged();

  for (int id : {IDOK, IDCANCEL})
    AddItemWithRatios(id, 1, 1, 1, 1);
  for (int id : {IDC_CAT_NEW, IDC_CAT_DUPLICATE, IDC_CAT_DELETE, IDC_CAT_RENAME, IDC_CAT_EXPORT, IDC_CAT_IMPORT})
    AddItemWithRatios(id, 0, 1, 0, 1);
  AddItemWithRatios(IDC_CAT_SEPARATOR, 0, 1, 1, 1);
  AddItemWithRatios(IDC_CAT_TREE, 0, 0, 0, 1);
  AddItemWithRatios(IDC_CAT_PAGE_FRAME, 0, 0, 1, 1);
  return CResizeDialog::OnInitDialog();
}

// Makes one tab window for each element class, using the first element of that class to ask for
// its pages. Five elements of one class and two of another give two windows, whichever catalogues
// they are in.
void CCatalogueDialog::CreateTabWindows()
{
  for (const auto& group : m_working)
    for (CBaseCatalogue* base : group->m_catalogues) {
      const auto* catalogue = dynamic_cast<CElementCatalogue*>(base);
      for (int e = 0; catalogue && e < catalogue->GetItemCount(); ++e) {
        TCatElement* element = catalogue->GetElementAt(e);
        const CRuntimeClass* cls = element->GetRuntimeClass();
        if (m_tabOfClass.count(cls))
          continue;
        auto* tabs = new CPropertyTabWnd(m_frame, 10 + int(m_tabs.size()));
        tabs->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        m_frame->GetSizer()->Add(tabs, 1, wxEXPAND);
        tabs->Show(m_tabs.empty());
        // Taken before the push_back, so the size is the index the new window is about to get.
        m_tabOfClass[cls] = int(m_tabs.size());
        m_tabs.push_back(tabs);
        for (int k = 0; k < element->GetPageCount(); ++k) {
          CCataloguePage* page = CreateCataloguePage(element->GetPageClass(k), e);
          if (!page)
            continue;
          // A page that cannot be created is destroyed and left out, so a tab's index can be lower
          // than k.
          if (!page->CreatePage(element, page->GetTemplateId(), tabs)) {
            page->Destroy();
            continue;
          }
          const DialogTemplate* pageTemplate = page->GetTemplate();
          tabs->AddCataloguePage(page, pageTemplate ? pageTemplate->caption : std::string());
        }
      }
    }
  m_frame->Layout();
}

void CCatalogueDialog::FillTree()
{
  // A given image list goes before the bitmap id; -1 means that there is no bitmap either.
  if (m_images)
    m_tree->SetImages(*m_images);
  else if (m_bitmapId != -1)
    m_tree->SetImageListFromBitmap(m_bitmapId);
  m_tree->DeleteAllItems();
  const wxTreeItemId root = m_tree->AddRoot("");
  wxTreeItemId first;
  for (int g = 0; g < int(m_working.size()); ++g) {
    const TGroupCatalogue& group = *m_working[g];
    const wxTreeItemId groupItem = m_tree->AppendItem(root, wxString::FromUTF8(group.m_name), group.m_imageIndex);
    m_tree->SetItemRef(groupItem, g, -1, -1);
    // A skipped catalogue still uses up its c, so the numbers in the rows remain true positions in
    // m_catalogues.
    for (int c = 0; c < int(group.m_catalogues.size()); ++c) {
      const auto* catalogue = dynamic_cast<const CElementCatalogue*>(group.m_catalogues[c]);
      if (!catalogue)
        continue;
      const wxTreeItemId catalogueItem =
          m_tree->AppendItem(groupItem, wxString::FromUTF8(catalogue->GetName()), catalogue->m_imageIndex);
      m_tree->SetItemRef(catalogueItem, g, c, -1);
      for (int e = 0; e < catalogue->GetItemCount(); ++e) {
        const wxTreeItemId item = m_tree->AppendItem(
            catalogueItem, wxString::FromUTF8(catalogue->GetElementAt(e)->GetName()), catalogue->m_imageIndex);
        m_tree->SetItemRef(item, g, c, e);
        // m_firstSelection is compared in encoded form, and 0 asks for no selection.
        if (m_firstSelection && m_tree->GetItemRef(item) == m_firstSelection)
          first = item;
      }
    }
    m_tree->Expand(groupItem);
  }
  // Selected after the loops, when the whole tree stands and can scroll to the row.
  if (first.IsOk()) {
    m_tree->EnsureVisible(first);
    m_tree->SelectItem(first);
    m_tree->SetFocusedItem(first);
  }
}

TCatElement* CCatalogueDialog::GetCurrentElement() const
{
  return m_current.catalogue ? m_current.catalogue->GetElementAt(m_current.element) : nullptr;
}

CPropertyTabWnd* CCatalogueDialog::GetTabWindow(const CRuntimeClass* elementClass) const
{
  const auto found = m_tabOfClass.find(elementClass);
  return found == m_tabOfClass.end() ? nullptr : m_tabs[found->second];
}

CPropertyTabWnd* CCatalogueDialog::GetShownTabWindow() const
{
  return m_shownTab >= 0 ? m_tabs[m_shownTab] : nullptr;
}

// The central step after a change of row: settle m_current, find the tab window, store the pages,
// then show and load. Storing has to precede LoadPages, which would otherwise replace typed values
// with those of the new element.
void CCatalogueDialog::OnSelectionChanged()
{
  if (!m_tree)
    return;
  const TCatalogueRef ref = m_tree->GetSelectedRef();
  // Without a selected row the reference is empty and the previous position stays.
  if (ref.group) {
    m_current = ref;
    // A group row stands for its first catalogue, and std::max turns the -1 of a group or
    // catalogue row into element 0. Selecting group 1 itself thus shows group 1, catalogue 0,
    // element 0.
    if (!ref.catalogue) {
      if (ref.group->m_catalogues.empty())
        throw std::invalid_argument("catalogue group without catalogues");
      m_current.catalogue = dynamic_cast<CElementCatalogue*>(ref.group->m_catalogues[0]);
    }
    m_current.element = std::max(ref.element, 0);
  }
  const TCatElement* element = GetCurrentElement();
  int tab = -1;
  if (element) {
    // Windows are made only in CreateTabWindows, so a class that can be selected must have been
    // met there.
    const auto found = m_tabOfClass.find(element->GetRuntimeClass());
    if (found == m_tabOfClass.end())
      throw std::invalid_argument("catalogue element class without pages");
    tab = found->second;
  }
  for (CPropertyTabWnd* tabs : m_tabs)
    tabs->StorePages(); // a refusal has shown its message; the selection moves on
  ShowTab(tab);
  if (tab >= 0)
    m_tabs[tab]->LoadPages(m_current.element, m_current.catalogue->m_catalogueId);
  UpdateButtons();
}

// -1 hides every window. They are hidden only on a change of tab, so moving between elements of
// one class does not make the window flicker out and back.
void CCatalogueDialog::ShowTab(int tab)
{
  if (tab != m_shownTab)
    for (CPropertyTabWnd* tabs : m_tabs)
      tabs->Hide();
  m_shownTab = tab;
  if (tab >= 0)
    m_tabs[tab]->Show();
  // The sizer leaves out hidden windows, so the layout must follow the change for the shown one to
  // fill the panel.
  m_frame->Layout();
}

void CCatalogueDialog::UpdateButtons()
{
  const TCatElement* element = GetCurrentElement();
  // Bit 1 of m_attribute marks a user's element; others can be duplicated but neither deleted nor
  // renamed.
  const bool user = element && (element->m_attribute & 1);
  EnableDlgItem(IDC_CAT_NEW, m_current.catalogue != nullptr);
  EnableDlgItem(IDC_CAT_DUPLICATE, element != nullptr);
  EnableDlgItem(IDC_CAT_DELETE, user);
  EnableDlgItem(IDC_CAT_RENAME, user);
}

// Searches the two upper levels for the encoded catalogue position instead of the text, since
// names may repeat. An invalid item is returned when there is no match.
wxTreeItemId CCatalogueDialog::FindCatalogueItem() const
{
  int group = 0, position = 0;
  if (!m_current.catalogue || !FindCatalogue(m_working, m_current.catalogue, group, position))
    return {};
  const std::uint32_t wanted = CCatalogueTree::EncodeItemData(group, position, -1);
  // Each level needs its own cookie, or the inner walk would disturb the outer one.
  wxTreeItemIdValue groupCookie, catalogueCookie;
  for (wxTreeItemId g = m_tree->GetFirstChild(m_tree->GetRootItem(), groupCookie); g.IsOk();
       g = m_tree->GetNextChild(m_tree->GetRootItem(), groupCookie))
    for (wxTreeItemId c = m_tree->GetFirstChild(g, catalogueCookie); c.IsOk();
         c = m_tree->GetNextChild(g, catalogueCookie))
      if (m_tree->GetItemRef(c) == wanted)
        return c;
  return {};
}

// Takes ownership of the element, puts it into the current catalogue and then adds and selects its
// row. Callers make sure that m_current.catalogue is set. The selection event then loads the pages
// for it.
void CCatalogueDialog::InsertElement(std::unique_ptr<TCatElement> element)
{
  element->m_attribute |= 1; // the user's own
  // Kept because the smart pointer is empty after the move, while the row still needs the name.
  TCatElement* added = element.get();
  const int index = m_current.catalogue->AddElement(std::move(element));
  // A negative index means that the catalogue did not take the element, so no row may appear for
  // it.
  if (index < 0)
    return;
  int group = 0, position = 0;
  FindCatalogue(m_working, m_current.catalogue, group, position);
  const wxTreeItemId parent = FindCatalogueItem();
  if (!parent.IsOk())
    return;
  const wxTreeItemId item =
      m_tree->AppendItem(parent, wxString::FromUTF8(added->GetName()), m_current.catalogue->m_imageIndex);
  m_tree->SetItemRef(item, group, position, index);
  m_tree->SelectItem(item);
}

void CCatalogueDialog::OnContextMenu(const wxPoint& screen)
{
  std::unique_ptr<wxMenu> menu = LoadPopupMenu(IDR_CATALOGUE_MENU);
  wxWindow* main = AfxGetMainWnd();
  if (menu && main) {
    // The same rules as the buttons.
    for (int id : {IDC_CAT_NEW, IDC_CAT_DUPLICATE, IDC_CAT_DELETE, IDC_CAT_RENAME})
      if (wxWindow* button = GetDlgItem(id))
        menu->Enable(id, button->IsEnabled());
    // The request lives on the stack and holds borrowed pointers. SendMessage returns only after
    // the message is handled, so they stay valid; a posted message would outlive them.
    const PopupMenuRequest request{menu.get(), screen.x, screen.y, this};
    SendMessage(main, UM_POPUPMENU, 0, reinterpret_cast<LPARAM>(&request));
  }
  m_tree->SetFocus();
}

// Classes and kind names are gathered in parallel, so the index chosen in the input dialog finds
// the class. Elements of classes A, A and B give two entries, and choice 1 makes a B.
void CCatalogueDialog::OnAddElement()
{
  if (!m_current.catalogue)
    return;
  std::vector<const CRuntimeClass*> classes;
  std::vector<std::string> kinds;
  for (int e = 0; e < m_current.catalogue->GetItemCount(); ++e) {
    const TCatElement* element = m_current.catalogue->GetElementAt(e);
    if (std::find(classes.begin(), classes.end(), element->GetRuntimeClass()) == classes.end()) {
      classes.push_back(element->GetRuntimeClass());
      kinds.push_back(element->GetKindName());
    }
  }
  if (classes.empty()) { // an empty catalogue offers its own element class
    const CRuntimeClass* cls = m_current.catalogue->GetElementClass();
    // The sample exists just to name its kind and is deleted at the end of this block.
    if (const std::unique_ptr<TCatElement> sample = NewElementOf(cls)) {
      classes.push_back(cls);
      kinds.push_back(sample->GetKindName());
    }
  }
  CInputCatElement input(kinds, this);
  // Cancel, an empty name and a selection of -1 from an empty list all end here with nothing
  // changed.
  if (input.DoModal() != IDOK || input.m_name.empty() || input.m_selected < 0 ||
      input.m_selected >= int(classes.size()))
    return;
  std::unique_ptr<TCatElement> owned = NewElementOf(classes[input.m_selected]);
  if (!owned)
    return;
  owned->m_name = input.m_name;
  owned->Notify(6, m_current.catalogue->m_catalogueId, 0);
  InsertElement(std::move(owned));
}

std::string CCatalogueDialog::CurrentGroupName() const
{
  return m_current.group ? m_current.group->m_name : std::string();
}

// A current element implies a current catalogue, so the dereference below needs no test of its
// own.
void CCatalogueDialog::OnExport()
{
  if (const TCatElement* element = GetCurrentElement()) {
    CDlgCatalogueDatabase database(CDlgCatalogueDatabase::kSave, *element, *m_current.catalogue,
                                   CurrentGroupName(), this);
    database.SetTreeImages(m_images);
    database.DoModal();
  }
}

void CCatalogueDialog::OnImport()
{
  // The sample tells the database dialog which class to load. The first element stands in when
  // none is current; a catalogue with no element at all cannot import.
  const TCatElement* sample = GetCurrentElement();
  if (!sample && m_current.catalogue && m_current.catalogue->GetItemCount() > 0)
    sample = m_current.catalogue->GetElementAt(0);
  if (!sample)
    return;
  CDlgCatalogueDatabase database(CDlgCatalogueDatabase::kLoad, *sample, *m_current.catalogue, CurrentGroupName(),
                                 this);
  database.SetTreeImages(m_images);
  if (database.DoModal() != IDOK || !database.GetLoadedElement())
    return;
  // The loaded element belongs to the local dialog and goes with it, so its values are copied into
  // a new object of the same class before that.
  const TCatElement& loaded = *database.GetLoadedElement();
  std::unique_ptr<TCatElement> owned = NewElementOf(loaded.GetRuntimeClass());
  if (!owned)
    return;
  owned->CopyValues(loaded, 0);
  InsertElement(std::move(owned));
}

void CCatalogueDialog::OnDuplicateElement()
{
  if (!GetCurrentElement())
    return;
  if (std::unique_ptr<TCatElement> copy = m_current.catalogue->DuplicateElement(m_current.element, 0))
    InsertElement(std::move(copy));
}

// Removes the row but leaves the element in the working catalogue until OnOK. The positions stored
// in the remaining rows therefore stay right: after element 2 of 5 is deleted, the last row still
// finds its element at 4.
void CCatalogueDialog::OnDeleteElement()
{
  TCatElement* element = GetCurrentElement();
  if (!element)
    return;
  if (ShowMessage("Vuoi cancellare l'elemento?", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  if (!(element->m_attribute & 1)) {
    ShowMessage("Elemento standard non cancellabile", MB_OK | MB_ICONERROR);
    return;
  }
  m_pendingDeletions.push_back(element);
  const wxTreeItemId item = m_tree->GetSelection();
  if (item.IsOk())
    m_tree->Delete(item);
}

// The name is trimmed before the catalogue is asked, and the row's text changes only if the
// catalogue accepts it. The pages are reloaded in either case, also after Cancel.
void CCatalogueDialog::OnRenameElement()
{
  TCatElement* element = GetCurrentElement();
  if (!element || !(element->m_attribute & 1))
    return;
  CRenameBox box(this);
  box.m_text = element->m_name;
  if (box.DoModal() == IDOK &&
      m_current.catalogue->RenameElement(m_current.element, Trimmed(box.m_text))) {
    const wxTreeItemId item = m_tree->GetSelection();
    if (item.IsOk())
      m_tree->SetItemText(item, wxString::FromUTF8(element->GetName()));
  }
  if (CPropertyTabWnd* tabs = GetTabWindow(element->GetRuntimeClass()))
    tabs->LoadPages(m_current.element, m_current.catalogue->m_catalogueId);
}

// Works in this order: store the pages, carry out the deletions, write back, release the copies,
// notify. The deletions come before the write-back so that it sees the final contents, and the
// copies have to live until it is done.
void CCatalogueDialog::OnOK()
{
  // A page that refuses its values keeps the dialog open on it, so that the
  // other values typed there are not lost.
  for (int t = 0; t < int(m_tabs.size()); ++t)
    if (CCataloguePage* refused = m_tabs[t]->StorePages()) {
      ShowTab(t);
      // GetCataloguePage returns null past the last page, which ends the loop.
      for (int p = 0; m_tabs[t]->GetCataloguePage(p); ++p)
        if (m_tabs[t]->GetCataloguePage(p) == refused)
          m_tabs[t]->SetSelection(p);
      return;
    }
  // Elements are found by address, wherever they are. Each catalogue is walked from its end, so a
  // removal does not shift the positions still to be visited.
  for (TCatElement* deleted : m_pendingDeletions)
    for (const auto& group : m_working)
      for (CBaseCatalogue* base : group->m_catalogues)
        if (auto* catalogue = dynamic_cast<CElementCatalogue*>(base))
          for (int e = catalogue->GetItemCount() - 1; e >= 0; --e)
            if (catalogue->GetElementAt(e) == deleted)
              catalogue->RemoveElementAt(e);
  m_pendingDeletions.clear();
  if (m_source)
    WriteBackWorkingCopies();
  ReleaseWorkingCopies();
  // These are the program's own elements, now holding the new values; those with bit 8 set are
  // told.
  if (m_source)
    for (const auto& group : *m_source)
      for (CBaseCatalogue* base : group->m_catalogues)
        if (auto* catalogue = dynamic_cast<CElementCatalogue*>(base))
          for (int e = 0; e < catalogue->GetItemCount(); ++e)
            if (TCatElement* element = catalogue->GetElementAt(e); element->m_attribute & 8)
              element->Notify(3, 0, 0);
  CResizeDialog::OnOK();
}

// Nothing is written back, so the edits, additions and queued deletions vanish with the copies.
void CCatalogueDialog::OnCancel()
{
  CResizeDialog::OnCancel();
  ReleaseWorkingCopies();
}

void CCatalogueDialog::WriteBackWorkingCopies()
{
  // In place: the program's elements that stay keep their addresses, so
  // the objects holding them never point at freed memory.
  const auto originOf = [this](const TCatElement& copy) -> const TCatElement* {
    // Null tells WriteBack that the element was added in this dialog and has no original to write
    // into.
    const auto it = m_originals.find(&copy);
    return it == m_originals.end() ? nullptr : it->second;
  };
  const std::size_t groups = std::min(m_source->size(), m_working.size());
  for (std::size_t g = 0; g < groups; ++g) {
    auto& to = (*m_source)[g]->m_catalogues;
    const auto& from = m_working[g]->m_catalogues;
    for (std::size_t c = 0; c < std::min(to.size(), from.size()); ++c) {
      if (!to[c] || !from[c])
        continue;
      auto* target = dynamic_cast<CElementCatalogue*>(to[c]);
      const auto* edited = dynamic_cast<const CElementCatalogue*>(from[c]);
      // Element catalogues are merged in place; a pair of which either is another kind is copied
      // as a whole.
      if (target && edited)
        target->WriteBack(*edited, originOf);
      else
        to[c]->CopyFrom(*from[c]);
    }
  }
}

void CCatalogueDialog::ReleaseWorkingCopies()
{
  // The pages edit the working copies: they go first.
  m_tree->DeleteAllItems();
  m_frame->DestroyChildren();
  // The destroyed children included the tab windows, so the pointers and indexes to them are
  // dropped at once.
  m_tabs.clear();
  m_tabOfClass.clear();
  m_shownTab = -1;
  // m_current and the keys of m_originals point into the working copies and are reset before these
  // are freed.
  m_current = {};
  m_originals.clear();
  FreeCatalogueGroups(m_working);
}
