/*
 * Runs the two modal dialogs that CCatalogueDialog opens. The database dialog wraps the file's
 * catalogue in a group of its own, because the shared tree decodes its rows through a group list;
 * a selection turns a row back into an element pointer, on which deleting and loading work. That
 * pointer belongs to the database object inside the dialog, so a caller has to copy the element
 * before the dialog goes. The element dialog hands back a kind index and a name without checking
 * either.
 */
#include "materials/ui/CatalogueDatabaseDialogs.h"

#include <wx/choice.h>
#include <wx/combobox.h>

#include "materials/ui/CatalogueDialog.h"
#include "materials/ui/CatalogueTreeImages.h"
#include "platform/core/MessageSink.h"
#include "platform/ui/DialogTemplate.h"

using namespace Platform;

// Both constructors call this through the comma operator, so the templates are registered before
// CDialog receives the id.
void RegisterCatalogueDatabaseTemplates()
{
  static const bool registered = [] {
    RegisterDialogTemplate(
        {IDD_CATALOGUE_DATABASE, "Database del catalogo",
         Column({Custom(IDC_DB_TREE, 160, 140).Expand(),
                 Row({Text(IDC_DB_NAME_LABEL, "Nome"), Edit(IDC_DB_NAME).Grow()}).Expand(),
                 Row({Button(IDC_DB_DELETE, "Elimina"), Stretch(), DefButton(IDOK, "OK"), Button(IDCANCEL, "Annulla")})
                     .Expand()})});
    RegisterDialogTemplate({IDD_INPUT_CAT_ELEMENT, "Nuovo elemento",
                            Column({Grid(2, {Text(IDC_STATIC, "&Tipo:"), Combo(IDC_NEW_ELEMENT_KIND, DLG_DROPLIST),
                                             Text(IDC_STATIC, "&Nome:"), Edit(IDC_NEW_ELEMENT_NAME).Size(100)}),
                                    Row({Stretch(), DefButton(IDOK, "OK"), Button(IDCANCEL, "Annulla")}).Expand()})});
    return true;
  }();
  (void)registered;
}

// ------------------------------------------------------------- database

CDlgCatalogueDatabase::CDlgCatalogueDatabase(int mode, const TCatElement& element, const CElementCatalogue& catalogue,
                                             const std::string& groupName, wxWindow* parent)
    : CDialog((RegisterCatalogueDatabaseTemplates(), IDD_CATALOGUE_DATABASE), parent), m_mode(mode),
      m_database(element, catalogue, groupName)
{
  auto group = std::make_unique<TGroupCatalogue>(groupName);
  if (const TGroupCatalogue* owner = catalogue.m_group) {
    group->m_groupIndex = owner->m_groupIndex;
    group->m_imageIndex = owner->m_imageIndex;
  }
  group->m_catalogues.push_back(&m_database.GetDatabaseCatalogue());
  m_groups.push_back(std::move(group));
  if (mode == kSave)
    m_name = element.m_name;
}

CDlgCatalogueDatabase::~CDlgCatalogueDatabase()
{
  // The group lists the database catalogue, which the file access owns.
  m_groups.front()->m_catalogues.clear();
}

// The order matters: the tree control must exist before it is filled, the file must be read before
// the rows are made, and the selection handler is bound after the filling so that the filling does
// not trigger it.
bool CDlgCatalogueDatabase::OnInitDialog()
{
  ReplaceDlgItem(IDC_DB_TREE, [this](wxWindow* parent, const DlgItem&) -> wxWindow* {
    m_tree = new CCatalogueTree(parent, IDC_DB_TREE);
    m_tree->SetMinSize(parent->ConvertDialogToPixels(wxSize(160, 140)));
    return m_tree;
  });
  // A failed first load leads to an attempt to create the file, and the second load runs only when
  // that succeeds.
  if (!m_database.LoadElements() && m_database.CreateDatabaseFile())
    m_database.LoadElements();
  m_tree->SetGroups(&m_groups);
  FillTree();
  m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) { OnSelectionChanged(); });
  BindCommand(IDC_DB_DELETE, [this] { OnDelete(); });
  SetDlgItemText(IDC_DB_NAME, m_name);
  if (m_mode == kLoad) {
    EnableDlgItem(IDC_DB_NAME, false);
    SetTitle("Seleziona dal database");
  } else
    SetTitle("Salva nel database");
  return true;
}

void CDlgCatalogueDatabase::SetTreeImages(const TTreeImageList* images)
{
  m_images = images ? std::make_unique<TTreeImageList>(*images) : nullptr;
}

