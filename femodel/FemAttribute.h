// Attribute types and attributes of finite-element entities: each type is
// registered once with its name, default display record, drawn items and
// drawing callback; an attribute hangs in its owner's chain (or lives for
// one drawing call) and draws through its type's callback.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/RuntimeClass.h"

class CArchive;
class CFemViewSetting;
class IDoubleDC;
class TFemEntity;
class TFemAttrManager;
class TElementValue;

// The display settings of an attribute type.
struct SFemAttrView {
  int size = 0;
  int lineWidth = 0;
  int displayFlags = 9; // bit 0: shown
  double scale = 1.0;
  int colours[3] = {0, 0, 0};
  int itemCount = 0;
  // The three ints, the scale, the three colours, the count.
  void Serialize(CArchive& ar);
};

struct SFemAttrItem {
  int colour;
  const char* name;
};

using TFemAttrDraw = void (*)(IDoubleDC* dc, TFemEntity* owner, TFemAttrManager* type,
                              const CFemViewSetting* settings);

class TFemAttrManager : public CObject {
  DECLARE_SERIAL(TFemAttrManager)
public:
  TFemAttrManager() = default;
  void Serialize(CArchive&) override {}

  static void SetLimits(TFemAttrManager* type, int size, int lineWidth);
  static void SetItems(TFemAttrManager* type, const SFemAttrItem* items, int count);
  // The type's record in the view's settings; the type's own default
  // when the view has none for it yet.
  const SFemAttrView& GetModelData(const CFemViewSetting* settings) const;

  int m_index = -1;
  int m_kind = -1;
  unsigned m_highFlags = 0;
  std::string m_name;
  std::string m_itemNames[3];
  TFemAttrDraw m_draw = nullptr;
  SFemAttrView m_view;
};

// Registers a type at an index of its kind (0 nodes, 1 beams; 2 and 3 are
// there and empty); a second registration at the place replaces it.
TFemAttrManager* RegisterFemAttribute(int kind, const std::string& name, int index, unsigned flags,
                                      TFemAttrDraw draw);
// The kind's list, null when no type of the kind registered.
const std::vector<std::unique_ptr<TFemAttrManager>>* GetFemAttributeList(int kind);
TFemAttrManager* GetFemAttrManager(int kind, int index);
// The program's own types, registered at start-up (idempotent).
void RegisterFemAttributeTypes();
void FreeFemAttributes();

class TFemAttribute : public CObject {
  DECLARE_SERIAL(TFemAttribute)
public:
  TFemAttribute() = default;
  // The owner entity deletes each attribute of its chain.
  ~TFemAttribute() override = default;
  TFemAttribute(const TFemAttribute&) = delete;
  TFemAttribute& operator=(const TFemAttribute&) = delete;

  // Written for the head of a chain: owner id, then per next attribute a
  // byte 1, its class identifier and its record; byte 0 ends. Reading
  // builds the chain behind this attribute (owners unset) and refuses a
  // class no manager knows, keeping no part of the chain.
  void Serialize(CArchive& ar) override;
  virtual void Refresh() {}
  virtual int Draw(IDoubleDC* dc, const CFemViewSetting* settings);
  virtual TFemAttrManager* GetAttrManager() const { return nullptr; }

  void SetOwner(TFemEntity* owner) { m_owner = owner; }
  TFemEntity* GetOwner() const { return m_owner; }
  // Deletes the attributes chained behind a head read from a file that
  // no entity owns.
  static void DeleteChain(TFemAttribute* head);

  TFemEntity* m_owner = nullptr;
  TFemAttribute* m_next = nullptr;

private:
  void WriteRecord(CArchive& ar) const;
};

// The drawing-only attributes draw only while their type is shown.
class TFemShownAttribute : public TFemAttribute {
public:
  int Draw(IDoubleDC* dc, const CFemViewSetting* settings) override;
};

