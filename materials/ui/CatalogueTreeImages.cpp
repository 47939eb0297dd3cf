/*
 * Draws the icons of the catalogue trees in code, side by side in two strips, and cuts 16-pixel
 * images out of strips into an image list. The two Make functions are registered as bitmap
 * resources; AppendImage and AppendStrip see to that registration first, then load a strip by id
 * and add its cells to m_list. The mask grey ties both halves together: DrawStrip fills the
 * background with it and AppendImage turns it transparent.
 */
#include "materials/ui/CatalogueTreeImages.h"

#include <functional>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "platform/ui/Bitmaps.h"

namespace {

// Has to differ from every icon colour: whatever is painted in exactly this grey becomes
// transparent.
const wxColour kMask(kTreeMaskGrey, kTreeMaskGrey, kTreeMaskGrey);
const wxColour kConcrete(150, 150, 150), kSteel(40, 60, 160), kStirrup(200, 150, 0), kFolder(220, 190, 80);

// One image of a strip: drawn into its 16 x 16 cell on the mask grey.
using DrawIcon = std::function<void(wxDC&)>;

wxBitmap DrawStrip(const std::vector<DrawIcon>& icons)
{
  wxBitmap strip(kTreeImageSize * int(icons.size()), kTreeImageSize, 24);
  wxMemoryDC dc(strip);
  dc.SetBackground(wxBrush(kMask));
  dc.Clear();
  for (std::size_t i = 0; i < icons.size(); ++i) {
    // The shifted origin lets each icon draw in coordinates 0 to 15; icon 2 starts at pixel 32.
    // Nothing clips it, so drawing past 15 would land in the next cell. Pen and brush are set anew
    // because the icon before may have changed them.
    dc.SetDeviceOrigin(int(i) * kTreeImageSize, 0);
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // An empty function leaves its cell in the mask grey and so keeps the numbers of the images
    // after it.
    if (icons[i])
      icons[i](dc);
  }
  // Releases the bitmap from the context before it is handed out.
  dc.SelectObject(wxNullBitmap);
  return strip;
}

void Folder(wxDC& dc)
{
  dc.SetBrush(wxBrush(kFolder));
  const wxPoint tab[] = {{1, 4}, {6, 4}, {8, 6}, {14, 6}, {14, 13}, {1, 13}};
  dc.DrawPolygon(6, tab);
}

void Polygon(wxDC& dc, std::initializer_list<wxPoint> points, const wxColour& fill)
{
  dc.SetBrush(wxBrush(fill));
  const std::vector<wxPoint> p(points);
  dc.DrawPolygon(int(p.size()), p.data());
}

wxBitmap MakeSectionStrip()
{
  return DrawStrip({
      [](wxDC& dc) { // bars: a group with dots
        Folder(dc);
        dc.SetBrush(*wxBLACK_BRUSH);
        dc.DrawCircle(5, 10, 1);
        dc.DrawCircle(10, 10, 1);
      },
      [](wxDC& dc) { // stirrups: a group with a loop
        Folder(dc);
        dc.SetPen(wxPen(kStirrup, 2));
        dc.DrawRectangle(4, 8, 7, 4);
      },
      [](wxDC& dc) { Polygon(dc, {{3, 2}, {12, 2}, {12, 13}, {3, 13}}, kConcrete); },
      [](wxDC& dc) { Polygon(dc, {{1, 2}, {14, 2}, {14, 6}, {10, 6}, {10, 13}, {5, 13}, {5, 6}, {1, 6}}, kConcrete); },
      [](wxDC& dc) { Polygon(dc, {{2, 2}, {7, 2}, {7, 9}, {13, 9}, {13, 13}, {2, 13}}, kConcrete); },
      [](wxDC& dc) { Polygon(dc, {{2, 2}, {13, 2}, {13, 13}, {8, 13}, {8, 7}, {2, 7}}, kConcrete); },
      [](wxDC& dc) { Polygon(dc, {{2, 2}, {13, 2}, {13, 7}, {7, 7}, {7, 13}, {2, 13}}, kConcrete); },
      [](wxDC& dc) {
        dc.SetBrush(wxBrush(kConcrete));
        dc.DrawCircle(7, 7, 6);
      },
  });
}

wxBitmap MakeMaterialStrip()
{
  // Empty places hold the group at image 2, concrete at 7 and steel at 8, the numbers the header
  // gives.
  const DrawIcon none;
  return DrawStrip({
      none,
      none,
      [](wxDC& dc) { // the materials group
        Folder(dc);
        dc.SetBrush(wxBrush(kConcrete));
        dc.DrawRectangle(3, 8, 5, 4);
        dc.SetPen(wxPen(kSteel, 2));
        dc.DrawLine(9, 10, 13, 10);
      },
      none,
      none,
      none,
      none,
      [](wxDC& dc) { // concrete: a block with aggregate
        dc.SetBrush(wxBrush(kConcrete));
        dc.DrawRectangle(2, 3, 12, 10);
        dc.SetBrush(*wxBLACK_BRUSH);
        dc.DrawRectangle(5, 6, 2, 2);
        dc.DrawRectangle(9, 9, 2, 2);
      },
      [](wxDC& dc) { // steel: a ribbed bar
        dc.SetPen(wxPen(kSteel, 3));
        dc.DrawLine(2, 13, 13, 2);
        dc.SetPen(*wxBLACK_PEN);
        // Three ribs, for k = 4, 7 and 10; the first runs from (4, 7) to (6, 9), down to the bar's
        // line x + y = 15.
        for (int k = 4; k <= 10; k += 3)
          dc.DrawLine(k, 13 - k - 2, k + 2, 13 - k);
      },
  });
}

} // namespace

