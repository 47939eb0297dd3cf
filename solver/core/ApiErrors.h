// Result codes of the exported functions and their texts.
#pragma once

namespace Tarq {

enum ApiError {
  kOk = 0,
  kErrUnknown = 1,
  kErrLockedByGeometry = 2,
  kErrNoModel = 3,
  kErrFileRead = 4,
  kErrFileWrite = 5,
  kErrEntityType = 6,
  kErrEntityIndex = 7,
  kErrTruncated = 8,
  kErrAttributeNotFound = 9,
  kErrProblemType = 10,
  kErrProblemNotInitialised = 11,
  kErrNotSolved = 12,
  kErrResultOpen = 13,
  kErrResultClose = 14,
  kErrNoResultBlock = 15,
  kErrProperty = 16,
  kErrLoadCase = 17,
  // Returned without a text of their own.
  // A plate result label that the label lists do not hold.
  kErrNoLabel = 18,
  kErrCoordSysDefinition = 19,
  kErrCoordSysType = 20,
  kErrAttributeToRemove = 21,
  kErrTableKind = 22,
  kErrTableIndex = 23,
  // A call back into the library from the caller's output or stop
  // function, while the export that called it runs.
  kErrBusy = 24,
  // A node tie that cannot hold (ModelAPI_AddTie).
  kErrNodeTie = 25,
  // Memory refused to a solve, or to any export (its text is listed).
  kErrNoMemory = 26,
  kErrFemModelExists = 1000,
  kErrGeoEntityType = 1001,
  kErrGeoEntityIndex = 1002,
  kErrLoopVertexCount = 1003,
  kErrNoVertex = 1004,
  kErrNoRegion = 1005,
  kErrNoGeneratedModel = 1006,
  kErrRegionNotMeshed = 1007,
  kErrMeshNode = 1008,
  kErrMeshElement = 1009,
  kErrGeoProperty = 1010,
  kErrBoundaryEnds = 1011,
  kErrBoundaryNodeCount = 1012,
  kErrSpacing = 1013,
  kErrInvalidLoop = 1014,
  kErrDuplicateVertex = 1015,
  kErrLoopIndex = 1016,
  kErrGeoAttribute = 1017,
  kErrNoBoundary = 2000,
  kErrSelfIntersecting = 2001,
  kErrOpenBoundary = 2002,
  kErrIsolatedVertex = 2003,
};

// The text of a listed code (code page 1252); null for any other code.
const char* ErrorText(int code);
// The text of codes without one, and of -1.
extern const char* const kUndefinedErrorText;

} // namespace Tarq
