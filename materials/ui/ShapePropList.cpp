/*
 * A property grid shows one stirrup shape: its kind, its rotation and a row for each parameter the
 * shape names. SetShape rebuilds all rows from the shape, and a user's edit runs the other way
 * through OnPropertyChanged, which writes to the shape, marks the owner's property as changed and
 * asks the page to redraw. A new kind means a new shape object, which the page puts in the old
 * one's place. Rows are recognised by an integer tag, and parameter rows further by their name,
 * which must equal the parameter's. Without an owner, edits are not passed on.
 */
#include "materials/ui/ShapePropList.h"

#include <cmath>
#include <memory>
#include <vector>

#include <wx/propgrid/props.h>

#include "foundation/Units.h"
#include "graphics/DrawHelpers.h"
#include "materials/Concrete.h"
#include "materials/SteelHangerProperty.h"
#include "materials/StirrupShapes.h"
#include "materials/ui/ReinforcementLayoutPages.h"

namespace {

constexpr int kShapeKinds = 11;
// Kinds that GetParameterValue reports besides the unit quantities, which are indices from 0: an
// option, whose value is the position in its list, and a count, shown without decimals.
constexpr int kOptionVariable = -3;
constexpr int kCountVariable = -2;
const char* const kRotations[4] = {"0°", "90°", "180°", "270°"};

wxString Utf8(const std::string& text)
{
  return wxString::FromUTF8(text);
}

// The tag is stored in the client-data pointer itself, so nothing is allocated or freed. A null
// item gives -1.
int ItemData(const wxPGProperty* item)
{
  return item ? int(reinterpret_cast<std::intptr_t>(item->GetClientData())) : -1;
}

void SetItemData(wxPGProperty* item, int data)
{
  item->SetClientData(reinterpret_cast<void*>(std::intptr_t(data)));
}

wxPGProperty* MakeOptionItem(const wxString& name, const std::vector<std::string>& options, int index,
                             const wxString& description, int data)
{
  wxPGChoices choices;
  for (const std::string& option : options)
    choices.Add(Utf8(option));
  // wxPG_LABEL makes the row's name equal to its label. An index outside the list, such as -1 for
  // an unknown kind, selects the first option.
  auto* item = new wxEnumProperty(name, wxPG_LABEL, choices, index >= 0 && index < int(options.size()) ? index : 0);
  item->SetHelpString(description);
  SetItemData(item, data);
  return item;
}

} // namespace

// ------------------------------------------------------------- unit item

CUnitProp::CUnitProp(const wxString& name, const wxString& description, int itemData) : wxPGProperty(name, wxPG_LABEL)
{
  // Starting with a double gives StringToValue a value of the type it compares with.
  SetValue(WXVARIANT(0.0));
  SetHelpString(description);
  SetItemData(this, itemData);
}

// Works on a copy of m_text, which supplies units and format, so displaying a value leaves the
// item's own number unchanged. A null value is shown as 0.
wxString CUnitProp::ValueToString(wxVariant& value, int) const
{
  CNumString text(m_text);
  text.SetValue(value.IsNull() ? 0.0 : value.GetDouble());
  std::string shown;
  if (text.GetDisplayUnit().IsEmpty())
    text.Format(shown);
  else
    text.ConvertTo(shown, text.GetDisplayUnit(), 1);
  return Utf8(shown);
}

// False tells the grid that nothing changed, both for text that gives no finite number and for a
// number equal to the present one, so no change event follows. The NaN put in first keeps an old
// number from passing for the result of the new text.
bool CUnitProp::StringToValue(wxVariant& variant, const wxString& text, int) const
{
  CNumString parsed(m_text);
  parsed.SetValue(std::nan(""));
  parsed.SetText(text.utf8_string());
  const double value = parsed.GetValue();
  if (!std::isfinite(value))
    return false;
  if (!variant.IsNull() && variant.GetType() == "double" && variant.GetDouble() == value)
    return false;
  variant = WXVARIANT(value);
  return true;
}

