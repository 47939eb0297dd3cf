// Attributes of finite-element entities: the base of the chain an entity
// owns. Each attribute names its owner and draws itself through the view
// settings when its type is shown.
#pragma once

#include "platform/core/RuntimeClass.h"

class IDoubleDC;
class CFemViewSetting;
class TFemEntity;

class TFemAttribute : public CObject {
  DECLARE_DYNAMIC(TFemAttribute)
public:
  TFemAttribute() = default;
  ~TFemAttribute() override = default;
  TFemAttribute(const TFemAttribute&) = delete;
  TFemAttribute& operator=(const TFemAttribute&) = delete;

  virtual int Draw(IDoubleDC* dc, const CFemViewSetting* settings)
  {
    (void)dc, (void)settings;
    return 0;
  }

  TFemAttribute* m_next = nullptr;
  TFemEntity* m_owner = nullptr;
};
