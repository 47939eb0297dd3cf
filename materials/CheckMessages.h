// Numbered verification messages, the program-wide registry that keeps
// them, and the texts of the super-beam consistency check.
#pragma once

#include <ostream>
#include <string>
#include <vector>

class TCheckMessage {
public:
  TCheckMessage() = default;
  TCheckMessage(int id, int level, std::string symbol, std::string description, std::string format);

  std::string GetSymbol() const { return m_symbol; }
  std::string GetDescription() const { return m_description; }
  std::string GetFormat() const { return m_format; }
  int GetId() const { return m_id; }
  int GetLevel() const { return m_level; }

  // The format text with each "%s" replaced in turn by the next value; a
  // placeholder without a value is left as it stands.
  std::string FormatText(const std::vector<std::string>& values) const;

private:
  std::string m_symbol;
  std::string m_description;
  std::string m_format;
  int m_id = -1;
  int m_level = -1;
};

// Enters a message under its id; a message registered before under the same
// id is deleted.
void RegisterCheckMessage(int id, int level, const std::string& symbol, const std::string& description,
                          const std::string& format);
// The message, or null.
const TCheckMessage* FindCheckMessage(int id);
// Header and one tab-separated line per message in id order; nothing at
// all when no message is registered.
void ExportCheckMessages(std::ostream& out);
void FreeCheckMessages();

// Texts of the super-beam consistency check by result code 0-7; empty for
// any other code.
const std::string& SuperBeamCheckText(int code);
