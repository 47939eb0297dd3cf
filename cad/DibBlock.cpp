#include "cad/DibBlock.h"

#include <new>

bool TDibBlock::Allocate(int width, int height)
{
  Release();
  // At most 2^28 pixels (1 GiB): a print picture never needs more.
  if (width <= 0 || height <= 0 || std::int64_t(width) * height > (std::int64_t(1) << 28))
    return false;
  m_memory.reset(new (std::nothrow) std::uint32_t[std::size_t(width) * std::size_t(height)]());
  if (!m_memory)
    return false;
  m_width = width;
  m_height = height;
  return true;
}

void TDibBlock::Release()
{
  m_memory.reset();
  m_width = 0;
  m_height = 0;
}
