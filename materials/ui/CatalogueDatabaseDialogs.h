// The dialogs the catalogue dialog opens: the catalogue database (save the
// current element into its file, or pick one from it) and the kind and
// name of a new element.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/CatElement.h"
#include "materials/CatalogueDatabase.h"
#include "platform/ui/Dialog.h"

class CCatalogueTree;
class TTreeImageList;

enum : int {
  IDD_CATALOGUE_DATABASE = 786,
  IDD_INPUT_CAT_ELEMENT = 771,
  IDC_DB_TREE = 7218,
  IDC_DB_NAME_LABEL = 7219,
  IDC_DB_NAME = 7220,
  IDC_DB_DELETE = 7221,
  IDC_NEW_ELEMENT_KIND = 7119,
  IDC_NEW_ELEMENT_NAME = 7032,
};

class CDlgCatalogueDatabase : public CDialog {
public:
  enum { kSave = 0, kLoad = 1 };

  // `element`: the element to save, or one of the class to load;
  // `catalogue` the caller's catalogue, `groupName` the name of its group.
  CDlgCatalogueDatabase(int mode, const TCatElement& element, const CElementCatalogue& catalogue,
                        const std::string& groupName, wxWindow* parent = nullptr);
  ~CDlgCatalogueDatabase() override;

  // The file access (its folders can be pointed elsewhere before the run).
  TCatalogueDatabase& GetDatabase() { return m_database; }
  // After OK in load mode: the element picked, or null.
  TCatElement* GetLoadedElement() const { return m_selected; }
  CCatalogueTree* GetTree() const { return m_tree; }
  // A copy of the caller's tree icons (null: none).
  void SetTreeImages(const TTreeImageList* images);
  void FillTree();

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  void OnSelectionChanged();
  void OnDelete();

  int m_mode;
  TCatalogueDatabase m_database;
  TGroupCatalogueList m_groups; // one group holding the database catalogue
  CCatalogueTree* m_tree = nullptr;
  TCatElement* m_selected = nullptr;
  std::string m_name;
  std::unique_ptr<TTreeImageList> m_images;
};

class CInputCatElement : public CDialog {
public:
  explicit CInputCatElement(std::vector<std::string> kinds, wxWindow* parent = nullptr);

  int m_selected = 0;
  std::string m_name;

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  std::vector<std::string> m_kinds;
};

void RegisterCatalogueDatabaseTemplates();
