// The framework's clean-up at program exit. It frees the program-wide
// tables in a fixed order: the unit groups, the drawing tables (vector
// fonts and stock pens), the command classes, the command-name maps, the
// DXF entity classes and last the class managers. Subsystems above the
// framework own some of these; they hand their clean-up in when they
// build their tables.
#pragma once

enum EFrameworkCleanup : int {
  fcDrawingTables = 0,
  fcCommandClasses = 1,
  fcCommandNames = 2,
  fcDxfClasses = 3,
  fcCleanupStages = 4,
};

// Sets the clean-up of one stage (null clears it).
void SetFrameworkCleanup(int stage, void (*cleanup)());

// Runs the clean-up in order; each stage's function runs once and is then
// forgotten.
void ShutdownFramework();
