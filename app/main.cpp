// Start of the program: a framework application with its main window.
#include <wx/wx.h>

namespace {

class MirandelApp : public wxApp {
public:
  bool OnInit() override
  {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Mirandel", wxDefaultPosition, wxSize(800, 600));
    frame->Show();
    return true;
  }
};

} // namespace

wxIMPLEMENT_APP(MirandelApp);
