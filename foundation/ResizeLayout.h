// Anchoring of the controls of a resizable window. Each control's edges
// follow fixed fractions of the change of the owner's size: a left ratio
// of 1 moves the left edge with the right border, 0.5 keeps it centred.
// Rectangles are kept in floating point so that fractional moves add up.
#pragma once

#include <cstddef>
#include <vector>

// Flags of a resizable window.
enum : int {
  RSZ_NOSIZEGRIP = 0x01,
  RSZ_FIXEDWIDTH = 0x02, // cannot be made wider or narrower than it is
  RSZ_FIXEDHEIGHT = 0x04,
  RSZ_NOMINSIZE = 0x08, // may be made smaller than its first size
  RSZ_NOCLIPCHILDREN = 0x10,
  RSZ_NOTRANSGROUP = 0x20,
};

struct TResizeRatios {
  float left = 0, top = 0, right = 0, bottom = 0;
};

struct TResizeRect {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const TResizeRect&) const = default;
};

// Size limits of a window; -1 leaves a limit alone.
struct TMinMaxInfo {
  int maxSizeWidth = -1, maxSizeHeight = -1; // maximised size
  int minTrackWidth = -1, minTrackHeight = -1;
  int maxTrackWidth = -1, maxTrackHeight = -1;
};

class TResizeLayout {
public:
  struct Item {
    int id;
    TResizeRatios ratios;
    TResizeRect rect;
  };
  // A control to move: item index and its new position and size.
  struct Move {
    size_t item;
    int x, y, width, height;
  };

  explicit TResizeLayout(int flags = 0) : m_flags(flags) {}

  int GetFlags() const { return m_flags; }
  // The owner's size once it is built; it becomes the minimum size unless
  // RSZ_NOMINSIZE.
  void Init(int width, int height);
  bool IsInitialised() const { return m_lastWidth != 0 || m_lastHeight != 0; }

  // Anchors the control `id` at `rect`. A control anchored before keeps its
  // item (the first one of that id) and gets the ratios added. Answers the
  // item's index.
  size_t AddItem(int id, const TResizeRatios& ratios, const TResizeRect& rect);
  // Appends an item without looking for an earlier one.
  size_t AddWindowItem(int id, const TResizeRatios& ratios, const TResizeRect& rect);
  const std::vector<Item>& GetItems() const { return m_items; }

  // The owner now has this size: the controls that move, in item order.
  std::vector<Move> Layout(int width, int height);

  void SetMinTrackSize(int width, int height) { m_minTrack[0] = width, m_minTrack[1] = height; }
  void SetMaxTrackSize(int width, int height) { m_maxTrack[0] = width, m_maxTrack[1] = height; }
  // Puts the fixed sizes and the track limits into `info`.
  void GetMinMaxInfo(TMinMaxInfo& info) const;

  int GetLastWidth() const { return m_lastWidth; }
  int GetLastHeight() const { return m_lastHeight; }

private:
  int m_flags;
  std::vector<Item> m_items;
  int m_lastWidth = 0, m_lastHeight = 0;
  int m_minTrack[2] = {0, 0};
  int m_maxTrack[2] = {0, 0};
};
