// The model of a frame read for member verification: its beams become
// steel, concrete or timber post-processing beams by the modulus of their
// property, and sections are made of the class that knows the material's
// checks; design codes are kept with it, one of them active.
#pragma once

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include "femodel/ModelFem.h"
#include "femodel/PostBeam.h"
#include "foundation/CatElement.h"

class TBeamProperty;
class TImageList;
class TReferenceRule;
struct CRuntimeClass;

// Set on a property whose beams were looked at by ConvertBeamsByMaterial.
constexpr int kPropertyConverted = 0x20000;

// Manager-4 file versions: from the first the design catalogue is stored;
// up to the second a concrete "Pilastrate" part has the old class.
constexpr int kDesignCatalogueFrom = 0x050727;
constexpr int kOldPillarsUpTo = 0x051114;
// The model's position in manager 4, after the beams' records.
constexpr int kPostModelPosition = 64;

// CollectBeams' filters, tested in this order.
enum : unsigned {
  kCollectTwin = 0x40,       // the member beam standing for the entry; none: skipped
  kCollectPartFlag = 0x04,   // the beam's part has bit 0x10000
  kCollectConverted = 0x08,  // its property was converted
  kCollectNotFailed = 0x10,  // its record for the active code is not in state 4
  kCollectSelected = 0x01,   // selected
  kCollectUnselected = 0x02, // not selected (ignored with kCollectSelected)
  kCollectEnabled = 0x20,    // its own enablement test holds
};

// Puts TPostModelFem at its position of manager 4.
void RegisterPostModelClass();

class TPostModelFem : public TModelFem, public IPostBeamModel {
  DECLARE_SERIAL(TPostModelFem)
public:
  // Owns plates, bricks and links; nodes and beams are the document's.
  TPostModelFem();
  ~TPostModelFem() override;

  // The model's record, then the materials present, the design codes by
  // id with the active index, the design catalogue with its stored values
  // and the reinforcement and material catalogues. A file that cannot be
  // read whole changes neither the model nor the program's catalogues.
  void Serialize(CArchive& ar) override;

  // The active design code's name, empty without one.
  std::string GetDesignCodeName() const override;

  // The registry's class for the region type in the material the value
  // is recognised as (or the forced one); a plain section otherwise.
  std::unique_ptr<TSection> CreateSection(int regionType, std::unique_ptr<TRegion> region, double material,
                                          int forcedKind) override;
  int IsConcreteMaterial(double material) const override;
  // Each beam whose property's modulus is recognised becomes a beam of the
  // material's class, in its place in the beam array, its part and the
  // links of its nodes and property; the old one is deleted. Beams without
  // a property, or whose class cannot be made yet, stay. 1.
  int ConvertBeamsByMaterial() override;
  // 1 when a beam of the material (0 steel, 1 concrete, 2 timber) was
  // converted.
  int HasMaterial(int kind) const { return kind >= 0 && kind < 3 ? m_present[kind] : 0; }
  // Appends the beam properties recognised as the material, sorted by
  // number when asked: whether `out` holds any.
  int CollectBeamPropertiesByMaterial(int kind, int sorted, std::vector<TBeamProperty*>& out);
  // Appends the beams of the material's class that pass the filters of
  // `flags` (kCollect...): whether `out` holds any.
  int CollectBeams(int kind, unsigned flags, std::vector<TPostBeam*>& out);
  // 0 unless the beam is a concrete beam and every post-beam of its part
  // has a rectangle, T, L or circle concrete section.
  int IsSupportedConcreteMember(TPostBeam* beam) const;
  // Each chain of joinable beams becomes a super-beam: its beams move to
  // the document's "~~SuperBeam" part and a member beam of the chain's
  // first beam's class takes their place. The number made; 0 without
  // beams or without a document.
  int BuildSuperBeams(const std::vector<TPostBeam*>& beams, std::vector<TPostBeam*>& created, unsigned flags);

