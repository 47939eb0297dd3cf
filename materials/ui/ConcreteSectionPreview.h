// The small graphic window that previews a concrete section in the bar and
// stirrup pages: the section outline, the cover polygons and the stirrups
// of a stirrup property with one stirrup frame shaded. It draws only what
// it is given and never owns it.
#pragma once

#include <vector>

#include "foundation/GeometryTypes.h"
#include "graphics/ui/GraphicWnd.h"

class TSection;
class TSteelCover;
class TSteelHangerProperty;
class TRodPoserType;

// Control id of the preview inside its page.
enum : int { IDC_SECTION_PREVIEW = 4096 };

class CCatConcreteSectionWnd : public CGraphicWnd {
public:
  CCatConcreteSectionWnd() = default;

  // Stores the section and fits the view to it.
  void SetSection(TSection* section);
  TSection* GetSection() const { return m_section; }
  // Stores the cover, rebuilds its polygons for the section and fits.
  void SetCover(TSteelCover* cover);
  // Stores the property; with a shape at `index`, keeps the index and the
  // frame to shade (-1 none) and lays the stirrups out on the section.
  int SetHanger(TSteelHangerProperty* hanger, int index, int frame);
  int GetHighlightedFrame() const { return m_frame; }
  // The bar rows drawn on the cover (with SetCover); null draws none.
  void SetRodPoser(TRodPoserType* poser) { m_poser = poser; }
  TRodPoserType* GetRodPoser() const { return m_poser; }
  // The row whose bars are drawn highlighted (-1 none).
  void SetSelection(int row) { m_selectedRow = row; }
  int GetSelection() const { return m_selectedRow; }
  // The bar positions the preview draws for a row (none without a section,
  // cover and rows).
  std::vector<T2DPoint> GetRowBars(int row) const;

  // Places the stirrups again and shows the section's extents.
  void ZoomToFit();
  // Grows all six dimensions of the region when an inward cover edge came
  // out reversed: by (2|a| + |b|) / |b| for the worst edge a of the cover
  // against its outline edge b. 1 when the section grew.
  int FitSectionToHanger();
  // The section outline's bounds grown by 10 % (5 % on every side); an
  // empty rectangle without a section.
  T2DRect GetDrawingExtents() const;

  void DrawContent(TDoubleDC* dc) override;

protected:
  void OnSize(int cx, int cy) override;

private:
  TSection* m_section = nullptr;
  TSteelCover* m_cover = nullptr;
  TSteelHangerProperty* m_hanger = nullptr;
  int m_hangerIndex = 0;
  int m_frame = -1;
  TRodPoserType* m_poser = nullptr;
  int m_selectedRow = -1;
};

// Creates the preview over the place-holder control `placeId` of `page`,
// shrunk by 2 pixels on every side, world (0, 0)-(10, 10); the place
// holder stays, hidden. Null when the page has no such control.
CCatConcreteSectionWnd* CreateSectionPreview(wxWindow* page, int placeId);
// The same for any graphic window, created with the id; false (and the
// window not created) when the page has no such control.
bool CreateGraphicInPlace(CGraphicWnd& window, wxWindow* page, int placeId, int id);
