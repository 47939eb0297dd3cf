// Load cases, combinations and envelopes of a model, and the current case
// that result readers use. Cases are addressed by kind and index or by one
// flat index over load cases, then combinations, then envelopes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/GeometryTypes.h"
#include "platform/core/RuntimeClass.h"

class CArchive;
class TCombiManager;
class TFilterFem;

// Gates of the case records, as manager 3's file version.
constexpr int kCaseNumberFrom = 0x080301;
constexpr int kItemCombinationAfter = 0x041125;
constexpr int kItemSecondFactorAfter = 0x063030;

class TGenLoadCase {
public:
  virtual ~TGenLoadCase() = default;
  virtual int GetKind() const = 0;
  virtual int GetTag() const = 0;
  virtual void SetTag(int tag) = 0;
  // Name, index, result index, flags, number (the number only from files
  // of 2008-03-01 on; before it, and when -1, the result index).
  virtual void Serialize(CArchive& ar);
  virtual void CopyFrom(const TGenLoadCase& other, const TCombiManager* source);

  int IsActive() const { return m_flags & 1; }
  // "%d: %s", or the name alone without number, when asked, or for a
  // result increment.
  std::string GetCaseText(int withNumber) const;

  std::string m_name;
  int m_number = -1;
  int m_index = -1;
  int m_resultIndex = -1;
  int m_flags = 1;
};

class TLoadCase : public TGenLoadCase {
public:
  int GetKind() const override { return 0; }
  int GetTag() const override { return m_tag; }
  void SetTag(int tag) override { m_tag = tag; }
  void Serialize(CArchive& ar) override;
  void CopyFrom(const TGenLoadCase& other, const TCombiManager* source) override;

  int m_tag = -1;
  int m_combination = 0;
  T3DPoint m_vectors[4];
  double m_value = 0.0;
};

struct SCombiItem {
  double factor = 0.0;
  int loadCase = -1;
};

class TCombiCase : public TGenLoadCase {
public:
  int GetKind() const override { return 1; }
  int GetTag() const override { return -1; }
  void SetTag(int) override {}

  std::vector<SCombiItem> m_items; // neither stored nor copied
};

struct SLoadGroup {
  std::string name;
  std::vector<TLoadCase*> cases;
  // Indices as read or copied, until PrepareEnvelope turns them into cases.
  std::vector<int> indices;
};

struct SEnvelopeItem {
  int permanent = 0;
  double factor = 1.0;
  double secondFactor = 0.0;
  TLoadCase* loadCase = nullptr;
  int caseIndex = -1;
  int group = -1;
  int combination = 0;
};

class TEnvelopeCase : public TGenLoadCase {
public:
  int GetKind() const override { return 2; }
  int GetTag() const override { return -1; }
  void SetTag(int) override {}
  void Serialize(CArchive& ar) override;
  void CopyFrom(const TGenLoadCase& other, const TCombiManager* source) override;
  virtual void Refresh() {}

  // Item and group indices become the manager's load cases.
  void PrepareEnvelope(const TCombiManager& manager);
  void BuildCombinationLists();

  int m_mode = 0;
  std::vector<std::unique_ptr<SLoadGroup>> m_groups;
  std::vector<std::int32_t> m_combinationList;
  std::vector<std::int32_t> m_itemIndexList;
  std::vector<SEnvelopeItem> m_items;
};

class TCombiManager : public CObject {
  DECLARE_SERIAL(TCombiManager)
public:
  TCombiManager();
  explicit TCombiManager(const TCombiManager& other);
  ~TCombiManager() override;
  TCombiManager& operator=(const TCombiManager&) = delete;

  // Kind, index, then the three lists. Reading takes the file's cases only
  // when the whole record was sound; otherwise an archive exception and no
  // change.
  void Serialize(CArchive& ar) override;
  virtual int Refresh() { return GetEnvelopeCount(); }
  virtual int Clear();
  virtual int OnCasesRead() { return 1; }
  virtual void CopyFrom(const TCombiManager& other);
  virtual int HasSameLoadCases(const TCombiManager& other) const;
  virtual int TakeLoadCaseData(const TCombiManager& other);
  virtual std::unique_ptr<TCombiManager> Clone() const;

  int GetCurrentKind() const { return m_kind; }
  int GetCurrentIndex() const { return m_index; }
  int GetCurrentEnvelope() const { return m_envelope; }
  int SetCurrentKind(int kind);
  int SetCurrentIndex(int index);
  int SetCurrentEnvelope(int index);
  int GetCurrentFlatIndex() const;
  // -1 is the current case.
  TGenLoadCase* GetCase(int flat) const;
  // Answers the old flat index; an index outside the cases changes nothing.
  int SetCurrentFlatIndex(int flat);

  TLoadCase* GetLoadCase(int i) const;
  TCombiCase* GetCombination(int i) const;
  TEnvelopeCase* GetEnvelope(int i) const;
  int GetLoadCaseCount() const { return int(m_loadCases.size()); }
  int GetCombinationCount() const { return int(m_combinations.size()); }
  int GetEnvelopeCount() const { return int(m_envelopes.size()); }
  int GetCaseCount() const { return GetLoadCaseCount() + GetCombinationCount() + GetEnvelopeCount(); }

  int AddLoadCase(const std::string& name, std::unique_ptr<TLoadCase> c = nullptr);
  int AddCombination(const std::string& name, std::unique_ptr<TCombiCase> c = nullptr);
  int AddEnvelope(const std::string& name, std::unique_ptr<TEnvelopeCase> c = nullptr);
  int RemoveLoadCase(int i);
  // -1 removes every envelope.
  int RemoveEnvelope(int i);
  int CountCombinationLoadCases() const;
  int BuildEnvelopeFiles(int i);
  int WriteEnvelopeFile();

  TFilterFem* GetOwner() const { return m_owner; }
  void SetOwner(TFilterFem* filter) { m_owner = filter; }

  static std::string GetCaseDisplayName(const TGenLoadCase& c);
  // Through the current model's manager; "[LC%d]" for no case.
  static std::string GetCaseShortName(int flat);

private:
  TFilterFem* m_owner = nullptr;
  int m_kind = 0;
  int m_index = -1;
  int m_envelope = 0;
  std::vector<std::unique_ptr<TLoadCase>> m_loadCases;
  std::vector<std::unique_ptr<TCombiCase>> m_combinations;
  std::vector<std::unique_ptr<TEnvelopeCase>> m_envelopes;
};
