// Readers of the member components: the vertical and horizontal forces of
// concrete beams (turned to the beam's own axes) and the verification state
// of each member as a colour plot.
#pragma once

#include "results/ResultComponents.h"

// "Taglio Vert." ... "Momento Oriz." (ids 20-23) through the beam force readers.
int DesignComponentValue(TBeamValue* c, TBeam& beam, int* count, const CFemViewSetting& settings);
int DesignComponentRange(TBeamValue* c, TBeam& beam, double* max, double* min);

// The state of a beam's verification record for the current design code
// (0 "Da verificare" ... 5 "Verificato (*avvisi)"), or -1 when the beam is
// not a verified member or has no record. The post-processing model sets it.
using TMemberStateSource = int (*)(TBeam& beam);
void SetMemberStateSource(TMemberStateSource source);

// "Stato asta" (id 40): 0 to check, 1 verified, 2 not verified or not checkable.
int MemberStateValue(TBeamValue* c, TBeam& beam, int* count, const CFemViewSetting& settings);
int MemberStateRange(TBeamValue* c, TBeam& beam, double* max, double* min);
// Marks every vertex of the beam's section solid with the state (0, 1, 2).
int MemberStateVerification(TBeamValue* c, TBeam& beam, int* count, const CFemViewSetting& settings);
int MemberStateLegend(TBeamValue* c, std::vector<std::string>& texts, std::vector<int>& colours);
// The three legend colours (0x00BBGGRR); the member-state page may change them.
int* GetMemberStateColours();
