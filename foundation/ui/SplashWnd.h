// The splash window: the product's picture (bitmap 754) shown centred
// over the main window at start for two and a half seconds, with the
// splash text (the version) written on it.
#pragma once

#include <string>

#include <wx/bitmap.h>
#include <wx/frame.h>

#include "platform/core/DrawDevice.h"
#include "platform/ui/Timers.h"

enum : int { IDB_SPLASH = 754 };

class CSplashWnd : public wxFrame {
public:
  ~CSplashWnd() override;

  // Lets ShowSplashWindow show the window (off at start).
  static void EnableSplashScreen(bool enable);
  static bool IsSplashScreenEnabled();
  // The text written on the picture, where, and in which colour (grey
  // 0x808080 at start).
  static void SetSplashText(const std::string& text, int x, int y);
  static void SetSplashTextColour(COLORREF colour);
  static const std::string& GetSplashText();
  // The window while it is shown, else null.
  static CSplashWnd* GetSplashWindow();

  // Milliseconds the window stays.
  static constexpr unsigned kShowTimeMs = 2500;

private:
  friend void ShowSplashWindow(wxWindow* parent);
  CSplashWnd() = default;
  bool Create(wxWindow* parent);
  void OnPaint(wxWindow* picture);
  void OnTimer();

  wxBitmap m_bitmap;
  Platform::CWindowTimers m_timers{[this](unsigned) { OnTimer(); }};
};

// Shows the splash window when it is enabled and none is shown; nothing
// when bitmap 754 is missing.
void ShowSplashWindow(wxWindow* parent);
