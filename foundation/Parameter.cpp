#include "foundation/Parameter.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "foundation/TaggedValue.h"

IMPLEMENT_SERIAL(TParameter, CObject, 1)

namespace {

bool Contains(const TParameterList& list, const TParameter* p)
{
  return std::find(list.begin(), list.end(), p) != list.end();
}

// From the back: entities are let go last made first, and each one found
// at the end of a long list (a property's beams) leaves it at no cost.
bool Erase(TParameterList& list, const TParameter* p)
{
  const auto it = std::find(list.rbegin(), list.rend(), p);
  if (it == list.rend())
    return false;
  list.erase(std::next(it).base());
  return true;
}

constexpr size_t kShortLinkList = 64;

void Append(TParameterList& list, bool& has, TParameter* p)
{
  list.push_back(p);
  has = true;
}

} // namespace

TParameter::TParameter() = default;

TParameter::~TParameter()
{
  // Taken out first: each RemoveLink would drop its entry from our back-links.
  TParameterList backLinks;
  backLinks.swap(m_backLinks);
  for (TParameter* p : backLinks)
    p->RemoveLink(this);
  TParameterList links;
  links.swap(m_links);
  for (TParameter* q : links)
    q->RemoveBackLink(this);
}

void TParameter::Serialize(CArchive& ar)
{
  CObject::Serialize(ar);
}

void TParameter::Update() {}

int TParameter::Notify(int code, int a, std::intptr_t b)
{
  // Links may form a ring; a notification that comes round again stops here
  // instead of running until the stack is gone.
  if (m_links.empty() || m_notifying)
    return 0;
  m_notifying = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{m_notifying};
  // A linked parameter may drop links while it is told: carry on after it,
  // or where it stood when it dropped itself.
  for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(m_links.size()); ++i) {
    TParameter* p = m_links[size_t(i)];
    p->Notify(code, a, b);
    if (i < std::ptrdiff_t(m_links.size()) && m_links[size_t(i)] == p)
      continue;
    const auto at = std::find(m_links.begin(), m_links.end(), p);
    i = at != m_links.end() ? at - m_links.begin() : std::min(i, std::ptrdiff_t(m_links.size())) - 1;
  }
  return 0;
}

int TParameter::GetParameterNames(std::vector<std::string>&)
{
  return 0;
}

int TParameter::GetParameterValue(const std::string&, double&, int&)
{
  return 0;
}

int TParameter::SetParameterValue(const std::string&, double, int)
{
  return 0;
}

int TParameter::GetOptionList(const std::string&, std::vector<std::string>&)
{
  return 0;
}

TParameterList& TParameter::GetLinks()
{
  m_hasLinks = true;
  return m_links;
}

TParameterList& TParameter::GetBackLinks()
{
  m_hasBackLinks = true;
  return m_backLinks;
}

int TParameter::AddLink(TParameter* other, int withBackLink)
{
  if (!other)
    return 0;
  if (withBackLink) {
    // A back-link is only ever made with its link, so while this list is
    // long the other's back-links tell whether the link exists: a property
    // linked by every beam of a large model is not searched once per beam.
    // (A short list is searched itself, which also finds a link once made
    // without its back-link.)
    if (m_links.size() <= std::max<size_t>(other->m_backLinks.size(), kShortLinkList)) {
      if (Contains(m_links, other)) {
        // Made before without its back-link.
        if (!Contains(other->m_backLinks, this))
          Append(other->m_backLinks, other->m_hasBackLinks, this);
        return 0;
      }
    } else if (Contains(other->m_backLinks, this)) {
      return 0;
    }
    Append(other->m_backLinks, other->m_hasBackLinks, this);
  } else if (Contains(m_links, other)) {
    return 0;
  }
  Append(m_links, m_hasLinks, other);
  return 1;
}

int TParameter::RemoveLink(TParameter* other)
{
  if (!Erase(m_links, other))
    return 0;
  other->RemoveBackLink(this);
  return 1;
}

int TParameter::RemoveBackLink(TParameter* other)
{
  return Erase(m_backLinks, other) ? 1 : 0;
}

void TParameter::CopyLinks(const TParameter& source)
{
  if (!source.m_hasLinks || &source == this)
    return;
  while (!m_links.empty())
    RemoveLink(m_links.front());
  for (TParameter* p : source.m_links) {
    Append(m_links, m_hasLinks, p);
    Append(p->m_backLinks, p->m_hasBackLinks, this);
  }
}

int TParameter::QueryParameter(int)
{
  return 0;
}

int TParameter::GetProperties(std::vector<var_property*>&)
{
  return 0;
}

int TParameter::GetPropertyValue(const var_property*, TVarValue&)
{
  return 0;
}

int TParameter::SetPropertyValue(const var_property*, TVarValue value)
{
  value.Clear();
  return 0;
}