void CDlgCatalogueDatabase::FillTree()
{
  // A refill after a deletion finds the image list already set and keeps it.
  if (m_images && !m_tree->GetImageList())
    m_tree->SetImages(*m_images);
  m_tree->DeleteAllItems();
  const TGroupCatalogue& group = *m_groups.front();
  const CElementCatalogue& catalogue = m_database.GetDatabaseCatalogue();
  const wxTreeItemId root = m_tree->AddRoot("");
  const wxTreeItemId groupItem = m_tree->AppendItem(root, wxString::FromUTF8(group.m_name), group.m_imageIndex);
  // Group 0 with -1, -1 decodes to a reference without a catalogue, which OnSelectionChanged
  // ignores.
  m_tree->SetItemRef(groupItem, 0, -1, -1);
  const wxTreeItemId catalogueItem =
      m_tree->AppendItem(groupItem, wxString::FromUTF8(catalogue.GetName()), catalogue.m_imageIndex);
  m_tree->SetItemRef(catalogueItem, 0, 0, -1);
  // The rows store positions in the catalogue, not pointers, so a change of the catalogue calls
  // for a refill; the third element gets 0, 0, 2.
  for (int e = 0; e < catalogue.GetItemCount(); ++e) {
    const wxTreeItemId item = m_tree->AppendItem(
        catalogueItem, wxString::FromUTF8(catalogue.GetElementAt(e)->GetName()), catalogue.m_imageIndex);
    m_tree->SetItemRef(item, 0, 0, e);
  }
  m_tree->ExpandAll();
}

void CDlgCatalogueDatabase::OnSelectionChanged()
{
  const TCatalogueRef ref = m_tree->GetSelectedRef();
  // A group or catalogue row leaves the element picked before in m_selected.
  if (!ref.catalogue || ref.element < 0)
    return;
  m_selected = ref.catalogue->GetElementAt(ref.element);
  if (m_selected)
    SetDlgItemText(IDC_DB_NAME, m_selected->m_name);
}

void CDlgCatalogueDatabase::OnDelete()
{
  if (!m_selected) {
    ShowMessage("Nessun elemento selezionato", MB_OK | MB_ICONWARNING);
    return;
  }
  if (ShowMessage("Vuoi eliminare l'elemento selezionato?", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  const TCatElement* doomed = m_selected;
  // Cleared before the element goes, so that neither a selection event nor the refill meets a
  // dangling pointer.
  m_selected = nullptr;
  m_database.DeleteElement(doomed);
  FillTree();
}

void CDlgCatalogueDatabase::OnOK()
{
  m_name = GetDlgItemText(IDC_DB_NAME);
  if (m_mode == kLoad) {
    // Loading closes the dialog with IDOK even without a pick; OnImport then finds
    // GetLoadedElement null and stops.
    if (m_selected)
      m_selected->m_attribute |= 1; // the user's own
    else
      ShowMessage("Nessun elemento caricato", MB_OK | MB_ICONWARNING);
    EndDialog(IDOK);
    return;
  }
  // A refused save leaves the dialog open with the typed name.
  if (m_database.SaveElement(m_name))
    EndDialog(IDOK);
}

// ---------------------------------------------------------- new element

CInputCatElement::CInputCatElement(std::vector<std::string> kinds, wxWindow* parent)
    : CDialog((RegisterCatalogueDatabaseTemplates(), IDD_INPUT_CAT_ELEMENT), parent), m_kinds(std::move(kinds))
{
}

bool CInputCatElement::OnInitDialog()
{
  wxWindow* list = GetDlgItem(IDC_NEW_ELEMENT_KIND);
  if (auto* combo = dynamic_cast<wxComboBox*>(list)) {
    for (const std::string& kind : m_kinds)
      combo->Append(wxString::FromUTF8(kind));
    // With no kinds the selection is wxNOT_FOUND (-1), which OnAddElement rejects after OK.
    combo->SetSelection(m_kinds.empty() ? wxNOT_FOUND : 0);
  } else if (auto* choice = dynamic_cast<wxChoice*>(list)) {
    for (const std::string& kind : m_kinds)
      choice->Append(wxString::FromUTF8(kind));
    choice->SetSelection(m_kinds.empty() ? wxNOT_FOUND : 0);
  }
  m_selected = 0;
  m_name.clear();
  SetDlgItemText(IDC_NEW_ELEMENT_NAME, m_name);
  return true;
}

// The index follows the order of the kinds given to the constructor, so the caller can use it on a
// list kept in parallel.
void CInputCatElement::OnOK()
{
  wxWindow* list = GetDlgItem(IDC_NEW_ELEMENT_KIND);
  if (auto* combo = dynamic_cast<wxComboBox*>(list))
    m_selected = combo->GetSelection();
  else if (auto* choice = dynamic_cast<wxChoice*>(list))
    m_selected = choice->GetSelection();
  m_name = GetDlgItemText(IDC_NEW_ELEMENT_NAME);
  EndDialog(IDOK);
}
