// Two small controls of the dialogs: a colour swatch that opens the colour
// dialog when clicked, and a picture drawn by its owner's callback or
// taken from a picture resource.
#pragma once

#include <functional>

#include <wx/window.h>

#include "platform/core/DrawDevice.h"

// No colour: the swatch shows a grey hatch.
constexpr COLORREF kNoColour = 0xFFFFFFFF;

class CColorStatic : public wxWindow {
public:
  CColorStatic(wxWindow* parent, int id);

  // Stores the colour and shows it.
  void SetColor(COLORREF colour);
  COLORREF GetColor() const { return m_colour; }

  // The click: the colour dialog on the current colour; a colour chosen
  // is kept and the parent is told (UM_COLORPICKED with the swatch's id).
  void PickColor();

private:
  void OnPaint();

  COLORREF m_colour = 0;
};

class CMetafileStatic : public wxWindow {
public:
  // Draws the picture on the device within the client rectangle.
  using DrawCallback = std::function<void(CDC& dc, const CRect& client, int resourceId)>;

  CMetafileStatic(wxWindow* parent, int id);

  // A bitmap resource, stretched over the control; 0 for none.
  void SetResourceId(int id);
  int GetResourceId() const { return m_resourceId; }
  void SetDrawCallback(DrawCallback callback);
  const DrawCallback& GetDrawCallback() const { return m_callback; }

private:
  void OnPaint();

  int m_resourceId = 0;
  DrawCallback m_callback;
};
