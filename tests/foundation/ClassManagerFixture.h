// Class managers 1 to 4 as the program registers them, with test classes
// in place of the subsystems' own: manager 2 holds fourteen placeholder
// classes and TTestPart at position 14, manager 3 TTestEntity, manager 4
// TCatElement. The fixture starts and ends with an empty registry.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Parameter.h"

// A serialisable parameter object that counts its live instances.
class TTestPart : public TParameter {
  DECLARE_SERIAL(TTestPart)
public:
  TTestPart() { ++live; }
  ~TTestPart() override { --live; }
  void Serialize(CArchive& ar) override;

  std::int32_t value = 0;
  std::string label;
  static int live;
};

class TTestEntity : public TParameter {
  DECLARE_SERIAL(TTestEntity)
};

// Current versions of managers 1 to 4.
constexpr int kTestVersions[] = {0x090304, 0x080215, 0x080301, 0x091215};

void RegisterTestClassManagers();

class ClassManagerFixture : public testing::Test {
protected:
  ClassManagerFixture();
  ~ClassManagerFixture() override;
};

// Bytes from hexadecimal text; spaces are ignored.
std::vector<std::uint8_t> HexBytes(const std::string& hex);
