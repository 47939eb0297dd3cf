// The region mesh pipeline: each face of a region meshed on its own, from
// an enclosing triangle, its loops made chains of mesh edges, everything
// outside it cut away, refined; then the faces merged into the main mesh.
#include "solver/mesher/MeshDomain.h"

namespace Tarq {

void MeshDomain::Clear()
{
  mesh.reset();
  boundaries.clear();
  loops.clear();
  vertices.clear();
  vertexNodes.clear();
}

TRegionDomainsHolder::TRegionDomainsHolder() = default;
TRegionDomainsHolder::TRegionDomainsHolder(const TRegionDomainsHolder&) {}
TRegionDomainsHolder::TRegionDomainsHolder(TRegionDomainsHolder&&) noexcept = default;
TRegionDomainsHolder& TRegionDomainsHolder::operator=(TRegionDomainsHolder&&) noexcept = default;
TRegionDomainsHolder::~TRegionDomainsHolder() = default;

// The region takes another's value: what was built for the old one goes.
TRegionDomainsHolder& TRegionDomainsHolder::operator=(const TRegionDomainsHolder& other)
{
  if (this != &other)
    m_domains.reset();
  return *this;
}

TRegionDomains& TRegionDomainsHolder::Get()
{
  if (!m_domains)
    m_domains = std::make_unique<TRegionDomains>();
  return *m_domains;
}

int TGeoRegion::FaceCount() const
{
  const TRegionDomains* state = domains.Find();
  return state != nullptr ? static_cast<int>(state->faces.size()) : 0;
}

} // namespace Tarq
