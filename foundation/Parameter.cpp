#include "foundation/Parameter.h"

#include <algorithm>

#include "foundation/TaggedValue.h"

IMPLEMENT_SERIAL(TParameter, CObject, 1)

namespace {

bool Contains(const TParameterList* list, const TParameter* p)
{
  return list && std::find(list->begin(), list->end(), p) != list->end();
}

bool Erase(TParameterList* list, const TParameter* p)
{
  if (!list)
    return false;
  const auto it = std::find(list->begin(), list->end(), p);
  if (it == list->end())
    return false;
  list->erase(it);
  return true;
}

} // namespace

TParameter::TParameter() = default;

TParameter::~TParameter()
{
  if (m_backLinks) {
    // Each RemoveLink drops the current node from our back-links.
    for (auto it = m_backLinks->begin(); it != m_backLinks->end();) {
      TParameter* p = *it++;
      p->RemoveLink(this);
    }
    m_backLinks.reset();
  }
  if (m_links) {
    for (TParameter* q : *m_links)
      q->RemoveBackLink(this);
    m_links.reset();
  }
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
  if (!m_links || m_notifying)
    return 0;
  m_notifying = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{m_notifying};
  for (auto it = m_links->begin(); it != m_links->end();) {
    TParameter* p = *it++;
    p->Notify(code, a, b);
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
  if (!m_links)
    m_links = std::make_unique<TParameterList>();
  return *m_links;
}

TParameterList& TParameter::GetBackLinks()
{
  if (!m_backLinks)
    m_backLinks = std::make_unique<TParameterList>();
  return *m_backLinks;
}

int TParameter::AddLink(TParameter* other, int withBackLink)
{
  if (!other)
    return 0;
  if (withBackLink && !Contains(other->m_backLinks.get(), this))
    other->GetBackLinks().push_back(this);
  if (Contains(m_links.get(), other))
    return 0;
  GetLinks().push_back(other);
  return 1;
}

int TParameter::RemoveLink(TParameter* other)
{
  if (!Erase(m_links.get(), other))
    return 0;
  other->RemoveBackLink(this);
  return 1;
}

int TParameter::RemoveBackLink(TParameter* other)
{
  return Erase(m_backLinks.get(), other) ? 1 : 0;
}

void TParameter::CopyLinks(const TParameter& source)
{
  if (!source.m_links || &source == this)
    return;
  while (m_links && !m_links->empty())
    RemoveLink(m_links->front());
  for (TParameter* p : *source.m_links) {
    GetLinks().push_back(p);
    p->GetBackLinks().push_back(this);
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
