#include "foundation/VarRegistry.h"

namespace {
std::vector<std::unique_ptr<var_category>>* g_categories = nullptr;
std::vector<std::unique_ptr<var_property>>* g_properties = nullptr;
} // namespace

var_option::var_option(const char* text, TVarValue v) : caption(text ? text : ""), value(std::move(v)) {}

var_category* RegisterVarCategory(const char* caption)
{
  if (!g_categories)
    g_categories = new std::vector<std::unique_ptr<var_category>>;
  auto category = std::make_unique<var_category>();
  category->caption = caption ? caption : "";
  category->index = int(g_categories->size());
  g_categories->push_back(std::move(category));
  return g_categories->back().get();
}

var_property* RegisterVarProperty(const var_category* category, const char* caption, int, int flag)
{
  if (!g_properties)
    g_properties = new std::vector<std::unique_ptr<var_property>>;
  auto property = std::make_unique<var_property>();
  property->category = category ? category->index : -1;
  property->caption = caption ? caption : "";
  property->flag = flag;
  property->index = int(g_properties->size());
  g_properties->push_back(std::move(property));
  return g_properties->back().get();
}

void SetVarPropertyDescription(var_property* property, const char* text)
{
  property->description = text ? text : "";
}

bool AddVarOption(TVarOptionArray& options, const char* caption, TVarValue value)
{
  const std::string text = caption ? caption : "";
  for (int i = 0; i < options.GetSize(); ++i)
    if (options.GetAt(i)->caption == text)
      return false;
  options.Add(std::make_unique<var_option>(caption, std::move(value)));
  return true;
}

void SetVarPropertyOptions(var_property* property, const var_option_entry* table, int rows)
{
  property->options.RemoveAll();
  for (int i = 0; i + 1 < rows; ++i)
    AddVarOption(property->options, table[i].caption, TVarValue(table[i].value));
}

const std::vector<std::unique_ptr<var_category>>* GetVarCategories()
{
  return g_categories;
}

const std::vector<std::unique_ptr<var_property>>* GetVarProperties()
{
  return g_properties;
}

void FreeVarProperties()
{
  delete g_properties;
  g_properties = nullptr;
}

void FreeVarRegistry()
{
  FreeVarProperties();
  delete g_categories;
  g_categories = nullptr;
}
