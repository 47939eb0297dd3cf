// What the report back end needs of the windows that draw its pictures and
// of the dialog that maps picture keys to them. The window layer implements
// both; the back end only ever asks for an RTF picture, never the clipboard.
#pragma once

#include <string>

#include "platform/core/DrawDevice.h"

class IReportPictureWindow {
public:
  virtual ~IReportPictureWindow() = default;
  // Handed to the dictionary around the copy (0 in the slab windows).
  virtual int GetPictureState() = 0;
  // True and the rectangle (pixels) the report picture is taken at; false
  // to take the window as it is.
  virtual bool GetPictureRect(CRect& rect) = 0;
  // The foreground colour of the window's scene.
  virtual COLORREF GetForegroundColor() = 0;
  virtual void SetForegroundColor(COLORREF colour) = 0;
  // Appends the drawing, at the size of `rect` or (null) the window's own,
  // as an RTF PNG picture; false when it cannot be drawn.
  virtual bool WriteRtfPicture(std::string& rtf, const CRect* rect) = 0;
};

class ICalcMachinePictureSource {
public:
  virtual ~ICalcMachinePictureSource() = default;
  // The graph window that draws a picture key, or null.
  virtual IReportPictureWindow* GetPictureWindow(const std::string& key) = 0;
  // A window whose painting goes in as it is, or null.
  virtual IReportPictureWindow* GetPictureObject(const std::string&) { return nullptr; }
};

// The report picture's size: widths above 640 or below 400 pixels are
// scaled to those, the height with them (integer arithmetic).
CRect ClampReportPictureRect(const CRect& rect);
