// Grids in tests measure text with known sizes: 6 pixels a character, and
// lines 1.3 times the font's pixel height (13 for the grid's 8-point Arial
// at 96 dpi).
#pragma once

#include <cstdlib>
#include <memory>

#include "platform/core/RecordingDC.h"
#include "reports/Grid.h"

namespace GridTest {

class FakeScreenDC : public CRecordingDC {
public:
  FakeScreenDC() : CRecordingDC(1280, 1024) {}
  CSize GetTextExtent(const std::string& text) const override
  {
    const CFont* font = GetCurrentFont();
    int height = font && font->m_logFont.lfHeight ? std::abs(font->m_logFont.lfHeight) : 10;
    int characters = 0;
    for (char c : text)
      characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return {6 * characters, height * 13 / 10};
  }
};

class FakeMetrics : public TGridTextMetrics {
public:
  FakeMetrics() : m_previous(SetGridTextMetrics(this)) {}
  ~FakeMetrics() override { SetGridTextMetrics(m_previous); }
  std::unique_ptr<CDC> CreateScreenDC() override { return std::make_unique<FakeScreenDC>(); }

private:
  TGridTextMetrics* m_previous;
};

} // namespace GridTest
