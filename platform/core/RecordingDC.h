// A device context that writes every call made on it as one line of text,
// for tests: "MoveTo(1,2)", "Polyline(0,0 10,0 10,10)", "SelectPen(1,0,0x0000FF)".
#pragma once

#include "platform/core/DrawDevice.h"

class CRecordingDC : public CDC {
public:
  // A device of the given size in pixels; the clip box is all of it.
  CRecordingDC(int width, int height);

  void SetClipBox(const CRect& box) { m_clipBox = box; }
  void SetMetafile(bool metafile) { m_metafile = metafile; }
  void SetWindow(CMessageTarget* window) { m_window = window; }

  // Characters are 8 pixels wide and 16 high.
  CSize GetTextExtent(const std::string& text) const override;
  bool IsMetafile() const override { return m_metafile; }
  CMessageTarget* GetWindow() const override { return m_window; }

  // The calls from `from` on, and how many there are.
  std::vector<std::string> Calls(size_t from = 0) const;
  size_t Count() const { return calls.size(); }
  void Clear() { calls.clear(); }

  std::vector<std::string> calls;

protected:
  void OnMoveTo(int x, int y) override;
  void OnLine(CPoint from, CPoint to) override;
  void OnPolyline(const CPoint* points, int count) override;
  void OnPolygon(const CPoint* points, int count) override;
  void OnPolyPolygon(const CPoint* points, const int* counts, int polygons) override;
  void OnRectangle(const CRect& r) override;
  void OnEllipse(const CRect& r) override;
  void OnTextOut(int x, int y, const std::string& text) override;
  void OnSelectPen(const CPen& pen) override;
  void OnSelectBrush(const CBrush& brush) override;
  void OnSelectFont(const CFont& font) override;
  void OnStateChange(const char* what, std::int64_t value) override;

private:
  bool m_metafile = false;
  CMessageTarget* m_window = nullptr;
};

// "0x0000FF": how the recording writes colours.
std::string FormatColour(COLORREF colour);
