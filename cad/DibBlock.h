// The memory block of the CAD view's print settings: a device-independent
// picture of the view kept for a print job, released at the end of each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TDibBlock {
public:
  TDibBlock() = default;
  ~TDibBlock() { Release(); }
  TDibBlock(const TDibBlock&) = delete;
  TDibBlock& operator=(const TDibBlock&) = delete;

  // Takes a picture of `width` × `height` pixels, 32 bits each: false when
  // the size is not positive or too large to hold.
  bool Allocate(int width, int height);
  // Frees the memory; the palette stays.
  void Release();

  bool IsEmpty() const { return !m_memory; }
  std::uint32_t* GetBits() const { return m_memory.get(); }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  std::vector<std::uint32_t>& GetPalette() { return m_palette; }

private:
  std::unique_ptr<std::uint32_t[]> m_memory;
  int m_width = 0;
  int m_height = 0;
  std::vector<std::uint32_t> m_palette;
};

// What the view keeps for printing.
struct TPrintSettings {
  int flags = 15;
  std::string text;
  TDibBlock dib;
};
