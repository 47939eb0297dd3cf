// The program-wide registry of property categories and properties that
// property grids show. Start-up code registers them once; objects answer
// GetProperties with the registered pointers that apply to them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/TaggedValue.h"

struct var_category {
  std::string caption;
  int index = -1;
};

struct var_option {
  // Takes the value's payload; the argument is left empty.
  var_option(const char* caption, TVarValue value);
  var_option(const var_option& other) : caption(other.caption), value(other.value) {}

  std::string caption;
  TVarValue value;
};

class TVarOptionArray {
public:
  int GetSize() const { return int(m_options.size()); }
  const var_option* GetAt(int i) const { return m_options[size_t(i)].get(); }
  void Add(std::unique_ptr<var_option> option) { m_options.push_back(std::move(option)); }
  void RemoveAll() { m_options.clear(); }

private:
  std::vector<std::unique_ptr<var_option>> m_options;
};

struct var_property {
  int category = -1;
  int reserved = 0;
  std::string caption;
  int index = -1;
  int flag = 0;
  std::string description;
  TVarOptionArray options;
};

// A row of an option table; tables end with a row that is not added.
struct var_option_entry {
  const char* caption;
  TVarValue value;
};

var_category* RegisterVarCategory(const char* caption);
// The type hint is not kept.
var_property* RegisterVarProperty(const var_category* category, const char* caption, int typeHint, int flag);
void SetVarPropertyDescription(var_property* property, const char* text);
// False, and nothing added, when an option of that caption is present.
bool AddVarOption(TVarOptionArray& options, const char* caption, TVarValue value);
// Replaces the options with the first rows - 1 entries of the table.
void SetVarPropertyOptions(var_property* property, const var_option_entry* table, int rows);

// The registries; null before the first registration and after the exit clean-up.
const std::vector<std::unique_ptr<var_category>>* GetVarCategories();
const std::vector<std::unique_ptr<var_property>>* GetVarProperties();

void FreeVarProperties();
// At exit, before the framework's clean-up: properties, then categories.
void FreeVarRegistry();