void RegisterCatalogueTreeBitmaps()
{
  static const bool registered = [] {
    Platform::RegisterBitmapResource(IDB_SECTION_TREE, &MakeSectionStrip);
    Platform::RegisterBitmapResource(IDB_MATERIAL_TREE, &MakeMaterialStrip);
    return true;
  }();
  (void)registered;
}

// The base part starts fresh; the images are added one by one to a new list, in the same order, so
// their numbers hold.
TTreeImageList::TTreeImageList(const TTreeImageList& other) : TImageList()
{
  for (int i = 0; i < other.m_list.GetImageCount(); ++i)
    m_list.Add(other.m_list.GetBitmap(i));
}

bool TTreeImageList::AppendImage(int bitmapId, int imageNumber)
{
  RegisterCatalogueTreeBitmaps();
  wxBitmap strip;
  // Image 7 needs a width of 128 pixels, which the section strip just has; image 8 would need 144
  // and is refused there.
  if (imageNumber < 0 || !Platform::LoadBitmapResource(bitmapId, strip) || !strip.IsOk() ||
      strip.GetWidth() < kTreeImageSize * (imageNumber + 1) || strip.GetHeight() < kTreeImageSize)
    return false;
  wxBitmap image = strip.GetSubBitmap(wxRect(imageNumber * kTreeImageSize, 0, kTreeImageSize, kTreeImageSize));
  // The bitmap takes ownership of the mask.
  image.SetMask(new wxMask(image, kMask));
  return m_list.Add(image) >= 0;
}

bool TTreeImageList::AppendStrip(int bitmapId)
{
  RegisterCatalogueTreeBitmaps();
  wxBitmap strip;
  if (!Platform::LoadBitmapResource(bitmapId, strip) || !strip.IsOk())
    return false;
  // The whole division leaves out a partial cell on the right: 40 pixels give two images.
  for (int i = 0; i < strip.GetWidth() / kTreeImageSize; ++i)
    AppendImage(bitmapId, i);
  return true;
}

std::unique_ptr<wxImageList> TTreeImageList::MakeCopy() const
{
  auto copy = std::make_unique<wxImageList>(kTreeImageSize, kTreeImageSize, true);
  for (int i = 0; i < m_list.GetImageCount(); ++i)
    copy->Add(m_list.GetBitmap(i));
  return copy;
}
