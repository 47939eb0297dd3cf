// The reinforcement's direction names follow the vertical of the model the
// program reads, and stay when a model is refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "femodel/FakeFilter.h"
#include "femodel/FrameFixture.h"
#include "femodel/FemClassManager.h"
#include "femodel/ModelFem.h"
#include "foundation/CadDocumentInterface.h"
#include "foundation/GlobalVertical.h"
#include "foundation/Part.h"
#include "platform/core/Archive.h"
#include "rcsection/RodPosition.h"

namespace {

// A model record written with the given vertical.
std::vector<std::uint8_t> ModelWithVertical(const T3DPoint& vertical)
{
  TModelFem model;
  model.Init("M");
  model.SetFilter(std::make_unique<FakeFilter>(), 1);
  const T3DPoint saved = GetGlobalVertical();
  GetGlobalVertical() = vertical;
  CArchive out;
  model.Serialize(out);
  GetGlobalVertical() = saved;
  SetCurrentModelFem(nullptr);
  SetCurrentFilterFem(nullptr);
  return out.Bytes();
}

TEST(ModelVertical, DirectionNamesFollowTheModelRead)
{
  InstallFemClass(fcFilterSt7, RUNTIME_CLASS(FakeFilter));
  FakeFilter::connectAnswer = FakeFilter::openAnswer = 1;
  FakeFilter::resultType = 0;
  TestDocument document;
  std::string name;
  ASSERT_TRUE(IsGlobalZUp()); // the start-up vertical is Z
  GetDirectionName(name);
  EXPECT_EQ(name, "YY");

  const struct {
    T3DPoint vertical;
    bool zUp;
    const char* name;
    const char* label;
  } cases[] = {
      {T3DPoint(0, 1, 0), false, "ZZ", "Dir.ZZ"},
      {T3DPoint(0, 0, 1), true, "YY", "Dir.YY"},
      {T3DPoint(0, 0, -1), false, "ZZ", "Dir.YY"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> bytes = ModelWithVertical(c.vertical);
    TModelFem read;
    CArchive in(bytes);
    read.Serialize(in);
    EXPECT_EQ(IsGlobalZUp(), c.zUp);
    GetDirectionName(name);
    EXPECT_EQ(name, c.name);
    GetDirectionLabel(name, 6);
    EXPECT_EQ(name, c.label);

    // A model whose solver files cannot be opened keeps the last one's.
    FakeFilter::openAnswer = 0;
    TModelFem refused;
    CArchive again(ModelWithVertical(T3DPoint(1, 0, 0)));
    EXPECT_THROW(refused.Serialize(again), CArchiveException);
    EXPECT_EQ(IsGlobalZUp(), c.zUp);
    FakeFilter::openAnswer = 1;
    SetCurrentModelFem(nullptr);
    SetCurrentFilterFem(nullptr);
  }
  GetGlobalVertical() = T3DPoint(0, 0, 1);
  GetFemClassManager()->ResetFileVersion();
}

} // namespace
