/*
 * Records executed commands as steps in a byte stream, and replays them backwards for undo and
 * forwards for redo. ExecuteAndRecord writes a step at m_head while the command adds its entries
 * through BeginRecord and EndRecord; Undo moves the head back over a step and Redo forward over
 * it, so the bytes after the head are the redoable steps. Entries name their command by its index
 * in the class registry, so that order must not change while a journal is in use. The streams
 * report failures by throwing TJournalStreamError.
 */
#include "foundation/CommandJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

#include "foundation/CadDocumentInterface.h"
#include "foundation/FrameworkShutdown.h"
#include "foundation/Part.h"
#include "platform/core/Files.h"

IMPLEMENT_DYNAMIC(TCommand, CObject)
IMPLEMENT_COMMAND_CLASS(TCommandSetActivePart)
IMPLEMENT_COMMAND_CLASS(TCommandDeleteSelection)
IMPLEMENT_COMMAND_CLASS(TCommandOpenFile)

// ---- streams

std::int64_t TMemoryJournalStream::Seek(std::int64_t offset, int from)
{
  // Anything but `end` counts from the start. A position past the end is accepted: a Write there
  // fills the gap with zeros, a Read there throws.
  const std::int64_t pos = (from == end ? GetLength() : 0) + offset;
  if (pos < 0)
    throw TJournalStreamError("seek before the start of the journal");
  m_pos = pos;
  return m_pos;
}

void TMemoryJournalStream::Read(void* buffer, size_t n)
{
  // The position is tested first: SetLength can leave it past the end, and the difference would
  // then turn into a huge unsigned number.
  if (m_pos > GetLength() || n > size_t(GetLength() - m_pos))
    throw TJournalStreamError("read past the end of the journal");
  std::memcpy(buffer, m_bytes.data() + m_pos, n);
  m_pos += std::int64_t(n);
}

void TMemoryJournalStream::Write(const void* buffer, size_t n)
{
  const size_t endPos = size_t(m_pos) + n;
  if (endPos > m_bytes.size())
    m_bytes.resize(endPos);
  std::memcpy(m_bytes.data() + m_pos, buffer, n);
  m_pos = std::int64_t(endPos);
}

void TMemoryJournalStream::SetLength(std::int64_t length)
{
  // The position stays where it was, so callers seek after shortening.
  m_bytes.resize(size_t(std::max<std::int64_t>(length, 0)));
}

TFileJournalStream::TFileJournalStream()
{
  std::string folder, message;
  if (!Platform::GetTempFolder(folder, message))
    throw TJournalStreamError(message);
  std::string path = folder;
  if (!path.empty() && path.back() != '/')
    path += '/';
  path += "journalXXXXXX";
  // mkstemp makes the file new, for this user only (0600).
  m_fd = mkstemp(path.data());
  if (m_fd < 0)
    throw TJournalStreamError("cannot create the command journal in " + folder);
  // mkstemp has replaced the X's in place, so this is the file's real name, which the destructor
  // needs to remove it.
  m_path = path;
}

TFileJournalStream::~TFileJournalStream()
{
  if (m_fd >= 0) {
    close(m_fd);
    unlink(m_path.c_str());
  }
}

std::int64_t TFileJournalStream::GetPosition() const
{
  return lseek(m_fd, 0, SEEK_CUR);
}

std::int64_t TFileJournalStream::Seek(std::int64_t offset, int from)
{
  const off_t pos = lseek(m_fd, offset, from == end ? SEEK_END : SEEK_SET);
  if (pos < 0)
    throw TJournalStreamError("cannot seek in the command journal");
  return pos;
}

void TFileJournalStream::Read(void* buffer, size_t n)
{
  auto* p = static_cast<char*>(buffer);
  // read may deliver less than asked for, so the loop goes on until n bytes are there. An end of
  // file before that is an error, as a record is expected to be whole.
  while (n > 0) {
    const ssize_t got = read(m_fd, p, n);
    if (got <= 0)
      throw TJournalStreamError("cannot read the command journal");
    p += got;
    n -= size_t(got);
  }
}

