#include <gtest/gtest.h>

#include <cstring>

#include "foundation/Parameter.h"
#include "foundation/TaggedValue.h"
#include "foundation/VarRegistry.h"

namespace {

TEST(TaggedValueTest, AssignCopiesThePayloadOfTheTypeAndItsOwnText)
{
  TVarValue text = TVarValue::Text("Rosso");
  TVarValue copy;
  copy.Assign(text);
  text.Clear();
  EXPECT_EQ(text.GetType(), TVarValue::vtEmpty);
  EXPECT_EQ(copy.GetText(), "Rosso");
  // The text held before is freed (the sanitizer sees a leak otherwise),
  // and a value assigned to itself keeps its text.
  copy.Assign(TVarValue::Text("Verde"));
  copy.Assign(copy);
  EXPECT_EQ(copy.GetText(), "Verde");

  struct Case {
    int type;
    int bytes;
  } cases[] = {{2, 1}, {3, 1}, {4, 4}, {11, 4}, {12, 4}, {5, 8}, {7, 8}, {8, 16}, {9, 24}, {10, 32}, {13, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    TVarValue full = TVarValue::Int(0, c.type);
    std::memset(full.Payload(), 0xAB, 32);
    TVarValue out;
    out.Assign(full);
    EXPECT_EQ(out.GetType(), c.type);
    int copied = 0;
    while (copied < 32 && out.Payload()[copied] == 0xAB)
      ++copied;
    EXPECT_EQ(copied, c.bytes);
  }
}

TEST(TaggedValueTest, InputValuesCopyAndShowTheirPayload)
{
  int target = 0;
  TInputValue pointer;
  pointer.SetPointer(&target);
  TInputValue copy(pointer);
  // All eight bytes of the pointer survive the copy.
  EXPECT_EQ(copy.GetPointer(), &target);

  TInputValue point;
  point.SetPoint(T3DPoint(1, 2.5, -3));
  EXPECT_EQ(point.GetType(), TInputValue::ivPoint);
  EXPECT_EQ(point.AsDouble(), 0.0);
  TInputValue window;
  window.SetWindowPoint(10, 20);
  TInputValue text;
  text.SetText("ciao");
  TInputValue two;
  const double pair[2] = {0.5, 100};
  two.SetDoubles(pair, 2);
  TInputValue integer;
  integer.SetInt(-7);
  TInputValue real;
  real.SetDouble(1.5);
  EXPECT_EQ(integer.AsDouble(), -7.0);

  struct Case {
    const TInputValue* value;
    const char* text;
  } cases[] = {{&integer, "-7"}, {&real, "1.50"},        {&two, "[0.50,100.00]"}, {&point, "[1.00,2.50,-3.00]"},
               {&text, "ciao"},  {&window, ""},          {&pointer, ""}};
  for (const Case& c : cases) {
    std::string out = "x";
    c.value->GetText(out);
    EXPECT_EQ(out, c.text);
  }
  TInputValue self;
  self.SetText("stesso");
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wself-assign-overloaded" // self-assignment is what is tested
#endif
  self = self;
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
  std::string out;
  self.GetText(out);
  EXPECT_EQ(out, "stesso");
}

TEST(TaggedValueTest, SubstituteParametersStopsWhereValuesRunOut)
{
  std::vector<TInputValue> values(1);
  values[0].SetInt(3);
  std::string out;
  SubstituteParameters(out, "Da %s a %s fine", values);
  EXPECT_EQ(out, "Da 3");
  values.emplace_back().SetText("B");
  SubstituteParameters(out, "Da %s a %s fine", values);
  EXPECT_EQ(out, "Da 3 a B fine");
  SubstituteParameters(out, "Niente", {});
  EXPECT_EQ(out, "Niente");
}

class RegistryTest : public testing::Test {
protected:
  ~RegistryTest() override { FreeVarRegistry(); }
};

TEST_F(RegistryTest, RegistersCategoriesPropertiesAndOptionTables)
{
  var_category* general = RegisterVarCategory("Generale");
  var_category* geometry = RegisterVarCategory("Geometria");
  EXPECT_EQ(geometry->index, 1);
  var_property* colour = RegisterVarProperty(general, "Colore", 12, 0);
  SetVarPropertyDescription(colour, "Colore dell'entità");
  const var_option_entry colours[] = {{"Rosso", TVarValue::Color(255)},
                                      {"Blue", TVarValue::Color(0xFF0000)},
                                      {"Verde", TVarValue::Color(0x00FF00)},
                                      {"", TVarValue::Int(0)}};
  SetVarPropertyOptions(colour, colours, 4);
  ASSERT_EQ(colour->options.GetSize(), 3);
  EXPECT_EQ(colour->options.GetAt(1)->caption, "Blue");
  EXPECT_EQ(colour->options.GetAt(1)->value.GetInt(), 0xFF0000);
  EXPECT_EQ(colour->options.GetAt(1)->value.GetType(), TVarValue::vtColor);
  // The table keeps its own values.
  EXPECT_EQ(colours[0].value.GetInt(), 255);

  var_property* group = RegisterVarProperty(general, "Gruppo", 4, 1);
  var_property* x = RegisterVarProperty(geometry, "X iniziale", 5, 0);
  SetVarPropertyOptions(x, colours + 3, 1);
  EXPECT_EQ(x->options.GetSize(), 0);
  EXPECT_EQ(group->index, 1);
  EXPECT_EQ(group->flag, 1);
  EXPECT_EQ(x->category, 1);
  SetVarPropertyDescription(group, nullptr);
  EXPECT_EQ(group->description, "");

  EXPECT_FALSE(AddVarOption(colour->options, "Rosso", TVarValue::Color(1)));
  EXPECT_EQ(colour->options.GetAt(0)->value.GetInt(), 255);
  EXPECT_TRUE(AddVarOption(colour->options, "Nero", TVarValue::Text("0")));

  FreeVarRegistry();
  EXPECT_EQ(GetVarProperties(), nullptr);
  EXPECT_EQ(GetVarCategories(), nullptr);
  FreeVarRegistry(); // nothing left to free
}

// A line-like object with a colour property.
class TColoured : public TParameter {
public:
  std::uint32_t colour = 0;
  const var_property* property = nullptr;
  int GetProperties(std::vector<var_property*>& list) override
  {
    list.push_back(const_cast<var_property*>(property));
    return 1;
  }
  int GetPropertyValue(const var_property* p, TVarValue& value) override
  {
    if (p != property)
      return 0;
    value = TVarValue::Color(colour);
    return 1;
  }
  int SetPropertyValue(const var_property* p, TVarValue value) override
  {
    if (p != property)
      return TParameter::SetPropertyValue(p, std::move(value));
    colour = value.GetType() == TVarValue::vtColor ? std::uint32_t(value.GetInt()) : 0xFF000000;
    return 1;
  }
};

TEST_F(RegistryTest, ObjectsExchangePropertyValuesThroughTheRegistry)
{
  TParameter base;
  std::vector<var_property*> list;
  TVarValue v;
  EXPECT_EQ(base.GetProperties(list), 0);
  EXPECT_EQ(base.GetPropertyValue(nullptr, v), 0);
  EXPECT_EQ(base.SetPropertyValue(nullptr, TVarValue::Text("x")), 0);
  EXPECT_EQ(base.QueryParameter(1), 0);

  TColoured line;
  line.property = RegisterVarProperty(RegisterVarCategory("Generale"), "Colore", 12, 0);
  ASSERT_EQ(line.GetProperties(list), 1);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(line.SetPropertyValue(list[0], TVarValue::Color(0x00FF00)), 1);
  ASSERT_EQ(line.GetPropertyValue(list[0], v), 1);
  EXPECT_EQ(v.GetInt(), 0x00FF00);
  line.SetPropertyValue(list[0], TVarValue::Int(5));
  EXPECT_EQ(line.colour, 0xFF000000u);
}

} // namespace