  // One code of each selected registered class, material by material
  // (those present), in registry order: 1 when any was made.
  int CreateDesignCodes(const std::vector<const CRuntimeClass*>& classes);
  // Resets, prepares and attaches every code, then refreshes the beams: 0
  // at the first code that refuses or at an empty entry.
  int InitDesignCodes();
  // The beams' records follow the codes again and the document's bar
  // groups re-link to their catalogue entries.
  void RefreshAfterLoad();
  // After asking, when `ask` is set ("No" answers 0), a steel active code's
  // record of each steel beam gives its steel to the beam's other steel
  // records. 1 otherwise, also without an active steel code.
  int SyncSteelMaterials(int ask);
  // For concrete, when the model has it, the model's bar, stirrup and
  // material groups are filled and appended, as lists of the same
  // catalogues, to a catalogue dialog's groups, their icons to its image
  // list. 0 for a kind above 2, else 1.
  int FillCatalogueDialog(int kind, TGroupCatalogueList& groups, TImageList& images);
  // Prepares the catalogues of each material present (steel, concrete,
  // timber in turn): steel needs none, concrete gets the default bar
  // layouts and stirrups (every catalogue emptied first) and the default
  // concrete and reinforcement catalogues; timber nothing. The model then
  // empties them when it goes, as it does those it read. 1 each.
  int InitMaterialCatalogues();
  int InitSteelCatalogues();
  int InitConcreteCatalogues();
  // Empties the bar and stirrup catalogues the model's groups list, and
  // the lists, then the program's concrete and reinforcement catalogues.
  // A model whose file was read, or that prepared them, runs it when it
  // goes, since those catalogues are its own.
  void ClearMaterialCatalogues();
  // The model's catalogue groups: kBarGroup, kStirrupGroup and
  // kMaterialGroup (the first is not used).
  enum : int { kBarGroup = 1, kStirrupGroup = 2, kMaterialGroup = 3 };
  const TGroupCatalogue& GetCatalogueGroup(int index) const { return m_groups.at(size_t(index)); }

  // The design codes, owned; an entry may be empty (a code this program
  // cannot make).
  std::vector<std::unique_ptr<TReferenceRule>>& GetDesignCodes() { return m_designCodes; }
  // The code at the active index; null for none or an empty entry.
  TReferenceRule* GetActiveReferenceRule() const;
  // Makes the index active and tells its code; an empty entry passes the
  // part to the first code there is. -1 or an index beyond the codes
  // changes nothing.
  void SetActiveReferenceRule(int index);
  // Makes the code's entry active: its index, or -1 (the code told -1, the
  // active index kept) when it is not one of the model's.
  int SelectReferenceRule(TReferenceRule* code);
  int GetActiveIndex() const { return m_activeIndex; }

  // What the post-processing beams ask: the codes by index (null beyond
  // them or for an empty entry) and the half-section properties made so
  // far, which live as long as the model and are not stored.
  int GetDesignCodeCount() const override { return int(m_designCodes.size()); }
  TReferenceRule* GetDesignCode(int index) const override;
  // The properties made this way live in the design catalogue and are
  // stored with the model, each with its key.
  int FindHalfSectionProperty(int key) const override;
  void AddHalfSectionProperty(int key, int index) override;
  CCatalogue<TBeamProperty, 1>* GetDesignCatalogue() override { return &m_designCatalogue; }
  // The key stored with a design-catalogue entry; 0 for none.
  int GetStoredValue(int index) const;

protected:
  void ReadExtension(CArchive& ar) override;
  void CommitExtension() override;
  void AbortExtension() override;

private:
  struct Pending;
  void ConvertOldPillars();

  int m_present[3] = {0, 0, 0};
  std::vector<std::unique_ptr<TReferenceRule>> m_designCodes;
  int m_activeIndex = -1;
  CCatalogue<TBeamProperty, 1> m_designCatalogue;
  std::unordered_map<int, int> m_storedValues; // key -> design-catalogue index
  std::unordered_map<int, int> m_indexValues;  // design-catalogue index -> key
  std::unique_ptr<Pending> m_pending;
  std::array<TGroupCatalogue, 4> m_groups{TGroupCatalogue(""), TGroupCatalogue(""), TGroupCatalogue(""),
                                          TGroupCatalogue("")};
  // Set once a file's catalogues took the program's places.
  bool m_ownsCatalogues = false;
};