// ------------------------------------------------------------- list

CShapePropList::CShapePropList(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size)
    : wxPropertyGrid(parent, id, pos, size, wxPG_DEFAULT_STYLE)
{
  // The grid sends this event for edits by the user, not for values set from code, so refreshing
  // rows inside the handler does not call it again.
  Bind(wxEVT_PG_CHANGED, [this](wxPropertyGridEvent& event) { OnPropertyChanged(event.GetProperty()); });
}

void CShapePropList::SetShape(TShapeHanger* shape)
{
  m_shape = shape;
  BuildList();
}

// Returns the first row with the tag. Most parameter rows share SHAPE_ITEM_VARIABLE, so only the
// tags given to a single row identify one.
wxPGProperty* CShapePropList::FindItem(int itemData) const
{
  for (wxPropertyGridConstIterator it = GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
    if (ItemData(*it) == itemData)
      return const_cast<wxPGProperty*>(*it);
  return nullptr;
}

// Finds the position by comparing labels; -1 when the row has no choices or none matches.
int CShapePropList::GetOptionIndex(wxPGProperty* item) const
{
  if (!item || !item->GetChoices().IsOk())
    return -1;
  const wxString value = item->GetValueAsString();
  const wxPGChoices& choices = item->GetChoices();
  for (unsigned i = 0; i < choices.GetCount(); ++i)
    if (choices.GetLabel(i) == value)
      return int(i);
  return -1;
}

void CShapePropList::BuildList()
{
  Clear();
  SetBoolChoices("Vero", "Falso");
  if (!m_shape)
    return;
  auto* form = new wxPropertyCategory("Forma");
  SetItemData(form, SHAPE_GROUP_FORM);
  Append(form);
  std::vector<std::string> kinds;
  int kindIndex = -1;
  for (int k = 0; k < kShapeKinds; ++k) {
    const std::string name = GetHangerShapeName(k);
    if (name.empty())
      continue;
    // The position in the filtered list, not k: if kind 3 had no name, kind 4 would stand at
    // position 3. That is why a change looks the kind up by its label.
    if (name == m_shape->GetShapeName())
      kindIndex = int(kinds.size());
    kinds.push_back(name);
  }
  AppendIn(form, MakeOptionItem("Tipo staffe", kinds, kindIndex, "Tipologia di staffe adottata", SHAPE_ITEM_KIND));
  // The mask keeps the index within the four labels: a stored 5 gives 1, shown as 90°.
  AppendIn(form, MakeOptionItem("Rotazione", {kRotations, kRotations + 4}, m_shape->m_rotation & 3,
                                "Rotazione della staffa", SHAPE_ITEM_ROTATION));
  Expand(form);
  BuildVariables();
}

// Replaces only the group of variables, so it can run during a change of the kind row, which stays
// alive in the other group.
void CShapePropList::BuildVariables()
{
  if (wxPGProperty* old = FindItem(SHAPE_GROUP_VARIABLES))
    DeleteProperty(old);
  if (!m_shape)
    return;
  auto* group = new wxPropertyCategory("Variabili");
  SetItemData(group, SHAPE_GROUP_VARIABLES);
  Append(group);
  std::vector<std::string> names;
  m_shape->GetParameterNames(names);
  int decimals = GetUnitDecimals();
  // Values below 2 become 1, so 0 still shows one decimal; 2 and above stay.
  if (decimals < 2)
    decimals = 1;
  const TAppUnitTables& units = GetAppUnitTables();
  for (const std::string& name : names) {
    double value = 0;
    int kind = 0;
    m_shape->GetParameterValue(name, value, kind);
    if (kind == kOptionVariable) {
      std::vector<std::string> options;
      m_shape->GetOptionList(name, options);
      AppendIn(group, MakeOptionItem(Utf8(name), options, int(value), "Opzione", SHAPE_ITEM_VARIABLE));
      continue;
    }
    // N1 and N2 get tags of their own so that FindItem can reach them after a rotation.
    const int data = name == "N1" ? SHAPE_ITEM_N1 : name == "N2" ? SHAPE_ITEM_N2 : SHAPE_ITEM_VARIABLE;
    auto* item = new CUnitProp(Utf8(name), "Variabile", data);
    CNumString& text = item->GetNumString();
    if (kind >= 0 && kind < kUnitQuantities)
      text.SetUnits(units.base[kind], units.display[kind]);
    TNumFormat format = text.GetFormat();
    format.decimals = std::uint8_t(kind == kCountVariable ? 0 : decimals);
    text.SetFormat(format);
    item->SetNumber(value);
    AppendIn(group, item);
  }
  Expand(group);
}

// Handles kind, rotation and parameter rows in turn, then has the page redraw. UpdateView leaves
// this list alone, so the item being handled survives.
void CShapePropList::OnPropertyChanged(wxPGProperty* item)
{
  if (!m_owner || !m_shape || !item)
    return;
  TSteelHangerProperty* property = m_owner->GetElement();
  const int data = ItemData(item);
  if (data == SHAPE_ITEM_KIND) {
    const int kind = FindHangerShapeKind(item->GetValueAsString().utf8_string().c_str());
    const CRuntimeClass* cls = kind >= 0 ? GetHangerShapeClass(kind) : nullptr;
    std::unique_ptr<CObject> made(cls ? cls->CreateObject() : nullptr);
    // The cast comes before release: an object of another class stays with made and is deleted,
    // while a stirrup shape passes to replacement.
    if (auto* shape = dynamic_cast<TShapeHanger*>(made.get())) {
      made.release();
      std::unique_ptr<TShapeHanger> replacement(shape);
      replacement->BuildFormulas(true);
      m_owner->ReplaceCurrentShape(std::move(replacement));
      // The old shape has been replaced, so the pointer is fetched again before the rows are built
      // from it.
      m_shape = m_owner->GetCurrentShape();
      BuildVariables();
    }
  } else if (data == SHAPE_ITEM_ROTATION) {
    const int rotation = GetOptionIndex(item);
    if (rotation < 0)
      return;
    // A turned stirrup is an edit the users of the property must hear of.
    if (rotation != m_shape->m_rotation && property)
      property->m_attribute |= kCatElementChanged;
    m_shape->SetRotation(rotation);
    // For this kind the two counts are read back from the shape after turning, so their rows show
    // what it now holds; other rows are not refreshed.
    if (m_shape->GetKind() == 9)
      for (int d : {SHAPE_ITEM_N1, SHAPE_ITEM_N2})
        if (auto* count = dynamic_cast<CUnitProp*>(FindItem(d))) {
          double value = 0;
          int kind = 0;
          m_shape->GetParameterValue(d == SHAPE_ITEM_N1 ? "N1" : "N2", value, kind);
          count->SetNumber(value);
          RefreshProperty(count);
        }
    if (property) {
      int h = 0, v = 0;
      property->CountLegs(h, v, true);
    }
  } else {
    const std::string name = item->GetName().utf8_string();
    double old = 0;
    int kind = 0;
    // Supplies the kind, which decides how the row is read, and the old value, which must be taken
    // before the write so that only a real difference marks the property as changed.
    m_shape->GetParameterValue(name, old, kind);
    const double value = kind == kOptionVariable ? double(GetOptionIndex(item))
                                                 : (dynamic_cast<CUnitProp*>(item)
                                                        ? static_cast<CUnitProp*>(item)->GetNumber()
                                                        : item->GetValue().GetDouble());
    m_shape->SetParameterValue(name, value, 0);
    if (value != old && property) {
      property->m_attribute |= kCatElementChanged;
      if (name == "N1" || name == "N2") {
        int h = 0, v = 0;
        property->CountLegs(h, v, true);
      }
    }
  }
  m_owner->UpdateView();
}
