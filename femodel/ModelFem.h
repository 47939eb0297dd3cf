// The program-side finite-element model: nodes, elements, coordinate
// systems, property catalogues, load cases and the solver filter that fills
// it. One model is current at a time; entities reach their nodes,
// properties and results through it.
#pragma once

#include <climits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "femodel/BeamProperty.h"
#include "femodel/PlateProperty.h"
#include "foundation/GeometryTypes.h"
#include "foundation/GlobalVertical.h"
#include "materials/Catalogue.h"

class TBeam;
class TBrick;
class TCombiManager;
class TCoordSystem;
class TFilterFem;
class TMaxMinManager;
class TNode;
class TPlate;
class TRegion;
class TSection;
class TFemEntity;

CATALOGUE_ELEMENT_CLASS(TBeamProperty)

// Ownership bits: the kinds of entity that Clear deletes and Update refreshes.
enum : unsigned {
  fmNodes = 1,
  fmBeams = 2,
  fmPlates = 4,
  fmBricks = 8,
  fmLinks = 16,
};

// CreateSection's material kind when the caller forces none.
constexpr int kNoForcedMaterial = -1;

// Asks AddBeamProperty and AddPlateProperty for a new number.
constexpr int kNewPropertyNumber = INT_MAX;

class TModelFem : public CObject {
  DECLARE_SERIAL(TModelFem)
public:
  TModelFem();
  // Clears the current model and filter only when they are this model's.
  ~TModelFem() override;
  TModelFem(const TModelFem&) = delete;
  TModelFem& operator=(const TModelFem&) = delete;

  // The model record. Reading needs the current document's entity map; a
  // file that cannot be read whole leaves the model, the current model and
  // filter and the vertical direction as they were.
  void Serialize(CArchive& ar) override;
  virtual void Clear();
  virtual void DeleteAllEntities();
  virtual int Update();
  virtual int Init(const std::string& name);
  virtual std::string GetDesignCodeName() const { return {}; }
  virtual std::unique_ptr<TSection> CreateSection(int regionType, std::unique_ptr<TRegion> region,
                                                  double material, int materialKind);
  virtual int IsConcreteMaterial(double material) const
  {
    (void)material;
    return 0;
  }
  virtual TCombiManager* GetLoadCaseManager(int primary) const;
  virtual int ConvertBeamsByMaterial() { return 1; }

  int SetFilter(std::unique_ptr<TFilterFem> filter, int connect);
  int SetPathName(const std::string& path);
  int LoadModel(const std::string& path, int options);
  int ExportModel(const std::string& path, int options);
  int HasResultFile() const;
  // Path of the file being read: the name becomes it without its extension.
  void SetReadPath(const std::string& path) { m_readPath = path; }

