// The legends of finite-element view settings as legend windows: the
// factory the program's windows install before they make their legends.
#pragma once

class CLegendWnd;
class IFemLegend;

// Installs the window factory (idempotent). Parents are wxWindow*.
void InstallFemLegendWindows();
// The window of a legend made by that factory; null for any other.
CLegendWnd* GetLegendWindow(const IFemLegend* legend);
