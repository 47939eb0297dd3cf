// The road from the positions dialog to the bars of a beam: a side made
// shorter in the dialog leaves bar keys beyond its row, and re-placing the
// bars from the layout skips those.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <wx/dialog.h>

#include "detailing/ui/RodPoserDialogs.h"
#include "materials/MaterialClassManager.h"
#include "materials/RodPoser.h"
#include "materials/SteelRodProperty.h"
#include "platform/core/MessageSink.h"
#include "support/GuiTest.h"

#include "../../beams/RodFixture.h"

using namespace Platform;

namespace {

constexpr int kBottom = 0x8001;
constexpr int kBottomBar = int(0x80010000u);

TEST(RodPoserReplace, ShortenedSideLeavesKeysBeyondTheRow)
{
  EnsureMaterialClassManager();
  ConcreteFrame frame;
  TConcreteBeam* beam = frame.Beam(frame.Node(0, 0, 0), frame.Node(6, 0, 0), frame.Rectangle(0.3, 0.5));
  StandUpright(frame, *beam);
  GiveConcreteSection(*beam, 0.3, 0.5);
  TConcreteSection* section = beam->GetConcreteSection();
  ASSERT_NE(section, nullptr);
  auto item = CoveredLayout(section, 0.03);
  // The bottom row: four positions with a bar between each two, 7 bars.
  item->m_poser->SetEvenRow(0, 4, 1);
  TRodPropertyCatalogue* catalogue = GetRodPropertyCatalogue(section->GetRegionType());
  ASSERT_NE(catalogue, nullptr);
  const int index = catalogue->Add(std::move(item));
  TSteelRodProperty* layout = catalogue->GetAt(index);
  ASSERT_EQ(layout->m_poser->CountBars(0, section), 7);

  std::vector<SRodDef> bars;
  for (int k = 0; k < 7; ++k)
    bars.push_back(Bar(0, 0, 16, kBottomBar | k));
  auto rod = StraightRod(0, 6, bars);
  rod->SideCode = kBottom;
  rod->RodIndex = index;
  rod->SetOwnerBeam(beam);
  ASSERT_EQ(rod->GetRodProperty(), layout);
  rod->Notify(3, 0, 0);
  const TRodDefList before = rod->Groups[0]->GetDefs();

  // Two positions with three bars between: 5 bars on the side.
  GuiTest::RecordedMessages messages;
  messages.answer = IDYES;
  {
    GuiTest::ModalAnswer answer([&](wxDialog* w) {
      auto* d = dynamic_cast<CDlgSetRodPoserType*>(w);
      d->SetFixedPositions(2);
      d->SendCommand(IDOK);
      return IDOK;
    });
    CDlgSetRodPoserType dialog(layout, section, 0);
    ASSERT_EQ(dialog.DoModal(), IDOK);
  }
  ASSERT_EQ(layout->m_poser->CountBars(0, section), 5);

  rod->Notify(3, 0, 0);
  const TRodDefList& after = rod->Groups[0]->GetDefs();
  ASSERT_EQ(after.size(), 7u);
  for (size_t k = 0; k < 7; ++k) {
    EXPECT_TRUE(std::isfinite(after[k].position.x) && std::isfinite(after[k].position.y)) << k;
    if (k >= 5) {
      EXPECT_EQ(after[k].position, before[k].position) << "key beyond the row kept its place " << k;
    }
  }
  // The five keys of the row moved to the new spacing: the ends stay, the
  // second bar moves in.
  EXPECT_NEAR(after[0].position.x, before[0].position.x, 1e-12);
  EXPECT_GT(std::fabs(after[1].position.x - before[1].position.x), 1e-6);
}

} // namespace
