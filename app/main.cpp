// Start of the program: the application object runs the program.
#include "app/MirandelApp.h"

wxIMPLEMENT_APP(CMirandelApp);
