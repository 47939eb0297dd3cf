#include "detailing/ConcreteProjectPart.h"

#include "detailing/ConcreteViewSetting.h"
#include "foundation/Units.h"
#include "graphics/DoubleDC.h"
#include "graphics/TextFont.h"

IMPLEMENT_DYNAMIC(TConcreteProjectPart, TPart)

namespace {

// Paper height of the title in internal lengths.
double TitleHeight(const CConcreteViewSetting& s)
{
  return GetBaseUnitInverse(0) / 1000 * s.BuilderData.DrawingScale * s.BuilderData.TitleHeight;
}

} // namespace

TConcreteProjectPart::TConcreteProjectPart(const std::string& name, TProjectionBuilder* builder, int id)
    : TPart(name, id, -1, 1), Builder(builder)
{
  SetFlags(GetFlags() | kProjectPartFlag);
}

void TConcreteProjectPart::SetTitle(const std::string& text, const T2DPoint& at)
{
  Title = text;
  TitlePosition = at;
}

T2DPoint TConcreteProjectPart::GetTitleTop(const CConcreteViewSetting& settings) const
{
  return {TitlePosition.x, TitlePosition.y + 2 * TitleHeight(settings)};
}

void TConcreteProjectPart::DrawMarker(TDoubleDC* dc, int depth, const CConcreteViewSetting& settings)
{
  if (!dc)
    return;
  TPart::Draw(dc, depth, nullptr);
  DrawTitle(dc, settings);
}

void TConcreteProjectPart::DrawTitle(TDoubleDC* dc, const CConcreteViewSetting& settings) const
{
  if (!dc || Title.empty())
    return;
  const int previousAlign = dc->SetTextAlign(8);
  dc->SetCurrentLayerByName(settings.Style.TitleLayer, 0, 0);
  dc->SetColor(1, settings.Style.TitleColour);
  TTextFont font;
  font.Create(settings.BuilderData.FontName, TTextFont::kindVector, TitleHeight(settings), 0, 0, 0x30000);
  TTextFont* previousFont = dc->GetSelectedFont();
  dc->SelectFont(&font);
  dc->DrawText(T3DPoint(TitlePosition.x, TitlePosition.y, 0), Title);
  dc->SelectFont(previousFont);
  dc->SetTextAlign(previousAlign);
  dc->SetColor(1, 0xFF000000);
}