void TFileJournalStream::Write(const void* buffer, size_t n)
{
  const auto* p = static_cast<const char*>(buffer);
  // write may take only part of the buffer; the rest follows in the next round.
  while (n > 0) {
    const ssize_t put = write(m_fd, p, n);
    if (put <= 0)
      throw TJournalStreamError("cannot write the command journal");
    p += put;
    n -= size_t(put);
  }
}

std::int64_t TFileJournalStream::GetLength() const
{
  struct stat st;
  if (fstat(m_fd, &st) != 0)
    throw TJournalStreamError("cannot read the command journal");
  return st.st_size;
}

void TFileJournalStream::SetLength(std::int64_t length)
{
  if (ftruncate(m_fd, length) != 0)
    throw TJournalStreamError("cannot shorten the command journal");
}

// ---- registry and names

namespace {
// Plain pointers that start as null before any constructor runs, so registrars in other files can
// use them during static initialisation, whatever the order.
std::vector<const CRuntimeClass*>* g_commandClasses = nullptr;
std::map<std::string, const CRuntimeClass*>* g_commandNames = nullptr;
std::map<std::string, std::string>* g_commandAliases = nullptr;

std::string UpperCase(std::string text)
{
  for (char& c : text)
    c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The command of a registered class, or null.
std::unique_ptr<TCommand> CreateCommand(int index)
{
  const CRuntimeClass* cls = GetCommandClass(index);
  if (!cls)
    return nullptr;
  CObject* object = cls->CreateObject();
  // An object that is not a command is deleted here, since the failed cast would otherwise lose
  // it.
  auto* command = dynamic_cast<TCommand*>(object);
  if (!command)
    delete object;
  return std::unique_ptr<TCommand>(command);
}

// ReadStep applies this to each entry, and ReplayEntry and ListCommandNames rely on it when they
// use the result of CreateCommand without a null test.
bool ValidCommandClass(int index)
{
  const CRuntimeClass* cls = GetCommandClass(index);
  return cls && cls->m_pfnCreateObject && cls->IsDerivedFrom(RUNTIME_CLASS(TCommand));
}

// Back to idle on every way out, exceptions included.
struct IdleOnExit {
  int& state;
  ~IdleOnExit() { state = TCommandJournal::idle; }
};

// Back to the head on every way out of a replay, so that the next step is
// written there; ExecuteAndRecord seeks there too, should this fail.
struct HeadOnExit {
  // Both are references: after a successful Undo or Redo the seek goes to the new head, after a
  // failed one to the old.
  IJournalStream& stream;
  const std::int64_t& head;
  ~HeadOnExit()
  {
    try {
      // An exception must not leave a destructor, least of all while another one is on its way, as
      // that would end the program.
      stream.Seek(head, IJournalStream::begin);
    } catch (const TJournalStreamError&) {
    }
  }
};

const struct FrameworkCommandsAtStart {
  FrameworkCommandsAtStart() { RegisterFrameworkCommands(); }
} g_frameworkCommands;
} // namespace

// The answer is the index that entries store. Registering a class again does not find the old
// index but adds another.
int RegisterCommandClass(const CRuntimeClass* cls)
{
  if (!g_commandClasses)
    g_commandClasses = new std::vector<const CRuntimeClass*>;
  g_commandClasses->push_back(cls);
  return int(g_commandClasses->size()) - 1;
}

const CRuntimeClass* GetCommandClass(int index)
{
  if (!g_commandClasses || index < 0 || index >= int(g_commandClasses->size()))
    return nullptr;
  return (*g_commandClasses)[size_t(index)];
}

// The index stays the same, so entries already recorded are replayed by the new class, which has
// to read the same data.
int ReplaceCommandClass(int index, const CRuntimeClass* cls)
{
  if (!g_commandClasses || index < 0 || index >= int(g_commandClasses->size()) || !cls)
    return 0;
  (*g_commandClasses)[size_t(index)] = cls;
  return 1;
}

int GetCommandClassCount()
{
  return g_commandClasses ? int(g_commandClasses->size()) : 0;
}

void FreeCommandClasses()
{
  delete g_commandClasses;
  // Null again, so a later registration starts a fresh list from index 0.
  g_commandClasses = nullptr;
}

void RegisterCommandName(const std::string& name, const CRuntimeClass* cls)
{
  if (!g_commandNames)
    g_commandNames = new std::map<std::string, const CRuntimeClass*>;
  (*g_commandNames)[UpperCase(name)] = cls;
}

const CRuntimeClass* FindCommandName(const std::string& name)
{
  if (!g_commandNames)
    return nullptr;
  // Names are stored and looked up in upper case, so "openfile" finds "OpenFile".
  const auto it = g_commandNames->find(UpperCase(name));
  return it == g_commandNames->end() ? nullptr : it->second;
}

void FreeCommandMaps()
{
  delete g_commandNames;
  g_commandNames = nullptr;
  delete g_commandAliases;
  g_commandAliases = nullptr;
}

// SetClassId is a member, so a short-lived object is created just to hand the index over;
// BeginRecord later writes what GetClassId answers.
TCommandRegistrar::TCommandRegistrar(const char* name, const CRuntimeClass* cls)
{
  const int index = RegisterCommandClass(cls);
  RegisterCommandName(name, cls);
  std::unique_ptr<CObject> object(cls->CreateObject());
  if (auto* command = dynamic_cast<TCommand*>(object.get()))
    command->SetClassId(index);
}

void RegisterFrameworkCommands()
{
  TCommandRegistrar("SetActivePart", RUNTIME_CLASS(TCommandSetActivePart));
  TCommandRegistrar("DeleteSelection", RUNTIME_CLASS(TCommandDeleteSelection));
  TCommandRegistrar("OpenFile", RUNTIME_CLASS(TCommandOpenFile));
  SetFrameworkCleanup(fcCommandClasses, &FreeCommandClasses);
  SetFrameworkCleanup(fcCommandNames, &FreeCommandMaps);
}

// ---- commands

int TCommand::Execute(TCommandJournal*, std::intptr_t, std::intptr_t)
{
  return 0;
}

int TCommand::Replay(TCommandJournal*)
{
  return 0;
}

int TCommandSetActivePart::Execute(TCommandJournal* journal, std::intptr_t a, std::intptr_t)
{
  auto* part = reinterpret_cast<TPart*>(a);
  ICadDocument* document = journal->GetDocument();
  // The record has to be written before ActivatePart, while the document still knows the old
  // active part. Ids are stored instead of pointers, with -1 for no part or no document.
  journal->BeginRecord(this);
  journal->WriteInt(document ? document->GetActivePartId() : -1);
  journal->WriteInt(part ? part->GetId() : -1);
  journal->EndRecord();
  if (document)
    document->ActivatePart(part);
  return 1;
}

int TCommandSetActivePart::Replay(TCommandJournal* journal)
{
  // Both ids are read in either direction, because ReplayEntry expects the whole record to be
  // consumed.
  const std::int32_t oldId = journal->ReadInt();
  const std::int32_t newId = journal->ReadInt();
  if (ICadDocument* document = journal->GetDocument())
    document->ActivatePartById(journal->GetState() == TCommandJournal::undoing ? oldId : newId, 1, 0);
  return 1;
}

int TCommandDeleteSelection::Execute(TCommandJournal* journal, std::intptr_t, std::intptr_t)
{
  ICommandView* view = journal->GetContext();
  ISelectionSet* selection = view ? view->GetCurrentSelection() : nullptr;
  // Refusing before BeginRecord leaves the group count untouched, so ExecuteAndRecord can take
  // back a step that has nothing in it.
  if (!selection)
    return 0;
  journal->BeginRecord(this);
  journal->WriteInt(selection->GetId());
  selection->WriteJournalRecord(journal);
  selection->DeleteEntities(0);
  selection->ExchangeJournal(journal);
  journal->EndRecord();
  return 1;
}

int TCommandDeleteSelection::Replay(TCommandJournal* journal)
{
  const std::int32_t id = journal->ReadInt();
  ICadDocument* document = journal->GetDocument();
  ISelectionSet* selection = document ? document->FindSelectionSet(id) : nullptr;
  // Returning here skips the rest of the record. If the selection wrote more than its id,
  // ReplayEntry sees the wrong position and the replay stops.
  if (!selection)
    return 0;
  selection->ExchangeJournal(journal);
  // Undoing passes 1; redoing passes 0, as the first execution did.
  selection->DeleteEntities(journal->GetState() == TCommandJournal::undoing ? 1 : 0);
  document->UpdateAllViews(journal->GetContext());
  return 1;
}

// ---- journal

TCommandJournal::TCommandJournal(std::unique_ptr<IJournalStream> stream) : m_stream(std::move(stream)) {}

void TCommandJournal::Write(const void* buffer, size_t n)
{
  m_stream->Write(buffer, n);
}

void TCommandJournal::Read(void* buffer, size_t n)
{
  m_stream->Read(buffer, n);
}

std::int32_t TCommandJournal::ReadInt()
{
  std::int32_t v = 0;
  Read(&v, 4);
  return v;
}

void TCommandJournal::WriteString(const std::string& text)
{
  WriteInt(std::int32_t(text.size()));
  Write(text.data(), text.size());
}

void TCommandJournal::ReadString(std::string& text)
{
  const std::int32_t n = ReadInt();
  // The length is checked against the bytes left before it is used to allocate, so a damaged value
  // cannot ask for gigabytes.
  const std::int64_t left = m_stream->GetLength() - m_stream->GetPosition();
  if (n < 0 || n > left)
    throw TJournalStreamError("a text of the command journal runs past its end");
  // Read into a local first, so the caller's text is unchanged if the read throws.
  std::string read(size_t(n), '\0');
  Read(read.data(), read.size());
  text = std::move(read);
}

void TCommandJournal::BeginRecord(const TCommand* command)
{
  ++m_groupCount;
  // There is one field for the start of the open entry, so a record has to be ended before the
  // next one begins, also when commands are nested.
  m_pendingEntryStart = m_stream->GetPosition();
  WriteInt(command->GetClassId());
}

void TCommandJournal::EndRecord()
{
  // The trailer points back to the entry's start, which lets ReadStep walk the entries from the
  // last to the first.
  WriteInt(std::int32_t(m_pendingEntryStart));
  m_pendingEntryStart = 0;
  m_state = idle;
}

// A step holds its entry count, the start of the next step, the entries and its own start; an
// entry holds its class index, its data and its own start. A first step with one SetActivePart has
// 1 at offset 0, 28 at 4, the class index at 8, the ids at 12 and 16, the entry's start 8 at 20
// and the step's start 0 at 24. The head moves to 28.
int TCommandJournal::ExecuteAndRecord(TCommand* command, int nested, std::intptr_t a, std::intptr_t b)
{
  m_state = recording;
  // A nested command adds its entries to the step of the outer one, so both are undone together.
  // Header, counts and head are left to the outer call.
  if (nested)
    return command->Execute(this, a, b);
  IdleOnExit idleOnExit{m_state};
  // A command that refuses before it records anything leaves no step: what
  // the step's header covers (the start of the first redoable step) is
  // kept to be put back.
  const int undoBefore = m_undoCount, redoBefore = m_redoCount;
  const std::int64_t lengthBefore = m_stream->GetLength();
  std::uint8_t covered[8];
  // With the head at 28 and a length of 56 the count is 8; with no redoable step it is 0. Eight
  // bytes are enough, as only the header is written before the command's first entry.
  const size_t coveredCount = size_t(std::clamp<std::int64_t>(lengthBefore - m_head, 0, 8));
  m_stream->Seek(m_head, IJournalStream::begin);
  if (coveredCount)
    m_stream->Read(covered, coveredCount);
  ++m_undoCount;
  m_groupCount = 0;
  m_redoCount = 0;
  // A new step goes at the head, wherever the last read left the stream.
  m_stream->Seek(m_head, IJournalStream::begin);
  const std::int64_t s = m_head;
  // Placeholders for the entry count and the next step's start, which are not known until the
  // command has run.
  WriteInt(0);
  WriteInt(0);
  const int r = command->Execute(this, a, b);
  m_state = recording;
  // Both conditions count: a command that answers 0 after recording has entries, and its step is
  // kept.
  if (r == 0 && m_groupCount == 0) {
    m_stream->Seek(s, IJournalStream::begin);
    if (coveredCount)
      m_stream->Write(covered, coveredCount);
    // Without redoable steps the header had made the stream 8 bytes longer; this cuts them off
    // again.
    if (m_stream->GetLength() != lengthBefore)
      m_stream->SetLength(lengthBefore);
    m_stream->Seek(m_head, IJournalStream::begin);
    m_undoCount = undoBefore;
    m_redoCount = redoBefore;
    return 0;
  }
  // Goes directly behind the last entry, so the command has to leave the stream where EndRecord
  // put it.
  WriteInt(std::int32_t(s));
  m_head = m_stream->GetPosition();
  m_stream->Seek(s, IJournalStream::begin);
  WriteInt(m_groupCount);
  WriteInt(std::int32_t(m_head));
  // Cuts off what is left of older redoable steps, which no longer follow from the state the new
  // step produced.
  if (m_stream->GetLength() != m_head)
    m_stream->SetLength(m_head);
  m_stream->Seek(0, IJournalStream::end);
  return r;
}

std::int32_t TCommandJournal::ReadIntAt(std::int64_t offset)
{
  m_stream->Seek(offset, IJournalStream::begin);
  return ReadInt();
}

// Checks the whole framing of a step before any of it is replayed, so damage found here leaves the
// document untouched. In the example at ExecuteAndRecord, stepStart is 0 and nextStep 28: the walk
// starts at p = 20, finds start 8 and ends at p = 4, which is stepStart + 4.
bool TCommandJournal::ReadStep(std::int64_t stepStart, std::int64_t nextStep, std::vector<Entry>& entries)
{
  const std::int64_t length = m_stream->GetLength();
  // 12 bytes are the least a step can have: two header values and the trailer.
  if (stepStart < 0 || nextStep > length || nextStep - stepStart < 12)
    return false;
  const std::int32_t count = ReadIntAt(stepStart);
  if (ReadIntAt(stepStart + 4) != nextStep || ReadIntAt(nextStep - 4) != stepStart)
    return false;
  // Every entry takes at least its class index and its trailer.
  if (count < 0 || count > (nextStep - stepStart - 12) / 8)
    return false;
  // The count has been bounded by the step's size above, so this allocation stays in proportion to
  // the journal.
  entries.assign(size_t(count), Entry{});
  std::int64_t p = nextStep - 8; // the last entry's trailer
  for (int i = count - 1; i >= 0; --i) {
    const std::int64_t start = ReadIntAt(p);
    // The entry has to begin behind the step's header and leave room for its class index before
    // the trailer.
    if (start < stepStart + 8 || start > p - 4)
      return false;
    Entry& e = entries[size_t(i)];
    e.start = start;
    e.trailer = p;
    e.classIndex = ReadIntAt(start);
    if (!ValidCommandClass(e.classIndex))
      return false;
    // The previous entry's trailer is the 4 bytes just before this entry.
    p = start - 4;
  }
  // The first entry begins right after the step's header.
  return p == stepStart + 4;
}

bool TCommandJournal::ReplayEntry(const Entry& entry)
{
  // Skips the class index, which ReadStep has already read, so Replay begins at the command's own
  // data.
  m_stream->Seek(entry.start + 4, IJournalStream::begin);
  std::unique_ptr<TCommand> command = CreateCommand(entry.classIndex);
  command->Replay(this);
  // Replay's own answer is not used. What counts is that it read exactly up to the trailer, which
  // shows that reader and writer agree on the record.
  return m_stream->GetPosition() == entry.trailer;
}

int TCommandJournal::Undo(ICadDocument* document, ICommandView* context)
{
  m_state = undoing;
  IdleOnExit idleOnExit{m_state};
  HeadOnExit headOnExit{*m_stream, m_head};
  if (m_undoCount <= 0 || m_head < 12)
    return 0;
  // The last 4 bytes before the head are the trailer of the newest step and give its start.
  const std::int64_t stepStart = ReadIntAt(m_head - 4);
  std::vector<Entry> entries;
  if (!ReadStep(stepStart, m_head, entries))
    return 0;
  m_document = document;
  m_context = context;
  // While entries are replayed this counts those still to go, the current one included: 3, 2, 1
  // for a step of three.
  m_groupCount = int(entries.size());
  // Last entry first, because later commands of the step may build on what earlier ones did.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    // As in Redo: a command that read other than it wrote leaves the step
    // neither undoable nor redoable.
    if (!ReplayEntry(*it)) {
      --m_undoCount;
      return 0;
    }
    --m_groupCount;
  }
  ++m_redoCount;
  --m_undoCount;
  // The step's bytes stay in the stream behind the new head, where Redo finds them.
  m_head = stepStart;
  return 1;
}

