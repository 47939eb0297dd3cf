// The base of the pages that edit one catalogue element inside the
// catalogue dialog: a child panel built from a dialog template, loaded from
// an element by index and stored back into it.
#pragma once

#include <string>

#include <wx/panel.h>

#include "platform/ui/Dialog.h"

class CElementCatalogue;
class CUnitEdit;
struct CRuntimeClass;
class IConcreteMaterialRule;
class TCatElement;

// The window that holds the working copies of the catalogues a page edits
// (the catalogue dialog).
class ICatalogueHost {
public:
  virtual ~ICatalogueHost() = default;
  // The working copy of a program-wide catalogue, or null.
  virtual CElementCatalogue* GetWorkingCatalogue(const CElementCatalogue& source) = 0;
};

class CCataloguePage : public wxPanel, public CDlgItemAccess {
public:
  CCataloguePage(int templateId, int index);
  ~CCataloguePage() override;

  // Builds the page from its template as a child of `parent` and
  // initialises it. The base does not use the element.
  virtual bool CreatePage(TCatElement* element, int templateId, wxWindow* parent);
  virtual void OnPageShown() {}
  virtual void OnPageHidden() {}
  virtual void SetCatalogueId(int) {}
  // Fills the controls from the element at `index`.
  virtual int LoadPage(int index)
  {
    SetCurrentIndex(index);
    return 0;
  }
  // Validates the controls and writes them back; 0 when a value is refused
  // (the element keeps its values).
  virtual int StorePage() { return 0; }

  void SetCurrentIndex(int index) { m_index = index; }
  int GetCurrentIndex() const { return m_index; }

  // The working copy of `catalogue` held by the first catalogue host among
  // the page's parents; the catalogue itself when there is none.
  CElementCatalogue* GetDialogCatalogue(CElementCatalogue& catalogue) const;

protected:
  // Once, after the controls are built.
  virtual bool OnInitDialog() { return true; }

private:
  void OnCharHook(wxKeyEvent& event);

  int m_index;
};

// The concrete rule of the current model's active design code; the concrete
// pages use it for their derived values. Null (no rule) until the program
// installs a source.
using ConcreteRuleSource = const IConcreteMaterialRule* (*)();
void SetConcreteRuleSource(ConcreteRuleSource source);
const IConcreteMaterialRule* GetActiveConcreteRule();

// Steel values that differ by less than this are equal.
constexpr double kSteelValueTolerance = 1.1920928955078125e-07;
// A page's refusal of a value: one OK message box.
void ShowPageError(const char* text);

// Text of a plain number field and its reading; false for a text that is not
// one finite number.
std::string FormatPageNumber(double value);
bool ReadPageNumber(const std::string& text, double& value);

// Pages made by class: an element answers the class of its page
// (TCatElement::GetPageClass) and the dialog makes the page from it.
using CataloguePageFactory = CCataloguePage* (*)(int index);
void RegisterCataloguePageClass(const CRuntimeClass* cls, CataloguePageFactory make);
// A new page of the class for the element at `index`, its window not yet
// created; null for a class nobody registered.
CCataloguePage* CreateCataloguePage(const CRuntimeClass* cls, int index);

// A plain number field shown to ten significant digits (fck 0.83·30 shows
// "24.9") whose value is read back only when the user changed its text.
class TPageNumberField {
public:
  explicit TPageNumberField(int id) : m_id(id) {}
  void Show(CDlgItemAccess& page, double value);
  // The typed number, `current` when the text is the one last shown, NaN
  // when the text is not a number.
  double Read(const CDlgItemAccess& page, double current) const;

private:
  int m_id;
  std::string m_shown;
};

// A unit edit whose value is read back only when the user changed its
// text, so that a value shown rounded is not taken as an edit.
class TPageUnitField {
public:
  void Attach(CUnitEdit* edit) { m_edit = edit; }
  CUnitEdit* GetEdit() const { return m_edit; }
  void Show(double value);
  // The typed value, or `current` when the text is the one last shown or
  // does not parse.
  double Read(double current);

private:
  CUnitEdit* m_edit = nullptr;
  std::string m_shown;
};
