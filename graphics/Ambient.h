// The colours and lights of the scene drawn in a window: foreground,
// background and selection colours (shared by every window while the
// program-wide flag is on), a shading mode and eight lights bound to
// GL_LIGHT0 .. GL_LIGHT7.
#pragma once

#include <array>
#include <memory>

#include "foundation/GeometryTypes.h"
#include "graphics/DrawEntity.h"
#include "platform/core/DrawDevice.h"

class TLight : public TEntity {
public:
  enum : int { typeOff = 0, typeDirectional = 1, typeSpot = 2 };

  explicit TLight(int type);

  // Sets the OpenGL light (GL_LIGHT0 + i) and enables it.
  int Apply(int glLight) const;
  int CopySettings(const TLight& other);
  int SetType(int type);
  int GetType() const { return m_type; }
  void GetPosition(T3DPoint& out) const { out = m_position; }
  void GetTarget(T3DPoint& out) const { out = m_target; }
  void SetPosition(const T3DPoint& p);
  void SetTarget(const T3DPoint& p);
  // Lights are not drawn.
  int Draw(IDoubleDC*, int, int = 0) override { return 1; }

  float m_ambient[4] = {0.3f, 0.3f, 0.3f, 1.0f};
  float m_diffuse[4] = {0.7f, 0.7f, 0.7f, 1.0f};
  float m_specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float m_constantAttenuation = 1.0f;
  float m_linearAttenuation = 0.0f;
  float m_quadraticAttenuation = 0.0f;
  float m_spotCutoff = 180.0f;
  float m_spotExponent = 0.0f;
  const float* GetGLPosition() const { return m_glPosition; }
  const float* GetGLSpotDirection() const { return m_glSpotDirection; }

private:
  void UpdateGL();

  T3DPoint m_position{500, 500, -500};
  T3DPoint m_target{0, 0, 0};
  float m_glPosition[4] = {0, 0, 0, 0};
  float m_glSpotDirection[3] = {0, 0, -1};
  int m_type;
};

class TAmbient : public CObject {
public:
  TAmbient();
  ~TAmbient() override;

  // The scene set-up at the start of an OpenGL frame; a rendering context
  // is current. Always 1.
  int SetupScene();
  // The same as a frame callback (data: the ambience).
  static int SetupSceneCallback(void* ambient);

  int GetShadingMode() const { return m_shadingMode; }
  void SetShadingMode(int mode) { m_shadingMode = mode; }
  TLight* GetLight(int i) const { return i >= 0 && i < 8 ? m_lights[size_t(i)].get() : nullptr; }
  // Replaces light i (owned); null removes it.
  void SetLight(int i, std::unique_ptr<TLight> light);

  int UsesProgramColours() const { return m_programWide; }
  void SetProgramColours(int flag) { m_programWide = flag; }
  void SetForegroundColor(COLORREF c);
  void SetBackgroundColor(COLORREF c);
  void SetSelectionColor(COLORREF c);
  void SetSelectionLineType(int t);
  COLORREF GetForegroundColor() const;
  COLORREF GetBackgroundColor() const;
  COLORREF GetSelectionColor() const;
  int GetSelectionLineType() const;

  // The program-wide values (one set for the program).
  struct ProgramColours {
    COLORREF foreground = 0x000000;
    COLORREF background = 0xFFFFFF;
    COLORREF selection = 0xFFFF00;
    int selectionLineType = 2;
  };
  static ProgramColours& Program();

private:
  int m_shadingMode = 2;
  std::array<std::unique_ptr<TLight>, 8> m_lights;
  int m_programWide = 1;
  ProgramColours m_own;
};
