#include "femodel/GeoEntities.h"

#include "femodel/ModelFem.h"
#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TGeoVertex, TFemEntity, 1)
IMPLEMENT_SERIAL(TGeoRegion, TFemEntity, 1)

void TGeoVertex::Serialize(CArchive& ar)
{
  TFemEntity::Serialize(ar);
  if (ar.IsStoring()) {
    ar << x << y << z << std::int32_t(m_restraints) << m_spring[0] << m_spring[1] << m_spring[2] << m_extra;
    return;
  }
  double px, py, pz, s0, s1, s2, extra;
  std::int32_t restraints;
  ar >> px >> py >> pz >> restraints >> s0 >> s1 >> s2 >> extra;
  x = px, y = py, z = pz;
  m_restraints = restraints;
  m_spring[0] = s0, m_spring[1] = s1, m_spring[2] = s2;
  m_extra = extra;
  m_coordSystem = -1;
}

int TGeoVertex::GetRestraintFlags(int out[6]) const
{
  for (int i = 0; i < 6; ++i)
    out[i] = (m_restraints >> i) & 1;
  return 1;
}

TGeoRegion::~TGeoRegion() = default;

void TGeoRegion::GetEndPoint(T3DPoint& point, int which) const
{
  if (const TGeoVertex* v = GetLoopVertex(0, which))
    point = {v->x, v->y, v->z};
}

void TGeoRegion::AddLoop(const std::vector<int>& vertices, int closed)
{
  m_loops.push_back({vertices, std::uint8_t(closed & 0xFF)});
}

TGeoVertex* TGeoRegion::GetLoopVertex(int i, int j) const
{
  const TModelFem* model = GetCurrentModelFem();
  if (model == nullptr || i < 0 || i >= int(m_loops.size()))
    return nullptr;
  const std::vector<int>& loop = m_loops[size_t(i)].vertices;
  if (j < 0 || j >= int(loop.size()))
    return nullptr;
  const auto& vertices = model->GetGeoVertices();
  const int k = loop[size_t(j)];
  if (k < 0 || k >= int(vertices.size()))
    return nullptr;
  return dynamic_cast<TGeoVertex*>(vertices[size_t(k)]);
}

int TGeoRegion::DetachEntity()
{
  m_attached.reset();
  return 1;
}
