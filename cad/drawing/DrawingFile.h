// Saving and opening a drawing in its own file form, with the checks the
// curve entities need (a chain link must be answered by its other end).
#pragma once

#include <string>

class CArchive;
class TCadDocument;

// Throws CArchiveException for a damaged drawing and leaves `document`.
void LoadDrawing(TCadDocument& document, CArchive& ar);
// False with a message for the user; a failed save leaves the file as it
// was, a failed open the drawing.
bool SaveDrawingFile(TCadDocument& document, const std::string& path, std::string& error);
bool OpenDrawingFile(TCadDocument& document, const std::string& path, std::string& error);
// Gives the geometry manager's places to the classes a drawing holds (a
// file names each entity by its place), as the program does at start-up.
void PlaceDrawingClasses();
