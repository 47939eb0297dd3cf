// The command journal: every change to a drawing is a command that records
// the data it needs to replay itself, framed by the journal into steps of
// a random-access stream that can be walked back (undo) and forth (redo).
//
// Step: int32 commandCount, int32 nextStep, the entries, int32 stepStart.
// Entry: int32 classIndex, the command's data, int32 entryStart.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/RuntimeClass.h"

class ICadDocument;
class ICommandView;
class TCommandJournal;

// Raised by a stream that cannot read, write or seek as asked.
class TJournalStreamError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class IJournalStream {
public:
  enum { begin = 0, end = 2 };
  virtual ~IJournalStream() = default;
  virtual std::int64_t GetPosition() const = 0;
  // Answers the new position.
  virtual std::int64_t Seek(std::int64_t offset, int from) = 0;
  // Reads exactly n bytes or raises TJournalStreamError.
  virtual void Read(void* buffer, size_t n) = 0;
  virtual void Write(const void* buffer, size_t n) = 0;
  virtual std::int64_t GetLength() const = 0;
  virtual void SetLength(std::int64_t length) = 0;
};

class TMemoryJournalStream : public IJournalStream {
public:
  std::int64_t GetPosition() const override { return m_pos; }
  std::int64_t Seek(std::int64_t offset, int from) override;
  void Read(void* buffer, size_t n) override;
  void Write(const void* buffer, size_t n) override;
  std::int64_t GetLength() const override { return std::int64_t(m_bytes.size()); }
  void SetLength(std::int64_t length) override;
  std::vector<std::uint8_t>& Bytes() { return m_bytes; }

private:
  std::vector<std::uint8_t> m_bytes;
  std::int64_t m_pos = 0;
};

// A journal file in the user's private temporary folder, readable by the
// user alone and removed when the stream closes.
class TFileJournalStream : public IJournalStream {
public:
  // Raises TJournalStreamError when no file can be made.
  TFileJournalStream();
  ~TFileJournalStream() override;
  TFileJournalStream(const TFileJournalStream&) = delete;
  TFileJournalStream& operator=(const TFileJournalStream&) = delete;

  std::int64_t GetPosition() const override;
  std::int64_t Seek(std::int64_t offset, int from) override;
  void Read(void* buffer, size_t n) override;
  void Write(const void* buffer, size_t n) override;
  std::int64_t GetLength() const override;
  void SetLength(std::int64_t length) override;
  const std::string& GetPath() const { return m_path; }

private:
  int m_fd = -1;
  std::string m_path;
};

class TCommand : public CObject {
  DECLARE_DYNAMIC(TCommand)
public:
  // Performs the command and records it through the journal.
  virtual int Execute(TCommandJournal* journal, std::intptr_t a, std::intptr_t b);
  // Reads the recorded data and applies it backwards (journal undoing) or
  // forwards (redoing).
  virtual int Replay(TCommandJournal* journal);
  virtual std::string GetCommandName() const { return {}; }
  // The class's index in the command-class registry.
  virtual int GetClassId() const { return -1; }
  virtual void SetClassId(int) {}
};

// In a command's class body: its own program-wide class index.
#define DECLARE_COMMAND_CLASS(name)                                                                           \
  DECLARE_DYNAMIC(name)                                                                                       \
  static CObject* CreateObject() { return new name; }                                                        \
  int GetClassId() const override { return s_classId; }                                                       \
  void SetClassId(int id) override { s_classId = id; }                                                       \
  static int s_classId;

#define IMPLEMENT_COMMAND_CLASS(name)                                                                         \
  IMPLEMENT_RUNTIMECLASS_(name, TCommand, 0xFFFF, name::CreateObject)                                         \
  int name::s_classId = -1;

// Appends the class to the registry (made on first use): its index.
int RegisterCommandClass(const CRuntimeClass* cls);
// The class registered at an index, or null.
const CRuntimeClass* GetCommandClass(int index);
// Puts a class in the place an earlier one held (a record that kept the
// index for it): 0 when there is no such place. Indices are journal data.
int ReplaceCommandClass(int index, const CRuntimeClass* cls);
int GetCommandClassCount();
void FreeCommandClasses();

