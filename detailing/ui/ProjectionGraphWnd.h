// The window that shows the construction drawing of a concrete beam's
// structural line, black on white; the calculation report draws its
// elevation pictures through one, off screen.
#pragma once

#include <string>

#include <wx/object.h>

#include "detailing/ConcreteViewSetting.h"
#include "detailing/ProjectionBuilder.h"
#include "graphics/ui/GraphicWnd.h"

class TEntity;

class CProjectionGraphWnd : public CGraphicWnd {
  wxDECLARE_DYNAMIC_CLASS(CProjectionGraphWnd);

public:
  CProjectionGraphWnd();
  ~CProjectionGraphWnd() override;

  // The beam whose line is drawn at the next InitGraphic; not owned.
  void SetEntity(TEntity* entity) { Entity = entity; }
  TEntity* GetEntity() const { return Entity; }
  // Builds the drawing: 0 when it cannot be built.
  int InitGraphic() override;
  void DrawContent(TDoubleDC* dc) override;
  // Frames the drawing with a twentieth of its size on each side.
  void ZoomToExtents();

  TProjectionBuilder& GetBuilder() { return Builder; }
  CConcreteViewSetting& GetViewSetting() { return ViewSetting; }

private:
  int UpdateDrawing();

  TEntity* Entity = nullptr;
  TProjectionBuilder Builder;
  CConcreteViewSetting ViewSetting;
};

// The report's elevation picture of the beam: a hidden window of the
// picture's size, drawn at 640 x 400 and appended to `rtf`; false when the
// object is no concrete beam or the drawing cannot be built.
bool WriteProjectionPicture(CObject& object, std::string& rtf);
// Makes the report draw its elevation pictures through the window.
void InstallProjectionReportPictures();
