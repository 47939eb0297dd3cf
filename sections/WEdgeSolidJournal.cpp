// A face's record in the command journal.
#include <cstdint>
#include <vector>

#include "foundation/CommandJournal.h"
#include "sections/WEdgeSolid.h"

// Writes a one-byte corner count and then that many vertex numbers while recording. Undoing and
// redoing reach the same call but read the record back, so both directions must agree on this
// layout.
int TFace::SaveToJournal(TCommandJournal* journal)
{
  if (!journal)
    return 1;
  switch (journal->GetState()) {
  case TCommandJournal::recording: {
    const std::uint8_t count = std::uint8_t(m_count);
    journal->Write(&count, 1);
    for (int i = 0; i < m_count; ++i)
      journal->WriteInt(GetCorner(i));
    return 1;
  }
  case TCommandJournal::undoing:
  case TCommandJournal::redoing:
    return LoadFromJournal(journal);
  default:
    return 1;
  }
}

int TFace::LoadFromJournal(TCommandJournal* journal)
{
  if (!journal)
    return 1;
  std::uint8_t count = 0;
  journal->Read(&count, 1);
  // The whole record is read before anything changes.
  std::vector<int> corners(count);
  for (int& c : corners)
    c = journal->ReadInt();
  // Fewer than three corners or a negative one fails with 0, leaving m_journalCorners as it was.
  if (count < 3)
    return 0;
  for (int c : corners)
    if (c < 0)
      return 0;
  m_journalCorners = std::move(corners);
  return 1;
}
