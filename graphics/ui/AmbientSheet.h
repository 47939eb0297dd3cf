// The property sheet of a scene's ambience: its colours and the selection
// style on one page, its eight lights on a second. The light page works on
// copies of the lights; the ambience changes only with OK.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/ui/PropertySheet.h"

class CColorStatic;
class CComboLinePicker;
class CMetafileStatic;
class CUnitEdit;
class TAmbient;
class TLight;

// Templates and controls of the pages.
enum : int {
  IDD_AMBIENT_PAGE = 761,
  IDD_LIGHT_PAGE = 762,
  IDC_AMBIENT_PREVIEW = 7092,
  IDC_SELECTION_STYLE = 9098,
  IDC_BACKGROUND_COLOR = 9096,
  IDC_FOREGROUND_COLOR = 9097,
  IDC_SELECTION_COLOR = 7091,
  IDC_LIGHT_INDEX = 7056,
  IDC_LIGHT_OFF = 7018,
  IDC_LIGHT_DIRECTIONAL = 7020,
  IDC_LIGHT_SPOT = 7022,
  IDC_LIGHT_AMBIENT = 7093,
  IDC_LIGHT_DIFFUSE = 7094,
  IDC_LIGHT_SPECULAR = 7095,
  IDC_ORIGIN_X = 7002,
  IDC_ORIGIN_Y = 7003,
  IDC_ORIGIN_Z = 7004,
  IDC_TARGET_X = 7008,
  IDC_TARGET_Y = 7009,
  IDC_TARGET_Z = 7010,
  IDC_ATTENUATION_CONSTANT = 7096,
  IDC_ATTENUATION_LINEAR = 7037,
  IDC_ATTENUATION_QUADRATIC = 7040,
  IDC_SPOT_CUTOFF = 7041,
  IDC_SPOT_EXPONENT = 7042,
  IDC_LIGHT_DEFAULT = 7026,
};

// Registers the two page templates (done by the sheet's constructor).
void RegisterAmbientTemplates();

class CAmbientPage : public CPropertyPage {
public:
  CAmbientPage();

  // Takes the ambience; once the page has its controls they show it.
  void LoadAmbient(TAmbient* ambient);
  bool OnInitDialog() override;
  void OnOK() override;

  CColorStatic* GetSwatch(int id) const;
  CComboLinePicker* GetStyleCombo() const { return m_style; }
  CMetafileStatic* GetPreview() const { return m_preview; }
  // A swatch reported a new colour (the parent's UM_COLORPICKED).
  void OnColorPicked(int id);

private:
  void DrawPreview(class CDC& dc, const struct CRect& client);

  TAmbient* m_ambient = nullptr;
  CMetafileStatic* m_preview = nullptr;
  CComboLinePicker* m_style = nullptr;
  CColorStatic* m_background = nullptr;
  CColorStatic* m_foreground = nullptr;
  CColorStatic* m_selection = nullptr;
};

class CLightPage : public CPropertyPage {
public:
  CLightPage();
  ~CLightPage() override;

  // Takes the ambience; once the page has its controls it copies the
  // ambience's lights and shows the current one.
  void LoadLights(TAmbient* ambient);
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  // Shows light `index` after storing the controls into the current one.
  void SelectLight(int index);
  // A type radio: the current light becomes of that type (made when the
  // slot is empty).
  void SetLightType(int type);
  // "De&fault": one directional light in slot 0, shown.
  void SetDefaults();

  int GetCurrentLight() const { return m_current; }
  TLight* GetPageLight(int index) const;

private:
  void ShowLight();
  void StoreLight();
  CUnitEdit* Edit(int id) const;
  void ClearCopies();

  TAmbient* m_ambient = nullptr;
  std::array<std::unique_ptr<TLight>, 8> m_lights;
  int m_current = 0;
};

class CAmbientSheet : public CPropertySheet {
public:
  // withLights adds the light page.
  CAmbientSheet(const std::string& title, int withLights, TAmbient* ambient, wxWindow* parent = nullptr,
                int startPage = 0);

  CAmbientPage* GetAmbientPage() const { return m_ambientPage; }
  CLightPage* GetLightPage() const { return m_lightPage; }

private:
  CAmbientPage* m_ambientPage;
  CLightPage* m_lightPage = nullptr;
};

// The colour of a light component as a swatch shows it (each component
// times 255.01, truncated).
std::uint32_t LightColourRef(const float* rgba);
// The complement of a colour (red, green and blue each XOR 0xFF).
std::uint32_t ComplementColour(std::uint32_t colour);