int TCommandJournal::Redo(ICadDocument* document, ICommandView* context)
{
  m_state = redoing;
  IdleOnExit idleOnExit{m_state};
  HeadOnExit headOnExit{*m_stream, m_head};
  // Undone steps lie from the head onwards, and at least a smallest step has to fit there.
  if (m_redoCount <= 0 || m_head + 12 > m_stream->GetLength())
    return 0;
  const std::int64_t h = m_head;
  // The second header value gives the end of the step; ReadStep compares it with the trailer
  // before it is trusted.
  const std::int64_t nextStep = ReadIntAt(h + 4);
  std::vector<Entry> entries;
  if (!ReadStep(h, nextStep, entries))
    return 0;
  m_document = document;
  m_context = context;
  m_groupCount = int(entries.size());
  for (const Entry& e : entries)
    // A command that read other than it wrote leaves the step neither
    // undoable nor redoable.
    if (!ReplayEntry(e)) {
      --m_redoCount;
      return 0;
    }
  --m_redoCount;
  ++m_undoCount;
  m_head = nextStep;
  return 1;
}

// Gives one name per entry, not per step, in the order a replay would take them: newest first for
// undo, oldest first for redo. A step that cannot be read ends the list, and the names found so
// far are kept.
void TCommandJournal::ListCommandNames(std::vector<std::string>& names, int forUndo)
{
  names.clear();
  std::int64_t p = m_head;
  const int steps = forUndo ? m_undoCount : m_redoCount;
  for (int i = 0; i < steps; ++i) {
    std::int64_t stepStart = 0, nextStep = 0;
    if (forUndo) {
      if (p < 12)
        break;
      stepStart = ReadIntAt(p - 4);
      nextStep = p;
    } else {
      if (p + 12 > m_stream->GetLength())
        break;
      stepStart = p;
      nextStep = ReadIntAt(p + 4);
    }
    std::vector<Entry> entries;
    if (!ReadStep(stepStart, nextStep, entries))
      break;
    if (forUndo)
      std::reverse(entries.begin(), entries.end());
    for (const Entry& e : entries)
      names.push_back(CreateCommand(e.classIndex)->GetCommandName());
    // Only the local position moves; the head and the counts stay as they are, so listing does not
    // undo or redo anything.
    p = forUndo ? stepStart : nextStep;
  }
  // Reading the steps has moved the stream; it goes back to the head, where the next step is
  // written.
  m_stream->Seek(m_head, IJournalStream::begin);
}
