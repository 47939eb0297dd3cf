// A section page's shape list walked through: every item chosen in turn.
#pragma once

#include <gtest/gtest.h>

#include <wx/combobox.h>

#include <functional>
#include <string>
#include <vector>

#include "../../materials/ui/PageTestSupport.h"

// The list holds `items` first and `more` items after them; `check` sees the
// page after each of `items` is chosen.
template <class Page>
void ChooseEveryShape(PageTest::HostedPage<Page>& hosted, int id, const std::vector<std::string>& items,
                      unsigned more, const std::function<void(size_t)>& check)
{
  auto* combo = hosted.page->template GetDlgItemAs<wxComboBox>(id);
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->GetCount(), items.size() + more);
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(items[i]);
    EXPECT_EQ(combo->GetString(unsigned(i)).utf8_string(), items[i]);
    hosted.Choose(id, items[i].c_str());
    check(i);
  }
}
