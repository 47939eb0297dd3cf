// The slab calculator's eight input pages, in tab order.
#pragma once

class CCalcMachineDialog;

// Registers the page classes Area, SubBase, Section, Lunetta, Material,
// Load, Reinforcing and Report (page indexes 0 to 7) with the dialog,
// before its initialisation runs.
void RegisterOrvnPages(CCalcMachineDialog& dialog);
