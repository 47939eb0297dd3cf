// A bar told that it changed has every window under the main window hear
// of its beam's part.
#include <gtest/gtest.h>

#include <vector>

#include <wx/frame.h>

#include "RodFixture.h"
#include "beams/ui/BarsChangedEvent.h"
#include "platform/ui/WinApp.h"
#include "support/GuiTest.h"

TEST(BarsChangedEvent, ReachesEveryWindowUnderTheMainWindow)
{
  auto* frame = new wxFrame(nullptr, wxID_ANY, "bars");
  AfxGetApp()->SetMainWnd(frame);
  wxWindow* deep = new wxWindow(new wxWindow(frame, wxID_ANY), wxID_ANY);
  wxWindow* near = new wxWindow(frame, wxID_ANY);
  std::vector<void*> heardDeep, heardNear;
  deep->Bind(EVT_BEAM_BARS_CHANGED, [&](wxCommandEvent& e) { heardDeep.push_back(e.GetClientData()); });
  near->Bind(EVT_BEAM_BARS_CHANGED, [&](wxCommandEvent& e) { heardNear.push_back(e.GetClientData()); });
  InstallBarsChangedBroadcast();
  {
    ConcreteFrame model;
    TLinearPart* part = model.Part("Travata");
    TConcreteBeam* beam =
        model.Beam(model.Node(0, 0, 0), model.Node(5, 0, 0), model.Rectangle(0.3, 0.5), part);
    GiveConcreteSection(*beam, 0.3, 0.5);
    auto rod = StraightRod(0, 5, {Bar(0, 0, 16, int(0x80010000u))});
    rod->Notify(3, 0, 0);
    EXPECT_TRUE(heardDeep.empty()) << "a bar without beam tells no window";
    rod->SetOwnerBeam(beam);
    rod->Notify(3, 0, 0);
    EXPECT_EQ(heardDeep, std::vector<void*>{part});
    EXPECT_EQ(heardNear, std::vector<void*>{part});
  }
  SetRodChangedListener(nullptr);
  AfxGetApp()->SetMainWnd(nullptr);
  frame->Destroy();
  GuiTest::Pump();
}
