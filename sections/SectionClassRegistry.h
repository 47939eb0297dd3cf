// Which section class serves a region type in a material: three maps
// (0 steel, 1 concrete, 2 timber) from region type codes to run-time
// classes, filled at start-up by the libraries that own the classes.
#pragma once

struct CRuntimeClass;

// Stores the class under the key in the map of the material (0, 1 or 2),
// replacing an earlier entry; the maps are made on the first call. Another
// material index is ignored.
void RegisterRuntimeClassId(int material, int key, const CRuntimeClass* cls);
// The class stored under the key, or null (also before any registration).
const CRuntimeClass* FindRuntimeClassId(int material, int key);
// True once anything was registered.
bool HasRuntimeClassIdTables();
// Frees the maps at exit.
void FreeRuntimeClassIdTables();