class TFemNodeAttribute : public TFemShownAttribute {};
class TFemNodeRestraint : public TFemNodeAttribute {
public:
  TFemAttrManager* GetAttrManager() const override { return GetFemAttrManager(0, 0); }
};
class TFemBeamAttribute : public TFemShownAttribute {};
class TAttributeSuperBeam : public TFemBeamAttribute {
public:
  TFemAttrManager* GetAttrManager() const override { return GetFemAttrManager(1, 1); }
};
class TFemBeamInflexLength : public TFemBeamAttribute {
public:
  TFemAttrManager* GetAttrManager() const override { return GetFemAttrManager(1, 2); }
};

// Groups of result components (the components are not owned).
class TElemValueGroup {
public:
  TElemValueGroup();
  static TElemValueGroup* Create(const std::string& name, int extra);
  // Items with position -1 are skipped; others are inserted there.
  static void AddComponents(TElemValueGroup* group, const std::pair<TElementValue*, int>* items, int count);
  TElementValue* GetComponent(int i) const;
  // The result-dialog page class that shows the group for a drawing type,
  // by position; pairs at position -1 are skipped.
  static void AddPages(TElemValueGroup* group, const std::pair<const char*, int>* items, int count);
  // Empty when no page shows the group for that drawing type.
  const std::string& GetPageKey(int drawingType) const;
  int GetPageCount() const { return int(m_pages.size()); }

  std::string m_name;
  int m_registryIndex = -1;
  std::vector<TElementValue*> m_components;
  int m_enabled = 1;
  int m_extra = 0;
  std::vector<std::string> m_pages;
};
const std::vector<std::unique_ptr<TElemValueGroup>>& GetElemValueGroups();
void FreeElemValueGroups();

// The root of the result-component descriptors; the results library
// gives the evaluation.
// What a beam component leaves for the drawing: per station its abscissa
// (display lengths) and one or two values, and the body colours.
// Drawing flags a beam component answers with its stations: the body
// plain or with verification values (1, 2), a diagram (4), station bands
// (8), a line graded in the legend's colours (0x10), values on the result
// solid (0x20), both diagram curves meaningful (0x40).
enum : int {
  sdBodyPlain = 1,
  sdBodyVerification = 2,
  sdDiagram = 4,
  sdStationBands = 8,
  sdGradedLine = 0x10,
  sdResultSolid = 0x20,
  sdBothCurves = 0x40,
};

struct SStationValues {
  static constexpr int kMaxStations = 3072;
  int count = 0;
  const double* stations = nullptr;
  const double* upper = nullptr;
  const double* lower = nullptr;
  const int* colours = nullptr;
  int colourCount = 0;
};

class TElementValue {
public:
  virtual ~TElementValue() = default;
  // The component's value for an element at a natural point: 1 when given.
  virtual int Evaluate(const TFemEntity& element, const double* point, double& value) const = 0;
  // Widens max and min with the element's values; without a way to read
  // them both become 0.
  virtual int GetElementExtremes(TFemEntity& element, double* max, double* min)
  {
    (void)element;
    *max = *min = 0.0;
    return 0;
  }
  // What a drawing colours the element with: the display mode (0 when the
  // component gives nothing) and the values it left at `values`, `count`
  // of them.
  virtual int EvaluateElement(TFemEntity& element, const CFemViewSetting& settings, const double** values,
                              int* count)
  {
    (void)element;
    (void)settings;
    *values = nullptr;
    *count = 0;
    return 0;
  }
  // The drawing flags of the component's stations along a beam; 0 when
  // it gives nothing.
  virtual int EvaluateStations(TFemEntity& element, const CFemViewSetting& settings, SStationValues& out)
  {
    (void)element;
    (void)settings;
    out = SStationValues();
    return 0;
  }
  // The component this one defers to.
  virtual void SetLinkedComponent(TElementValue* component) { (void)component; }
  virtual TElementValue* GetLinkedComponent() const { return nullptr; }

  int m_parent = -1;
  int m_id = -1;
  std::string m_name;
  int m_colour = 0xFFFF;
  int m_unitKind = -1;
  int m_flags = 0;
};
