// The fixed vocabulary of results: the groups in which the result dialog
// shows components, and every standard plate and beam component.
#pragma once

// Group indices in creation order.
enum : int {
  rgDisplacements, rgStresses, rgStrains, rgForces, rgMoments, rgCurvatures,
  rgTemperature, rgFlux, rgTemperatureGradient, rgNeumann,
  rgBeamForces, rgBeamStresses, rgBeamState,
};

// Creates the groups and components in their fixed order, and installs the
// extreme-value managers' factory. Called once at start-up, before any
// other component is registered (the "Globale" of each kind must exist
// first: later components copy it as their colouring component).
void RegisterResultComponents();
// Deletes every component and group (at exit).
void FreeResultComponents();