// The command line's names: stored upper-cased, made on first use.
void RegisterCommandName(const std::string& name, const CRuntimeClass* cls);
const CRuntimeClass* FindCommandName(const std::string& name);
void FreeCommandMaps();

class TCommandRegistrar {
public:
  TCommandRegistrar(const char* name, const CRuntimeClass* cls);
};

// Registers the framework's three commands (again after FreeCommandClasses).
void RegisterFrameworkCommands();

class TCommandJournal {
public:
  enum State { idle = 0, recording = 1, undoing = 2, redoing = 3 };

  explicit TCommandJournal(std::unique_ptr<IJournalStream> stream);

  // Runs the command as one new step (nested: inside the step being
  // recorded). A command that answers 0 with no entry recorded leaves no
  // step: counts, stream and redoable steps stay as they were.
  int ExecuteAndRecord(TCommand* command, int nested, std::intptr_t a = 0, std::intptr_t b = 0);
  void BeginRecord(const TCommand* command);
  void EndRecord();
  void Write(const void* buffer, size_t n);
  void Read(void* buffer, size_t n);
  void WriteInt(std::int32_t value) { Write(&value, 4); }
  std::int32_t ReadInt();
  void WriteString(const std::string& text);
  void ReadString(std::string& text);

  // Each checks the whole step before it replays any of it: a damaged step
  // answers 0 and leaves counts, head and document as they were.
  int Undo(ICadDocument* document, ICommandView* context);
  int Redo(ICadDocument* document, ICommandView* context);
  void ListCommandNames(std::vector<std::string>& names, int forUndo);

  ICadDocument* GetDocument() const { return m_document; }
  void SetDocument(ICadDocument* document) { m_document = document; }
  ICommandView* GetContext() const { return m_context; }
  void SetContext(ICommandView* context) { m_context = context; }
  int GetState() const { return m_state; }
  int GetUndoCount() const { return m_undoCount; }
  int GetRedoCount() const { return m_redoCount; }
  std::int64_t GetHead() const { return m_head; }
  IJournalStream& GetStream() { return *m_stream; }

private:
  struct Entry {
    std::int64_t start;    // of its class index
    std::int64_t trailer;  // of its entryStart
    int classIndex;
  };
  // The entries of the step [stepStart, nextStep), first to last; false
  // when any offset, count or class index is not what a sound step holds.
  bool ReadStep(std::int64_t stepStart, std::int64_t nextStep, std::vector<Entry>& entries);
  std::int32_t ReadIntAt(std::int64_t offset);
  bool ReplayEntry(const Entry& entry);

  ICadDocument* m_document = nullptr;
  ICommandView* m_context = nullptr;
  std::int64_t m_head = 0;
  int m_groupCount = 0;
  std::int64_t m_pendingEntryStart = 0;
  std::unique_ptr<IJournalStream> m_stream;
  int m_undoCount = 0;
  int m_redoCount = 0;
  int m_state = idle;
};

class TPart;

// The framework's commands.
class TCommandSetActivePart : public TCommand {
  DECLARE_COMMAND_CLASS(TCommandSetActivePart)
public:
  // a: the part to activate.
  int Execute(TCommandJournal* journal, std::intptr_t a, std::intptr_t b) override;
  int Replay(TCommandJournal* journal) override;
  std::string GetCommandName() const override { return "AttivaParte"; }
};

class TCommandDeleteSelection : public TCommand {
  DECLARE_COMMAND_CLASS(TCommandDeleteSelection)
public:
  int Execute(TCommandJournal* journal, std::intptr_t a, std::intptr_t b) override;
  int Replay(TCommandJournal* journal) override;
  std::string GetCommandName() const override { return "CancellaEntit"; }
};

class TCommandOpenFile : public TCommand {
  DECLARE_COMMAND_CLASS(TCommandOpenFile)
public:
  int Execute(TCommandJournal*, std::intptr_t, std::intptr_t) override { return 1; }
  int Replay(TCommandJournal*) override { return 1; }
  std::string GetCommandName() const override { return "ApriFile"; }
};
