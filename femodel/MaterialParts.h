// Sorting a frame's beams by material: the recognition table that tells
// steel, concrete and timber apart by a property's modulus, the parts that
// hold one material's beams, and the timber beam.
#pragma once

#include <vector>

#include "femodel/PostBeam.h"
#include "femodel/StructuralParts.h"

class CArchive;
struct CRuntimeClass;

// A modulus range [low, high) in pascals and the material it means (-1: a
// range recognised as no material).
struct SRecognizeMaterial {
  int type = -1;
  double low = 0.0;
  double high = 0.0;
  bool operator==(const SRecognizeMaterial&) const = default;
};

// The program-wide table, empty until it is first needed.
std::vector<SRecognizeMaterial>& GetRecognizeMaterialTable();
// An empty table gets steel from 1e11, concrete from 1.8e10, timber from
// 100 Pa; one that holds records keeps them.
void SetRecognizeMaterialDefaults();
void InitRecognizeMaterialTable();
// Empties the table (program exit).
void FreeRecognizeMaterialTable();
// The material of a modulus in the internal stress unit: 1 with its type
// and (unless the type is -1) the beam class of the material at its place
// in the material class manager; 0, type -1 and no class when no record
// covers it or the record's type is not a material.
int RecognizeBeamClass(double modulus, int& type, const CRuntimeClass*& beamClass);
// Record count, then (type, low, high) each. A table that does not read
// whole (a count beyond the bytes, a bound that is not a finite number, a
// type other than -1 to 2) is refused and the table keeps its records.
void SerializeRecognizeMaterialTable(CArchive& ar);

// Positions of the beam classes in the material class manager.
constexpr int kSteelBeamPosition = 40;
constexpr int kConcreteBeamPosition = 0;
constexpr int kWoodBeamPosition = 53;
// The beam class of a material (0-2) as the manager holds it now; null for
// any other.
const CRuntimeClass* GetMaterialBeamClass(int material);

// A part of one material: it takes that material's beams and parts.
template <int Material> class TMaterialKindPart : public TMaterialFemPart {
public:
  TMaterialKindPart() = default;
  TMaterialKindPart(const std::string& name, int id, int kind) : TMaterialFemPart(name, id, kind) {}

  int GetMaterialKind() const override { return Material; }
  // The topmost owner of the same class, following the owners up.
  TPart* GetRootPart() override;
  // A post-processing part of this material, or a part of this class.
  int CanAcceptSubPart(TPart* part) override;
  // A beam of this material's beam class or one derived from it.
  int CanAcceptEntity(TEntity* entity) override;
};

class TSteelPart : public TMaterialKindPart<kMaterialSteel> {
  DECLARE_SERIAL(TSteelPart)
public:
  using TMaterialKindPart::TMaterialKindPart;
};

class TConcretePart : public TMaterialKindPart<kMaterialConcrete> {
  DECLARE_SERIAL(TConcretePart)
public:
  using TMaterialKindPart::TMaterialKindPart;
};

class TWoodPart : public TMaterialKindPart<kMaterialTimber> {
  DECLARE_SERIAL(TWoodPart)
public:
  using TMaterialKindPart::TMaterialKindPart;
};

// A timber member: a post-processing beam shown as "Trave n" with the
// timber image.
class TWoodBeam : public TPostBeam {
  DECLARE_SERIAL(TWoodBeam)
public:
  using TPostBeam::TPostBeam;
  int InsertIntoTree(ITreeControl* tree, TTreeItem parent) override;
};

// Puts the material parts and the timber beam into the material class
// manager at their positions (part of RegisterStructuralPartClasses).
void RegisterMaterialPartClasses();
