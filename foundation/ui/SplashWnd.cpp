#include "foundation/ui/SplashWnd.h"

#include <wx/dcclient.h>
#include <wx/sizer.h>

#include "platform/ui/Bitmaps.h"
#include "platform/ui/WinApp.h"

namespace {
CSplashWnd* g_splash = nullptr;
bool g_enabled = false;
std::string g_text;
int g_textX = 0;
int g_textY = 0;
COLORREF g_textColour = 0x808080;
} // namespace

void CSplashWnd::EnableSplashScreen(bool enable)
{
  g_enabled = enable;
}

bool CSplashWnd::IsSplashScreenEnabled()
{
  return g_enabled;
}

void CSplashWnd::SetSplashText(const std::string& text, int x, int y)
{
  g_text = text;
  g_textX = x;
  g_textY = y;
}

void CSplashWnd::SetSplashTextColour(COLORREF colour)
{
  g_textColour = colour;
}

const std::string& CSplashWnd::GetSplashText()
{
  return g_text;
}

CSplashWnd* CSplashWnd::GetSplashWindow()
{
  return g_splash;
}

CSplashWnd::~CSplashWnd()
{
  if (g_splash == this)
    g_splash = nullptr;
}

bool CSplashWnd::Create(wxWindow* parent)
{
  if (!Platform::LoadBitmapResource(IDB_SPLASH, m_bitmap))
    return false;
  long style = wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP;
  if (parent)
    style |= wxFRAME_FLOAT_ON_PARENT;
  if (!wxFrame::Create(parent, wxID_ANY, wxString(), wxDefaultPosition, m_bitmap.GetSize(), style))
    return false;
  // The picture is a child of the picture's size, which the frame fits.
  auto* picture = new wxWindow(this, wxID_ANY, wxPoint(0, 0), m_bitmap.GetSize());
  picture->SetMinSize(m_bitmap.GetSize());
  picture->SetCursor(wxCursor(wxCURSOR_ARROW));
  picture->SetBackgroundStyle(wxBG_STYLE_PAINT);
  picture->Bind(wxEVT_PAINT, [this, picture](wxPaintEvent&) { OnPaint(picture); });
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(picture, 1, wxEXPAND);
  SetSizerAndFit(sizer);
  CentreOnScreen();
  m_timers.SetTimer(1, kShowTimeMs);
  Show();
  return true;
}

void CSplashWnd::OnPaint(wxWindow* picture)
{
  wxPaintDC dc(picture);
  dc.DrawBitmap(m_bitmap, 0, 0);
  if (g_text.empty())
    return;
  dc.SetFont(wxFont(wxFontInfo(8).FaceName("Arial")));
  dc.SetTextForeground(wxColour(GetRValue(g_textColour), GetGValue(g_textColour), GetBValue(g_textColour)));
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.DrawText(wxString::FromUTF8(g_text), g_textX, g_textY);
}

void CSplashWnd::OnTimer()
{
  m_timers.KillTimer(1);
  Hide();
  Destroy();
  if (wxWindow* main = AfxGetMainWnd()) {
    main->Refresh();
    main->Update();
  }
}

void ShowSplashWindow(wxWindow* parent)
{
  if (!g_enabled || g_splash)
    return;
  auto* splash = new CSplashWnd;
  g_splash = splash;
  if (splash->Create(parent)) {
    splash->Update();
    return;
  }
  // Never shown: a window that was not made is deleted at once, one that
  // was is left to the toolkit.
  if (splash->GetHandle())
    splash->Destroy();
  else
    delete splash;
  g_splash = nullptr;
}
