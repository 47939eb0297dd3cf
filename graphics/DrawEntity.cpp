#include "graphics/DrawEntity.h"

#include "graphics/DoubleDC.h"
#include "graphics/DrawData.h"

int TDrawEntity::Draw(TDoubleDC* dc, int)
{
  dc->SetColor(1, GetColor(dc->GetDrawData()));
  dc->SetLineType(m_lineType);
  return 1;
}

std::uint32_t TDrawEntity::GetColor(const TDrawData* data) const
{
  if (data && m_colour == CLR_BYLAYER && data->GetCurrentLayer())
    return data->GetCurrentLayer()->m_colour;
  return m_colour;
}

std::uint32_t TDrawEntity::SetColor(std::uint32_t colour)
{
  const std::uint32_t previous = m_colour;
  m_colour = colour;
  return previous;
}

int TBlockPolyline::Draw(TDoubleDC* dc, int flags)
{
  TDrawEntity::Draw(dc, flags);
  // A closed curve whose last point is not its first is closed here.
  const bool open = !m_closed || m_points.empty() || m_points.front() == m_points.back();
  dc->DrawPolyline2D(m_points.data(), int(m_points.size()), open ? 0 : 1);
  return 1;
}
