/*
 * Checks the registry of check messages, the filling of their formats and the fixed texts of the
 * super beam check. Messages are registered under an ID in a registry shared by the process, then
 * found or exported by it, so the registry test empties it before and after.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "materials/CheckMessages.h"

TEST(CheckMessages, RegistryExportAndReplacement)
{
  FreeCheckMessages();
  EXPECT_EQ(FindCheckMessage(5), nullptr);
  std::ostringstream none;
  ExportCheckMessages(none);
  EXPECT_EQ(none.str(), "");

  // Registered out of order, with ID 5 twice: the export sorts by ID, and the later message
  // replaces the earlier one entirely.
  RegisterCheckMessage(30, 2, "C", "terzo", "c %s");
  RegisterCheckMessage(10, 0, "A", "primo", "a");
  RegisterCheckMessage(20, 1, "B", "secondo", "b %s %s");
  RegisterCheckMessage(5, 1, "X", "vecchio", "x");
  RegisterCheckMessage(5, 3, "Y", "nuovo", "y");
  ASSERT_NE(FindCheckMessage(5), nullptr);
  EXPECT_EQ(FindCheckMessage(5)->GetSymbol(), "Y");
  EXPECT_EQ(FindCheckMessage(5)->GetLevel(), 3);

  std::ostringstream out;
  ExportCheckMessages(out);
  EXPECT_EQ(out.str(), "ID \t Livello \t Simbolo \t Descrizione \t Formato\n"
                       "5\t3\tY\tnuovo\ty\n"
                       "10\t0\tA\tprimo\ta\n"
                       "20\t1\tB\tsecondo\tb %s %s\n"
                       "30\t2\tC\tterzo\tc %s\n");

  FreeCheckMessages();
  std::ostringstream after;
  ExportCheckMessages(after);
  EXPECT_EQ(after.str(), "");
  EXPECT_EQ(FindCheckMessage(10), nullptr);
}

TEST(CheckMessages, FormatTextFillsPlaceholdersInTurn)
{
  // Placeholders without a value stay as they are, surplus values are dropped, and a "%s" inside a
  // value is not filled again.
  const struct {
    const char* format;
    std::vector<std::string> values;
    const char* text;
  } cases[] = {
      {"Nodo %s discorde", {"N3"}, "Nodo N3 discorde"},
      {"%s-%s", {"a", "b"}, "a-b"},
      {"%s e %s", {"uno"}, "uno e %s"},
      {"nessuno", {"x"}, "nessuno"},
      {"%s", {"%s"}, "%s"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TCheckMessage(1, 0, "", "", c.format).FormatText(c.values), c.text) << c.format;
}

TEST(CheckMessages, SuperBeamTexts)
{
  EXPECT_EQ(SuperBeamCheckText(0), "OK");
  EXPECT_EQ(SuperBeamCheckText(2), "Propriet\xC3\xA0 discordi");
  // 7 is the last code with a text; 8 and -1 give an empty string.
  EXPECT_EQ(SuperBeamCheckText(7), "Superbeam presente tra le aste selezionate");
  EXPECT_EQ(SuperBeamCheckText(8), "");
  EXPECT_EQ(SuperBeamCheckText(-1), "");
}
