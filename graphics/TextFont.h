// The font that drawing contexts draw text with. Of its four kinds this
// build has the device font (kind 1), drawn through the device context, or
// after an OpenGL frame through the deferred text of the context.
#pragma once

#include <memory>
#include <string>

#include "foundation/GeometryTypes.h"
#include "platform/core/DrawDevice.h"

class TDoubleDC;

class TTextFont {
public:
  enum : int { kindNone = 0, kindGdi = 1, kindVector = 2, kindOutline = 3, kindBitmap = 4 };

  TTextFont();
  ~TTextFont();
  TTextFont(const TTextFont&) = delete;
  TTextFont& operator=(const TTextFont&) = delete;

  void Reset();
  int Release();
  void CopyFrom(const TTextFont& other);
  TTextFont* Assign(const TTextFont& other);

  // 1 on success; 0 for a face name over 31 characters or a kind this
  // build cannot make (the font then keeps its kind).
  int Create(const std::string& face, int kind, double height, double pixelSize, double angle, int flags,
             CDC* dc = nullptr);
  void SetupLogFont();
  std::unique_ptr<CFont> CreateGdiFont() const;
  // Width and height in drawing units.
  T2DPoint GetTextExtent(TDoubleDC* dc, const std::string& text) const;
  void DrawText(TDoubleDC* dc, const std::string& text, const T3DPoint& at, int align) const;

  int GetKind() const { return m_kind; }
  const LOGFONT& GetLogFont() const { return m_logFont; }

  int m_kind = kindNone;
  LOGFONT m_logFont;
  double m_height = 0.0;
  double m_angle = 0.0;
  double m_pixelSize = 1.0;
  int m_flags = 0x30000;
  double m_obliqueAngle = 0.0;
  double m_widthFactor = 1.0;
};