  const std::string& GetName() const { return m_name; }
  std::vector<TNode*>& GetNodes() { return m_nodes; }
  const std::vector<TNode*>& GetNodes() const { return m_nodes; }
  std::vector<TBeam*>& GetBeams() { return m_beams; }
  const std::vector<TBeam*>& GetBeams() const { return m_beams; }
  std::vector<TPlate*>& GetPlates() { return m_plates; }
  std::vector<TBrick*>& GetBricks() { return m_bricks; }
  std::vector<TFemEntity*>& GetLinks() { return m_links; }
  std::vector<std::unique_ptr<TCoordSystem>>& GetCoordSystems() { return m_systems; }
  // The meshing geometry (TGeoVertex, TGeoRegion), owned by the model.
  std::vector<TFemEntity*>& GetGeoVertices() { return m_geoVertices; }
  const std::vector<TFemEntity*>& GetGeoVertices() const { return m_geoVertices; }
  std::vector<TFemEntity*>& GetGeoRegions() { return m_geoRegions; }
  const std::vector<TFemEntity*>& GetGeoRegions() const { return m_geoRegions; }
  int GetBeamCount() const { return int(m_beams.size()); }
  TBeam* GetBeam(int i) const { return m_beams[size_t(i)]; }
  CCatalogue<TBeamProperty, 1>& GetBeamProperties() { return m_beamProperties; }
  CCatalogue<TPlateProperty, 0>& GetPlateProperties() { return m_plateProperties; }
  CCatalogue<TBrickProperty, 0>& GetBrickProperties() { return m_brickProperties; }
  int GetBeamPropertyCount() const { return m_beamProperties.GetItemCount(); }
  int GetPlatePropertyCount() const { return m_plateProperties.GetItemCount(); }
  TFilterFem* GetFilter() const { return m_filter.get(); }
  TMaxMinManager* GetBeamMaxMinManager() const { return m_resultManagers[1].get(); }
  TMaxMinManager* GetPlateMaxMinManager() const { return m_resultManagers[2].get(); }
  // Another result file was opened or the open one closed: the extreme
  // values kept by the managers are stale.
  void ResultsChanged();
  double GetStoredMaxBeamLength() const { return m_maxBeamLength; }
  unsigned GetOwnershipMask() const { return m_mask; }
  void SetOwnershipMask(unsigned mask) { m_mask = mask; }

  // The index of the property with that number, made when missing;
  // kNewPropertyNumber makes one numbered after the largest number.
  int AddBeamProperty(int number);
  TBeamProperty* FindBeamProperty(int key, int byNumber) const;
  int GetBeamPropertyIndex(int number) const;
  int RemoveBeamProperty(int key, int byNumber);
  void RebuildSectionSolids();
  int AddPlateProperty(int number);
  TPlateProperty* FindPlateProperty(int key, int byNumber) const;

  int AddBeam(TBeam* beam);
  int RemoveBeam(TBeam* beam);
  int RemoveNode(TNode* node);
  T3DBox GetExtents() const;

  double ComputeMaxBeamLength();
  double GetMaxBeamLength();
  double GetForceScale(int kind);

protected:
  void ClearModel();
  void MakeResultManagers();
  // A derived model's record follows this one. ReadExtension reads it aside
  // before anything changes (it may throw); CommitExtension takes it once
  // this record is in place and the model is current; AbortExtension drops
  // it when the solver files cannot be opened after all.
  virtual void ReadExtension(CArchive& ar) { (void)ar; }
  virtual void CommitExtension() {}
  virtual void AbortExtension() {}

  unsigned m_mask = 0;
  std::unique_ptr<TCombiManager> m_secondaryCases;
  std::unique_ptr<TCombiManager> m_cases;
  std::unique_ptr<TFilterFem> m_filter;
  std::string m_name;
  std::vector<TNode*> m_nodes;
  std::vector<TBeam*> m_beams;
  std::vector<TPlate*> m_plates;
  std::vector<TBrick*> m_bricks;
  std::vector<TFemEntity*> m_links;
  std::vector<std::unique_ptr<TCoordSystem>> m_systems;
  CCatalogue<TBeamProperty, 1> m_beamProperties;
  CCatalogue<TPlateProperty, 0> m_plateProperties;
  CCatalogue<TBrickProperty, 0> m_brickProperties;
  std::vector<TFemEntity*> m_geoVertices;
  std::vector<TFemEntity*> m_geoRegions;
  double m_maxBeamLength = 0.0;
  std::unordered_map<int, int> m_beamPropertyMap;
  std::unordered_map<int, int> m_platePropertyMap;
  std::unique_ptr<TMaxMinManager> m_resultManagers[4];
  std::string m_readPath;
};

TModelFem* GetCurrentModelFem();
void SetCurrentModelFem(TModelFem* model);
// Counts the changes of results that what was worked out from them must
// follow: another result file, other envelopes.
unsigned GetResultsGeneration();
void NoteResultsChanged();
TFilterFem* GetCurrentFilterFem();
void SetCurrentFilterFem(TFilterFem* filter);
