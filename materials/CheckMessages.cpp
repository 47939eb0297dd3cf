/*
 * Keeps verification messages in one program-wide map that is created by the first registration
 * and dropped by FreeCheckMessages. Lookup and export treat a registry that does not exist like
 * one without the message, so they can be called at any time. The super-beam texts are a fixed
 * table independent of that registry.
 */
#include "materials/CheckMessages.h"

#include <map>
#include <memory>

namespace {

// Ordered by id, which is the export order.
std::unique_ptr<std::map<int, std::unique_ptr<TCheckMessage>>>& Registry()
{
  static std::unique_ptr<std::map<int, std::unique_ptr<TCheckMessage>>> registry;
  return registry;
}

} // namespace

TCheckMessage::TCheckMessage(int id, int level, std::string symbol, std::string description, std::string format)
    : m_symbol(std::move(symbol)), m_description(std::move(description)), m_format(std::move(format)), m_id(id),
      m_level(level)
{
}

std::string TCheckMessage::FormatText(const std::vector<std::string>& values) const
{
  std::string text;
  std::size_t next = 0, from = 0;
  // Searching resumes behind the placeholder in the format, never in the inserted value, so a
  // value containing "%s" is not expanded again. "a %s b %s" with the single value "1" gives "a 1
  // b %s", and surplus values are ignored.
  for (std::size_t at; (at = m_format.find("%s", from)) != std::string::npos && next < values.size();) {
    text.append(m_format, from, at - from);
    text += values[next++];
    from = at + 2;
  }
  text.append(m_format, from, std::string::npos);
  return text;
}

void RegisterCheckMessage(int id, int level, const std::string& symbol, const std::string& description,
                          const std::string& format)
{
  // Taken by reference, so the map made here becomes the shared one; this also lets registration
  // start afresh after FreeCheckMessages.
  auto& registry = Registry();
  if (!registry)
    registry = std::make_unique<std::map<int, std::unique_ptr<TCheckMessage>>>();
  (*registry)[id] = std::make_unique<TCheckMessage>(id, level, symbol, description, format);
}

// The registry keeps ownership: the pointer dangles once the same id is registered again or
// FreeCheckMessages runs.
const TCheckMessage* FindCheckMessage(int id)
{
  const auto& registry = Registry();
  if (!registry)
    return nullptr;
  const auto it = registry->find(id);
  return it == registry->end() ? nullptr : it->second.get();
}

void ExportCheckMessages(std::ostream& out)
{
  const auto& registry = Registry();
  if (!registry || registry->empty())
    return;
  out << "ID \t Livello \t Simbolo \t Descrizione \t Formato\n";
  for (const auto& [id, message] : *registry)
    out << id << '\t' << message->GetLevel() << '\t' << message->GetSymbol() << '\t' << message->GetDescription()
        << '\t' << message->GetFormat() << '\n';
}

void FreeCheckMessages()
{
  Registry().reset();
}

const std::string& SuperBeamCheckText(int code)
{
  static const std::string texts[8] = {
      "OK",
      "Un solo beam presente.",
      "Proprietà discordi",
      "Asse longitudinale discorde",
      "Nodo di riferimento N3 discorde",
      "Angolo degli assi locali discorde",
      "Offset (strutturale + geometrico) discorde",
      "Superbeam presente tra le aste selezionate",
  };
  static const std::string none;
  // Both results are statics, so the returned reference stays valid; codes such as -1 or 8 give
  // the empty text.
  return code >= 0 && code < 8 ? texts[code] : none;
}
