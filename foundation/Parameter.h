// Named-parameter objects: the base of every model object that exposes
// named, typed parameters to dialogs and tables, and that passes a change on
// to the objects linked to it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/SmallVector.h"
#include "platform/core/RuntimeClass.h"

class TParameter;
class TVarValue;
struct var_property;
// A model holds a few links on each of its many nodes and elements (a node
// its plates, a plate its corners): up to four stay inside the parameter.
using TParameterList = TSmallVector<TParameter*, 4>;

class TParameter : public CObject {
  DECLARE_SERIAL(TParameter)
public:
  TParameter();
  // Leaves no pointer to this parameter in any other parameter's lists.
  ~TParameter() override;
  TParameter(const TParameter&) = delete;
  TParameter& operator=(const TParameter&) = delete;

  // Stores nothing of its own.
  void Serialize(CArchive& ar) override;

  virtual void Update();
  // Passes the notification on to every linked parameter, in link order;
  // answers 0. `b` carries a number or an object, as the code defines.
  // Code 5: references were read from a file and are to be resolved.
  virtual int Notify(int code, int a, std::intptr_t b);
  // Fills `names` with the names of the object's parameters: 1; base 0.
  virtual int GetParameterNames(std::vector<std::string>& names);
  virtual int GetParameterValue(const std::string& name, double& value, int& flag);
  virtual int SetParameterValue(const std::string& name, double value, int flag);
  // A further query; base 0.
  virtual int QueryParameter(int what);
  // The permitted texts of an option parameter: 1; base 0.
  virtual int GetOptionList(const std::string& name, std::vector<std::string>& options);
  // The registered grid properties the object has, appended: base 0.
  virtual int GetProperties(std::vector<var_property*>& properties);
  virtual int GetPropertyValue(const var_property* property, TVarValue& value);
  // Base: clears the value and answers 0.
  virtual int SetPropertyValue(const var_property* property, TVarValue value);

  // The parameters that depend on this one, and those this one depends on.
  // Both lists are created empty on first use.
  TParameterList& GetLinks();
  TParameterList& GetBackLinks();
  bool HasLinkList() const { return m_hasLinks; }
  bool HasBackLinkList() const { return m_hasBackLinks; }

  // Links `other` to this parameter: 1, or 0 when it was linked already.
  // With `withBackLink`, this parameter also enters other's back-links
  // (once), even when the link existed.
  int AddLink(TParameter* other, int withBackLink);
  // 1 when `other` was linked and no longer is (nor this in its back-links).
  int RemoveLink(TParameter* other);
  // 1 when `other` was in the back-links and has been removed.
  int RemoveBackLink(TParameter* other);
  // Replaces this parameter's links with those of `source`.
  void CopyLinks(const TParameter& source);

private:
  TParameterList m_links;
  TParameterList m_backLinks;
  bool m_hasLinks = false;
  bool m_hasBackLinks = false;
  bool m_notifying = false;
};
