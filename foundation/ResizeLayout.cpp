/*
 * Turns a change of a window's size into new rectangles for its anchored controls. Init records
 * the starting size, items are stored with ratios and a rectangle, and Layout applies the
 * difference from the last size, which then becomes the base of the next call. GetMinMaxInfo
 * answers from the same stored size and limits.
 */
#include "foundation/ResizeLayout.h"

void TResizeLayout::Init(int width, int height)
{
  m_lastWidth = width;
  m_lastHeight = height;
  if (!(m_flags & RSZ_NOMINSIZE))
    SetMinTrackSize(width, height);
}

size_t TResizeLayout::AddItem(int id, const TResizeRatios& ratios, const TResizeRect& rect)
{
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (m_items[i].id == id) {
      TResizeRatios& r = m_items[i].ratios;
      r.left += ratios.left;
      r.top += ratios.top;
      r.right += ratios.right;
      r.bottom += ratios.bottom;
      return i;
    }
  }
  return AddWindowItem(id, ratios, rect);
}

size_t TResizeLayout::AddWindowItem(int id, const TResizeRatios& ratios, const TResizeRect& rect)
{
  m_items.push_back({id, ratios, rect});
  return m_items.size() - 1;
}

std::vector<TResizeLayout::Move> TResizeLayout::Layout(int width, int height)
{
  std::vector<Move> moves;
  if (m_items.empty())
    return moves;
  const float dx = static_cast<float>(width - m_lastWidth);
  const float dy = static_cast<float>(height - m_lastHeight);
  for (size_t i = 0; i < m_items.size(); ++i) {
    Item& item = m_items[i];
    // The unrounded edge is kept and only the reported move is cut to int: at ratio 0.5, two
    // growths by 1 take left from 10 to 10.5 to 11, reported as 10, then 11.
    const TResizeRect r{item.rect.left + item.ratios.left * dx, item.rect.top + item.ratios.top * dy,
                        item.rect.right + item.ratios.right * dx, item.rect.bottom + item.ratios.bottom * dy};
    if (r == item.rect)
      continue;
    item.rect = r;
    moves.push_back({i, static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right - r.left),
                     static_cast<int>(r.bottom - r.top)});
  }
  m_lastWidth = width;
  m_lastHeight = height;
  return moves;
}

void TResizeLayout::GetMinMaxInfo(TMinMaxInfo& info) const
{
  if (IsInitialised()) {
    if (m_flags & RSZ_FIXEDWIDTH)
      info.maxSizeWidth = info.maxTrackWidth = m_lastWidth;
    if (m_flags & RSZ_FIXEDHEIGHT)
      info.maxSizeHeight = info.maxTrackHeight = m_lastHeight;
  }
  // A stored 0 means no limit, so info keeps its value. Limits set here come last and override the
  // fixed sizes.
  if (m_minTrack[0])
    info.minTrackWidth = m_minTrack[0];
  if (m_minTrack[1])
    info.minTrackHeight = m_minTrack[1];
  if (m_maxTrack[0])
    info.maxTrackWidth = m_maxTrack[0];
  if (m_maxTrack[1])
    info.maxTrackHeight = m_maxTrack[1];
}
