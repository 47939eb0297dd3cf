// The legends of finite-element view settings as legend windows: the
// factory the program's windows install before they make their legends.
#pragma once

class CFemViewSetting;
class CLegendWnd;
class IFemLegend;
class wxWindow;

// Installs the window factory (idempotent). Parents are wxWindow*.
void InstallFemLegendWindows();
// The window of a legend made by that factory; null for any other.
CLegendWnd* GetLegendWindow(const IFemLegend* legend);
// Makes the setting's three legends as hidden children of `parent`, for a
// window that draws the scale itself.
void CreateHiddenLegendWindows(CFemViewSetting& setting, wxWindow* parent);
