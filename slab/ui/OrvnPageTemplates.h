// The dialog templates of the slab calculator's eight input pages.
#pragma once

// Registers the templates once; later calls do nothing.
void RegisterOrvnPageTemplates();
