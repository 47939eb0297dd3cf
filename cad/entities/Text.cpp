#include "cad/entities/Text.h"

#include <cfloat>
#include <cmath>

#include "cad/entities/CurveGeometry.h"
#include "foundation/ClassManager.h"
#include "foundation/DoubleDCInterface.h"
#include "graphics/TextFont.h"
#include "graphics/TrfMatrix.h"
#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TText, TEntity, 1)

namespace {

constexpr int kGeometryManager = 2;
// A text longer than this is no text of a drawing.
constexpr std::uint32_t kMaxTextBytes = 64 * 1024;

} // namespace

TText::TText() : m_font(std::make_unique<TTextFont>())
{
  m_font->Create("Arial", TTextFont::kindGdi, 10.0, 0.0, 0.0, 0x30000);
}

TText::TText(const std::string& text, const T3DPoint& insertion, const TTextFont& font,
             const T3DPoint& normal, int id)
    : m_insertion(insertion), m_text(text), m_normal(normal), m_font(std::make_unique<TTextFont>())
{
  m_font->Assign(font);
  SetId(id);
}

TText::~TText() = default;

void TText::Serialize(CArchive& ar)
{
  // Texts of older files stored nothing at all; a text is always written
  // in the current form, which the class table names.
  if (ar.IsLoading() && GetClassFileVersion(kGeometryManager) < kTextStoredVersion)
    return;
  if (ar.IsStoring()) {
    TEntity::Serialize(ar);
    ar << m_insertion.x << m_insertion.y << m_insertion.z << std::int32_t(m_alignment) << m_text;
    ar << m_normal.x << m_normal.y << m_normal.z;
    ar << std::string(m_font->GetLogFont().lfFaceName) << m_font->m_height << m_font->m_angle
       << std::int32_t(m_font->m_flags);
    return;
  }
  TEntity::Serialize(ar);
  T3DPoint insertion, normal;
  std::int32_t alignment = 0, flags = 0;
  std::string text, face;
  double height = 0, angle = 0;
  ar >> insertion.x >> insertion.y >> insertion.z >> alignment >> text;
  ar >> normal.x >> normal.y >> normal.z >> face >> height >> angle >> flags;
  RequireFinite({insertion.x, insertion.y, insertion.z, normal.x, normal.y, normal.z, height, angle},
                "a text with a value that is no number");
  if (text.size() > kMaxTextBytes)
    throw CArchiveException(CArchiveException::badData, "a text longer than a drawing holds");
  auto font = std::make_unique<TTextFont>();
  if (!font->Create(face, TTextFont::kindGdi, height, 0.0, angle, flags))
    throw CArchiveException(CArchiveException::badData, "a text with a font name that cannot be");
  m_insertion = insertion;
  m_alignment = alignment;
  m_text = std::move(text);
  m_normal = normal;
  m_font = std::move(font);
}

int TText::Draw(IDoubleDC* dc, int stateFlags, int unused)
{
  if (!TEntity::Draw(dc, stateFlags, unused))
    return 0;
  const int previous = dc->SetTextAlign(m_alignment);
  dc->SelectTextFont(m_font->GetLogFont().lfFaceName, m_font->m_height);
  if (!m_text.empty())
    dc->DrawText(m_insertion, m_text);
  dc->SetTextAlign(previous);
  return 1;
}

void TText::GetEndPoint(T3DPoint& point, int) const
{
  point = m_insertion;
}

void TText::GetBoundingRect(T2DRect& rect, IViewMapping*) const
{
  rect = T2DRect(0, 0, 0, 0);
}

int TText::GetInfoText(std::string&) const
{
  return 1;
}

TEntity* TText::CopyAttributesTo(TEntity* other) const
{
  TText* target = other ? dynamic_cast<TText*>(other) : new TText;
  if (!target)
    return nullptr;
  TEntity::CopyAttributesTo(target);
  target->m_insertion = m_insertion;
  target->m_alignment = m_alignment;
  target->m_text = m_text;
  target->m_normal = m_normal;
  target->m_font->Assign(*m_font);
  return target;
}

void TText::Transform(const TTrfMatrix& matrix, int full)
{
  if (full)
    m_insertion = TransformPoint(matrix.m, m_insertion);
  else
    m_insertion = m_insertion.Add(T3DPoint(matrix.m[12], matrix.m[13], matrix.m[14]));
}

double TText::FindSnapPoint(const SSnapEntity&, const T3DPoint& cursor, const T3DPoint&, IViewMapping* view,
                            int modes, T3DPoint& out, int& outKind, const std::vector<SSnapEntity>&)
{
  if (!(modes & (0x10 | 0x80)))
    return -1.0;
  double best = DBL_MAX;
  TestSnapPoint(best, out, cursor, m_insertion, 128, outKind, view);
  return best;
}
