// A single line of text placed in the drawing: insertion point, text, the
// normal of its plane, an alignment and the font with height and angle.
#pragma once

#include <memory>
#include <string>

#include "cad/ObjectSnap.h"
#include "foundation/Entity.h"

class TTextFont;

// The first geometry-manager file version whose texts store themselves;
// texts of older files stored nothing and read nothing.
constexpr int kTextStoredVersion = 0x080216;

class TText : public TEntity, public ICadSnapEntity {
  DECLARE_SERIAL(TText)
public:
  TText();
  // Copies the font; alignment 8 (bottom left).
  TText(const std::string& text, const T3DPoint& insertion, const TTextFont& font, const T3DPoint& normal,
        int id);
  ~TText() override;
  TText(const TText&) = delete;
  TText& operator=(const TText&) = delete;

  void Serialize(CArchive& ar) override;
  int Draw(IDoubleDC* dc, int stateFlags, int unused = 0) override;
  void GetEndPoint(T3DPoint& point, int which) const override;
  int GetDefiningPointCount() const override { return 1; }
  void GetBoundingRect(T2DRect& rect, IViewMapping* view) const override;
  int GetInfoText(std::string& text) const override;
  TEntity* CopyAttributesTo(TEntity* other) const override;
  void Transform(const TTrfMatrix& matrix, int full) override;
  using TEntity::FindSnapPoint;
  // The insertion point, for the nearest and insertion kinds.
  double FindSnapPoint(const SSnapEntity& candidate, const T3DPoint& cursor, const T3DPoint& reference,
                       IViewMapping* view, int modes, T3DPoint& out, int& outKind,
                       const std::vector<SSnapEntity>& others) override;

  const std::string& GetText() const { return m_text; }
  const T3DPoint& GetInsertion() const { return m_insertion; }
  const T3DPoint& GetNormalVector() const { return m_normal; }
  int GetAlignment() const { return m_alignment; }
  const TTextFont& GetFont() const { return *m_font; }

private:
  T3DPoint m_insertion;
  int m_alignment = 8;
  std::string m_text;
  T3DPoint m_normal;
  std::unique_ptr<TTextFont> m_font;
};
