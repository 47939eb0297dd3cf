#include "foundation/UnitEditText.h"

#include <algorithm>

namespace {
bool g_contextSwitch = true;

// Whether `typed` is the value's shown text, or its number as the user
// reads it without the unit's symbol after it.
bool IsShownText(const std::string& typed, const std::string& shown, const std::string& symbol)
{
  if (typed == shown)
    return true;
  const std::string suffix = " " + symbol;
  return !symbol.empty() && shown.size() > suffix.size() &&
         shown.compare(shown.size() - suffix.size(), suffix.size(), suffix) == 0 &&
         typed == shown.substr(0, shown.size() - suffix.size());
}
} // namespace

bool GetUnitEditContextSwitch()
{
  return g_contextSwitch;
}

void SetUnitEditContextSwitch(bool on)
{
  g_contextSwitch = on;
}

TUnitEditText::TUnitEditText()
{
  m_value.SetValue(0.0);
}

void TUnitEditText::SetValue(double value)
{
  const TUnitsType& internal = m_value.GetInternalUnit();
  const TUnitsType& display = m_value.GetDisplayUnit();
  double shown = value;
  if (!internal.IsEqual(display) && display.factor != 0.0)
    shown = value * internal.factor / display.factor;
  CNumString scratch;
  TNumFormat format;
  format.flags = NF_AUTOMATIC | NF_TRIM_ZEROS;
  format.decimals = 7;
  scratch.SetFormat(format);
  scratch.SetValue(shown);
  m_value.SetValue(value);
  m_undefined = false;
  m_text = scratch.Text();
  // The value just set is the one to fall back on when a typed text is
  // refused later.
  m_lastText = m_text;
}

std::string TUnitEditText::GetDisplayText() const
{
  return m_undefined ? std::string(kUndefinedValueText) : m_value.Text();
}

bool TUnitEditText::Accept(const std::string& text)
{
  // The text last taken, and the value's own text (with or without its
  // unit), stand for the value held: read again they could only come back
  // rounded to the digits they show.
  if (!m_undefined &&
      (text == m_lastText || IsShownText(text, m_value.Text(), m_value.GetDisplayUnit().symbol)))
    return true;
  if (m_check && !m_check(text))
    return false;
  double number = 0.0;
  TUnitsType unit;
  TUnitParser parser(1);
  if (!parser.ParseValueAndUnit(text, number, unit))
    return false;
  m_lastText = text;
  m_value.SetText(text);
  m_undefined = false;
  return true;
}

bool TUnitEditText::KillFocus(const std::string& typed)
{
  m_editing = false;
  m_text = typed;
  if (typed == kUndefinedValueText) {
    m_lastText = typed;
    m_undefined = true;
    return true;
  }
  if (Accept(typed))
    return true;
  m_text = m_lastText;
  return false;
}

void TUnitEditText::ShowLastText()
{
  m_text = m_undefined ? std::string(kUndefinedValueText) : m_lastText;
}

bool TUnitEditText::ApplyText(const std::string& typed)
{
  const bool taken = Accept(typed);
  ShowLastText();
  return taken;
}

void TUnitEditText::ApplyPending()
{
  if (!m_pending)
    return;
  ApplyText(m_text);
  m_pending = false;
}

TUnitEditText::EKeyAction TUnitEditText::KeyDown(int functionKey)
{
  if (functionKey == 2 && (m_options & optUnitSettings) && g_contextSwitch)
    return keyUnitSettings;
  if (functionKey == 3 && (m_options & optFormat) && g_contextSwitch)
    return keyFormat;
  if (functionKey == 4 && (m_options & optRotation))
    return keyRotation;
  m_pending = true;
  return keyNone;
}

bool TUnitEditText::RotateUnit()
{
  const auto append = [this](const std::string& symbol) {
    if (std::find(m_rotation.begin(), m_rotation.end(), symbol) == m_rotation.end())
      m_rotation.push_back(symbol);
  };
  if (m_rotation.empty()) {
    ApplyPending();
    TUnitParser parser(0);
    int group = -1, position = -1;
    TUnitsType unit;
    if (!parser.FindUnitGroup(m_value.GetInternalUnit().symbol, group, position, unit) || group < 0)
      return false;
    for (const std::string& symbol : GetDimensionGroups()[size_t(group)]->symbols)
      append(symbol);
  }
  append(m_value.GetInternalUnit().symbol);
  append(m_value.GetDisplayUnit().symbol);
  m_rotationIndex = (m_rotationIndex + 1) % int(m_rotation.size());
  TUnitsType unit;
  TUnitParser parser(0);
  if (!parser.Parse(m_rotation[size_t(m_rotationIndex)], unit, true))
    return false;
  std::string converted;
  m_value.ConvertTo(converted, unit, 1);
  m_text = m_undefined ? std::string(kUndefinedValueText) : converted;
  return true;
}

bool TUnitEditText::EditFormat(const std::function<bool(CNumString&)>& dialog)
{
  ApplyPending();
  CNumString copy;
  copy.Assign(m_value);
  if (!dialog || !dialog(copy))
    return false;
  m_value.Assign(copy);
  ShowLastText();
  return true;
}

bool TUnitEditText::CanFormat() const
{
  return !m_value.GetInternalUnit().IsEmpty() && (m_options & optFormat);
}

bool TUnitEditText::CanRotate() const
{
  return !m_value.GetInternalUnit().IsEmpty() && (m_options & optRotation);
}
