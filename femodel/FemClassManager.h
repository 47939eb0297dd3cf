// Class manager 3: the serialisable classes of the finite-element model and
// of the solver filters, and the version their readers test old files with.
#pragma once

struct CRuntimeClass;
class TClassManager;

constexpr int kFemManagerNumber = 3;
constexpr int kFemClassVersion = 0x080301;

// Positions of the classes in the manager's table.
enum : int {
  fcModelFem = 0,
  fcFilterSt7 = 1,
  fcCombiManager = 2,
  fcNode = 3,
  fcBeam = 4,
  fcForce = 5,
  fcBeamForce = 6,
  fcDistrBeamForce = 7,
  fcPointBeamForce = 8,
  fcBeamProperty = 9,
  fcBeamSolid = 10,
  fcSection = 11,
  fcCoordSystem = 12,
  fcFemClassCount = 13,
};

// Builds the manager with its thirteen classes and registers it as number 3.
// A class that the library does not hold (the Straus7 filter)
// stands as a name-only record until InstallFemClass puts the real one in.
TClassManager* CreateFemClassManager();
// The registered manager, created on first use.
TClassManager* GetFemClassManager();
// Replaces the class at a position of the table: 1, 0 for a bad position.
int InstallFemClass(int position, const CRuntimeClass* cls);
// The version of the file being read as manager 3 holds it.
int GetFemFileVersion();
