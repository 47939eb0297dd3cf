#include "graphics/Ambient.h"

#include <GL/gl.h>

TLight::TLight(int type) : m_type(type)
{
  UpdateGL();
}

void TLight::UpdateGL()
{
  if (m_type == typeDirectional) {
    const T3DPoint d = m_target.Subtract(m_position);
    m_glPosition[0] = float(d.x);
    m_glPosition[1] = float(d.y);
    m_glPosition[2] = float(d.z);
    m_glPosition[3] = 0.0f;
  } else if (m_type == typeSpot) {
    m_glPosition[0] = float(m_position.x);
    m_glPosition[1] = float(m_position.y);
    m_glPosition[2] = float(m_position.z);
    m_glPosition[3] = 1.0f;
    const T3DPoint d = m_target.Subtract(m_position);
    m_glSpotDirection[0] = float(d.x);
    m_glSpotDirection[1] = float(d.y);
    m_glSpotDirection[2] = float(d.z);
  }
}

int TLight::Apply(int glLight) const
{
  const GLenum light = GLenum(glLight);
  glLightfv(light, GL_AMBIENT, m_ambient);
  glLightfv(light, GL_DIFFUSE, m_diffuse);
  glLightfv(light, GL_SPECULAR, m_specular);
  glLightfv(light, GL_POSITION, m_glPosition);
  if (m_type == typeSpot) {
    glLightf(light, GL_CONSTANT_ATTENUATION, m_constantAttenuation);
    glLightf(light, GL_LINEAR_ATTENUATION, m_linearAttenuation);
    glLightf(light, GL_QUADRATIC_ATTENUATION, m_quadraticAttenuation);
    glLightf(light, GL_SPOT_CUTOFF, m_spotCutoff);
    glLightf(light, GL_SPOT_EXPONENT, m_spotExponent);
    glLightfv(light, GL_SPOT_DIRECTION, m_glSpotDirection);
  }
  glEnable(light);
  return 1;
}

int TLight::CopySettings(const TLight& other)
{
  m_type = other.m_type;
  m_position = other.m_position;
  m_target = other.m_target;
  UpdateGL();
  for (int i = 0; i < 4; ++i) {
    m_ambient[i] = other.m_ambient[i];
    m_diffuse[i] = other.m_diffuse[i];
    m_specular[i] = other.m_specular[i];
  }
  m_constantAttenuation = other.m_constantAttenuation;
  m_linearAttenuation = other.m_linearAttenuation;
  m_quadraticAttenuation = other.m_quadraticAttenuation;
  m_spotCutoff = other.m_spotCutoff;
  m_spotExponent = other.m_spotExponent;
  return 1;
}

int TLight::SetType(int type)
{
  m_type = type;
  UpdateGL();
  return m_type;
}

void TLight::SetPosition(const T3DPoint& p)
{
  m_position = p;
  UpdateGL();
}

void TLight::SetTarget(const T3DPoint& p)
{
  m_target = p;
  UpdateGL();
}

TAmbient::ProgramColours& TAmbient::Program()
{
  static ProgramColours colours;
  return colours;
}

TAmbient::TAmbient() : m_own(Program())
{
  m_lights[0] = std::make_unique<TLight>(TLight::typeDirectional);
}

TAmbient::~TAmbient() = default;

void TAmbient::SetLight(int i, std::unique_ptr<TLight> light)
{
  if (i >= 0 && i < 8)
    m_lights[size_t(i)] = std::move(light);
}

void TAmbient::SetForegroundColor(COLORREF c)
{
  (m_programWide ? Program() : m_own).foreground = c;
}
void TAmbient::SetBackgroundColor(COLORREF c)
{
  (m_programWide ? Program() : m_own).background = c;
}
void TAmbient::SetSelectionColor(COLORREF c)
{
  (m_programWide ? Program() : m_own).selection = c;
}
void TAmbient::SetSelectionLineType(int t)
{
  (m_programWide ? Program() : m_own).selectionLineType = t;
}
COLORREF TAmbient::GetForegroundColor() const
{
  return (m_programWide ? Program() : m_own).foreground;
}
COLORREF TAmbient::GetBackgroundColor() const
{
  return (m_programWide ? Program() : m_own).background;
}
COLORREF TAmbient::GetSelectionColor() const
{
  return (m_programWide ? Program() : m_own).selection;
}
int TAmbient::GetSelectionLineType() const
{
  return (m_programWide ? Program() : m_own).selectionLineType;
}

int TAmbient::SetupSceneCallback(void* ambient)
{
  return static_cast<TAmbient*>(ambient)->SetupScene();
}

int TAmbient::SetupScene()
{
  const GLfloat specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT, GL_SHININESS, 128.0f);
  const COLORREF bg = GetBackgroundColor();
  glClearColor(GetRValue(bg) / 255.0f, GetGValue(bg) / 255.0f, GetBValue(bg) / 255.0f, 1.0f);
  glFrontFace(GL_CCW);
  glDrawBuffer(GL_BACK);
  switch (m_shadingMode) {
  case 0:
  case 1:
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    break;
  case 2:
  case 3:
  case 4:
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    for (int i = 0; i < 8; ++i) {
      const TLight* light = m_lights[size_t(i)].get();
      if (light && light->GetType() != TLight::typeOff)
        light->Apply(GL_LIGHT0 + i);
      else
        glDisable(GLenum(GL_LIGHT0 + i));
    }
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(m_shadingMode == 2 ? GL_SMOOTH : GL_FLAT);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    break;
  default:
    break;
  }
  return 1;
}
