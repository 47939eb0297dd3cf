/*
 * Exercises the platform's file helpers on the real file system: special folders, whole-file reads
 * and writes, the clean-up of leftovers and the texts of errors. Most cases work in a scratch
 * folder and compare results, messages and what is left on disk. The clean-up depends on file
 * locks, so two cases start another process with the flock tool and wait for a marker file that
 * shows the lock is held. The locale, the working folder and the environment belong to the whole
 * process, so cases that change them have to put them back.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <locale.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/Files.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using TestSupport::ScopedEnv;
using TestSupport::ScratchFolder;

TEST(Folders, ProgramFolderHoldsTheExecutable)
{
  const std::string folder = Platform::ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  // Ties the test to the executable's file name: renaming the test program means changing this
  // string too.
  EXPECT_TRUE(fs::exists(folder + "platform_core_tests"));
}

TEST(Folders, CurrentFolderFollowsTheWorkingFolder)
{
  ScratchFolder folder;
  const fs::path before = fs::current_path();
  fs::current_path(folder.Path());
  const std::string current = Platform::CurrentFolder();
  // Put back before the comparison, so that later tests start from the same working folder
  // whatever the result.
  fs::current_path(before);
  // The system reports the working folder with symbolic links resolved, so the expected path is
  // resolved as well.
  EXPECT_EQ(current, fs::canonical(folder.Path()).string() + "/");
}

// Points TMPDIR at a scratch folder for each test. m_base has to stay declared before m_env:
// members are initialised in declaration order, and m_env is built from m_base's path.
class TempFolder : public testing::Test {
protected:
  TempFolder() : m_env("TMPDIR", m_base.Path().c_str()) {}
  // Has no trailing slash, unlike the helper's answer. With one, lstat would follow a symbolic
  // link instead of looking at the link itself.
  std::string Expected() const { return m_base / ("mirandel-" + std::to_string(::getuid())); }

  ScratchFolder m_base;
  ScopedEnv m_env;
};

TEST_F(TempFolder, IsCreatedPrivateAndReused)
{
  std::string folder, message;
  ASSERT_TRUE(Platform::GetTempFolder(folder, message)) << message;
  EXPECT_EQ(folder, Expected() + "/");
  struct stat st;
  ASSERT_EQ(::lstat(Expected().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The mask 07777 keeps the set-id and sticky bits too, so the mode must be exactly 0700 with
  // none of them set.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(st.st_uid, ::getuid());

  // A file put in between the two calls shows that the second one reuses the folder rather than
  // emptying or recreating it.
  std::ofstream(folder + "Mirandel.lsr") << "results";
  std::string again;
  ASSERT_TRUE(Platform::GetTempFolder(again, message)) << message;
  EXPECT_EQ(again, folder);
  EXPECT_TRUE(fs::exists(folder + "Mirandel.lsr"));
}

TEST_F(TempFolder, UnsafeExistingFolderIsRefused)
{
  const std::string path = Expected();
  const std::string elsewhere = m_base / "elsewhere";
  // Each case plants one kind of unacceptable entry at the expected path; the reason is the piece
  // of the message that tells it from the other refusals.
  const struct {
    const char* what;
    const char* reason;
    std::function<void()> plant;
  } cases[] = {
      {"group access", "other users", [&] { fs::create_directory(path), ::chmod(path.c_str(), 0750); }},
      {"world writable", "other users", [&] { fs::create_directory(path), ::chmod(path.c_str(), 0777); }},
      {"link to a private folder", "symbolic link",
       [&] {
         // The link's target is private and owned by this user, so the link itself is the only
         // ground for refusing it.
         fs::create_directory(elsewhere), ::chmod(elsewhere.c_str(), 0700);
         fs::create_directory_symlink(elsewhere, path);
       }},
      {"plain file", "not a folder", [&] { std::ofstream(path) << "x"; }},
      {"another user's folder", "another user",
       [&] {
         fs::create_directory(path), ::chmod(path.c_str(), 0700);
         // A group of -1 leaves the group as it is. When the owner cannot be changed the folder is
         // removed again, and the loop below takes the missing entry as the sign to skip this
         // case.
         if (::chown(path.c_str(), ::getuid() + 1, static_cast<gid_t>(-1)) != 0)
           fs::remove(path);
       }},
  };
  for (const auto& c : cases) {
    c.plant();
    // symlink_status looks at the entry itself, so a planted link is judged as a link and not by
    // its target.
    if (!fs::exists(fs::symlink_status(path))) {
      // Handing a folder to another user takes privileges this run lacks.
      continue;
    }
    // A preset value shows that a refusal leaves the caller's string alone.
    std::string folder = "unchanged", message;
    EXPECT_FALSE(Platform::GetTempFolder(folder, message)) << c.what;
    EXPECT_EQ(folder, "unchanged") << c.what;
    EXPECT_NE(message.find(c.reason), std::string::npos) << c.what << ": " << message;
    EXPECT_NE(message.find(path), std::string::npos) << c.what << ": " << message;
    // Removes a link without touching its target, which goes separately. The next case needs the
    // path free, as its create_directory would otherwise keep the old entry.
    fs::remove(path);
    fs::remove_all(elsewhere);
  }
}

TEST_F(TempFolder, RelativeTmpdirIsIgnored)
{
  // Lies over the fixture's setting and is destroyed before it. This case therefore uses the real
  // /tmp, not the scratch folder.
  ScopedEnv relative("TMPDIR", "relative");
  std::string folder, message;
  ASSERT_TRUE(Platform::GetTempFolder(folder, message)) << message;
  EXPECT_EQ(folder, "/tmp/mirandel-" + std::to_string(::getuid()) + "/");
}

// What ended instances left is removed, by the program's own names only,
// and only while no other process holds the folder (here the flock tool,
// holding its lock as a running instance does).
TEST_F(TempFolder, StaleFilesGoWhenNoOtherInstanceHoldsTheFolder)
{
  std::string folder, message;
  ASSERT_TRUE(Platform::GetTempFolder(folder, message)) << message;
  // Four names begin with one of the prefixes below; the second is a dotted temporary name built
  // around such a name.
  const std::vector<std::string> own{"~REV1a2b3c", ".~REV1a2b3c.77-0-5.tmp", "~Maskq", "journalx",
                                     "mirandel-section-z"};
  // Two of these contain a prefix's letters, but not at the start in the right order, so a search
  // anywhere in the name would wrongly match "x~REV".
  const std::vector<std::string> others{"keep.txt", "REV~", "x~REV", "Mirandel.lsr"};
  for (const std::string& name : own)
    std::ofstream(folder + name) << "x";
  // The loop made this name a plain file. It becomes a folder with a file inside, so that the
  // clean-up has to remove contents as well.
  fs::remove(folder + "mirandel-section-z");
  fs::create_directory(folder + "mirandel-section-z");
  std::ofstream(folder + "mirandel-section-z/data.shr") << "x";
  for (const std::string& name : others)
    std::ofstream(folder + name) << "x";
  const std::vector<std::string> prefixes{"~REV", "~Mask", "journal", "mirandel-section-"};

  {
    const std::string held = folder + "held";
    // The command takes a shared lock, touches the marker and then blocks in read until the pipe
    // is closed. Since touch runs under the lock, the marker proves that the lock is held. The
    // path stands inside both kinds of quotes, so it must contain neither.
    const std::string command =
        "flock -s '" + folder + Platform::kTempFolderLock + "' -c 'touch \"" + held + "\"; read line'";
    FILE* other = ::popen(command.c_str(), "w");
    ASSERT_NE(other, nullptr);
    // Waits at most 500 times 10 ms, about 5 seconds, instead of hanging when the flock tool is
    // missing.
    for (int i = 0; i < 500 && !fs::exists(held); ++i)
      ::usleep(10000);
    ASSERT_TRUE(fs::exists(held)) << "the other instance did not start";
    EXPECT_EQ(Platform::RemoveStaleTempFiles(prefixes), 0);
    ::pclose(other);
    fs::remove(held);
  }
  for (const std::string& name : own)
    EXPECT_TRUE(fs::exists(folder + name)) << name << " of a running instance";

  // The other process has ended by now, since pclose waits for it. The folder with its file counts
  // as one removal, so the answer is 5.
  EXPECT_EQ(Platform::RemoveStaleTempFiles(prefixes), int(own.size()));
  for (const std::string& name : own)
    EXPECT_FALSE(fs::exists(folder + name)) << name;
  for (const std::string& name : others)
    EXPECT_TRUE(fs::exists(folder + name)) << name;
  // The folder is still held and serves on.
  std::string again;
  EXPECT_TRUE(Platform::GetTempFolder(again, message)) << message;
  EXPECT_TRUE(fs::exists(folder + Platform::kTempFolderLock));
}

TEST(WholeFiles, WriteThenReadGivesTheSameBytes)
{
  ScratchFolder folder;
  const std::string path = folder / "model.mrd";
  // 70000 bytes go past 65536, so a transfer in 64 KiB pieces would need more than one. The
  // pattern wraps at 256, for example 37 * 7 = 259 is stored as 3, and takes in every byte value,
  // zero included.
  Bytes bytes(70000);
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 7);
  std::string message;
  ASSERT_TRUE(Platform::WriteWholeFile(path, bytes, message)) << message;
  Bytes back;
  ASSERT_TRUE(Platform::ReadWholeFile(path, back, message)) << message;
  EXPECT_EQ(back, bytes);

  // Overwriting replaces the content and keeps the file's permissions.
  ::chmod(path.c_str(), 0640);
  // Three bytes over 70000 show that no old tail survives, and the zero in the middle shows that
  // the content is not cut off like a C string.
  ASSERT_TRUE(Platform::WriteWholeFile(path, Bytes{1, 0, 2}, message)) << message;
  ASSERT_TRUE(Platform::ReadWholeFile(path, back, message));
  EXPECT_EQ(back, (Bytes{1, 0, 2}));
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
  // Empty content is a valid write: it leaves an empty file, which reads back as no bytes.
  ASSERT_TRUE(Platform::WriteWholeFile(path, Bytes{}, message));
  ASSERT_TRUE(Platform::ReadWholeFile(path, back, message));
  EXPECT_TRUE(back.empty());
  // The single entry is the file itself, so none of the three writes left a temporary beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), {}), 1);
}

TEST(WholeFiles, WriteThroughALinkKeepsTheLink)
{
  ScratchFolder folder;
  const std::string target = folder / "real.mrd", link = folder / "link.mrd";
  std::ofstream(target) << "old";
  fs::create_symlink(target, link);
  std::string message;
  ASSERT_TRUE(Platform::WriteWholeFile(link, Bytes{'n', 'e', 'w'}, message)) << message;
  // Renaming a temporary onto the link's own path would turn the link into a plain file, so the
  // write has to land on the target.
  EXPECT_TRUE(fs::is_symlink(link));
  Bytes back;
  ASSERT_TRUE(Platform::ReadWholeFile(target, back, message));
  EXPECT_EQ(back, (Bytes{'n', 'e', 'w'}));
}

// A process that holds a file's lock, as a running write holds its
// temporary's, until the test closes its input; in a process namespace of
// its own where the machine allows one.
class LockHolder {
public:
  explicit LockHolder(const std::string& path)
  {
    const std::string started = path + ".started";
    // Tries the namespace with a harmless command first. Where that fails, the lock is held from
    // the test's own namespace and the case still runs.
    const bool ownNamespace = std::system("unshare --pid --fork true >/dev/null 2>&1") == 0;
    const std::string command = std::string(ownNamespace ? "unshare --pid --fork " : "") + "flock '" + path +
                                "' -c 'touch \"" + started + "\"; read line'";
    // Opened for writing, so the test holds the input that the command's read waits on.
    m_pipe = ::popen(command.c_str(), "w");
    // Gives up after about 5 seconds, or at once when the pipe could not be opened.
    for (int i = 0; m_pipe && i < 500 && !fs::exists(started); ++i)
      ::usleep(10000);
    // The marker is made under the lock, so its presence means the lock is held. It is then
    // removed to leave the folder as the test set it up.
    m_started = fs::exists(started);
    fs::remove(started);
  }
  ~LockHolder()
  {
    // Closing the pipe ends the command's read, and pclose then waits for the command. pclose must
    // not be given a null stream.
    if (m_pipe)
      ::pclose(m_pipe);
  }
  // The constructor does not report a failure itself, so a test has to check this before relying
  // on the lock.
  bool Started() const { return m_started; }

private:
  FILE* m_pipe = nullptr;
  bool m_started = false;
};

// A write that was killed leaves ".<file>.mirandel-<pid>-<n>-<nnnnnn>.tmp"
// beside its file. The next write in that folder removes those of this
// user whose lock nobody holds, whatever file they were for, and nothing
// else: not a write still running (here or in another process namespace,
// whose pid says nothing here), not a user's or another program's file
// however like it its name is, not the names of earlier versions, a
// folder, a link or another user's file.
TEST(WholeFiles, WriteRemovesOnlyWhatItsOwnKilledWritesLeft)
{
  ScratchFolder folder;
  // Yields a pid with no process behind it: the child ends at once and waitpid reaps it. _exit
  // keeps the child from running the parent's exit handlers or flushing its buffers.
  const pid_t ended = ::fork();
  if (ended == 0)
    ::_exit(0);
  ASSERT_GT(ended, 0);
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  const std::string dead = std::to_string(ended), self = std::to_string(::getpid());
  // Carries the dead pid although its lock will be held, so a clean-up that went by the pid alone
  // would wrongly delete it.
  const std::string liveElsewhere = ".shared.mrd.mirandel-" + dead + "-0-000001.tmp";
  const std::string liveHere = ".model.mrd.mirandel-" + self + "-9-123456.tmp";
  // The near misses each break one part of the pattern: the leading dot, the file name, the pid's
  // range or form, the six digits, the ending or the letter case. Pid 4194304 is still accepted,
  // 4194305 is one too many.
  const struct {
    std::string name;
    bool removed;
  } files[] = {
      // The program's own, their writers gone.
      {".model.mrd.mirandel-" + dead + "-0-123456.tmp", true},
      {".report.rtf.mirandel-" + dead + "-7-000001.tmp", true},
      {".a.mirandel-4194304-0-999999.tmp", true},
      // Running writes.
      {liveElsewhere, false},
      {liveHere, false},
      // Users' and other programs' names.
      {".backup.2024-12-17.tmp", false},
      {".photo.20241217-1-2.tmp", false},
      {".thesis.docx.3999997-1-1.tmp", false},
      {".model.mrd." + dead + "-0-123456.tmp", false},
      {".notes.tmp", false},
      // Near misses of the program's own.
      {"model.mrd.mirandel-" + dead + "-0-123456.tmp", false},
      {".mirandel-" + dead + "-0-123456.tmp", false},
      {".model.mrd.mirandel-0-0-123456.tmp", false},
      {".model.mrd.mirandel-4194305-0-123456.tmp", false},
      {".model.mrd.mirandel-0" + dead + "-0-123456.tmp", false},
      {".model.mrd.mirandel-" + dead + "-0-12345.tmp", false},
      {".model.mrd.mirandel-" + dead + "-0-1234567.tmp", false},
      {".model.mrd.mirandel-" + dead + "-0-123456.tmp.bak", false},
      {".model.mrd.Mirandel-" + dead + "-0-123456.tmp", false},
  };
  for (const auto& f : files)
    std::ofstream(folder / f.name) << "partial";
  // One more digit completes the name, for example "00000" and "1" give 000001. These names match
  // the pattern in full, so only the entry's kind or owner can save it.
  const std::string stem = ".kept.mirandel-" + dead + "-0-00000";
  fs::create_directory(folder / (stem + "1.tmp"));
  std::ofstream(folder / "target") << "kept";
  fs::create_symlink(folder / "target", folder / (stem + "2.tmp"));
  // Giving a file to another user takes root's rights, so that part is left out for other users.
  const bool root = ::geteuid() == 0;
  if (root) {
    std::ofstream(folder / (stem + "3.tmp")) << "another user's";
    ASSERT_EQ(::chown((folder / (stem + "3.tmp")).c_str(), 65534, 65534), 0);
  }

  // Has to live until after the write below; its destructor is what lets the lock go.
  LockHolder elsewhere(folder / liveElsewhere);
  ASSERT_TRUE(elsewhere.Started()) << "the other writer did not start";
  const int here = ::open((folder / liveHere).c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(here, 0);
  // An flock lock belongs to the open file description, not to the process. A second open of the
  // same file in this process therefore meets the lock, which lets the test play the running
  // writer itself.
  ASSERT_EQ(::flock(here, LOCK_EX), 0);

  std::string message;
  ASSERT_TRUE(Platform::WriteWholeFile(folder / "model.mrd", Bytes{1, 2}, message)) << message;
  ::close(here);
  for (const auto& f : files)
    EXPECT_EQ(fs::exists(folder / f.name), !f.removed) << f.name;
  EXPECT_TRUE(fs::is_directory(folder / (stem + "1.tmp")));
  EXPECT_TRUE(fs::is_symlink(folder / (stem + "2.tmp")));
  EXPECT_TRUE(fs::exists(folder / "target"));
  if (root)
    EXPECT_TRUE(fs::exists(folder / (stem + "3.tmp")));
  Bytes back;
  ASSERT_TRUE(Platform::ReadWholeFile(folder / "model.mrd", back, message));
  EXPECT_EQ(back, (Bytes{1, 2}));
}

// The names of the write's temporaries are what the clean-up takes for its
// own, and only they.
TEST(WholeFiles, TemporaryNamesCarryTheProgramsMark)
{
  const std::string self = std::to_string(::getpid());
  // The answer is the pid found in the name; 0 means that the name is not one of the program's
  // temporaries.
  EXPECT_EQ(Platform::TemporaryWriteOwner(".model.mrd.mirandel-" + self + "-0-000000.tmp"), ::getpid());
  // Dots within the file's name are allowed, and the count may go up to 4294967295, the largest
  // 32-bit value.
  EXPECT_EQ(Platform::TemporaryWriteOwner(".a.b.mirandel-1-4294967295-654321.tmp"), 1);
  // Refused in turn: a leading zero in the count, a letter among the six digits, an empty count
  // and a pid far out of range.
  EXPECT_EQ(Platform::TemporaryWriteOwner(".x.mirandel-1-01-654321.tmp"), 0);
  EXPECT_EQ(Platform::TemporaryWriteOwner(".x.mirandel-1-0-65432a.tmp"), 0);
  EXPECT_EQ(Platform::TemporaryWriteOwner(".x.mirandel-1--654321.tmp"), 0);
  EXPECT_EQ(Platform::TemporaryWriteOwner(".x.mirandel-99999999999-0-654321.tmp"), 0);
}

TEST(WholeFiles, FailuresSayWhichFileAndChangeNothing)
{
  ScratchFolder folder;
  const std::string existing = folder / "kept.mrd";
  std::ofstream(existing) << "kept";
  std::string message;
  Bytes bytes{9};
  EXPECT_FALSE(Platform::ReadWholeFile(folder / "missing.mrd", bytes, message));
  EXPECT_NE(message.find("missing.mrd"), std::string::npos) << message;
  // A failed read leaves the caller's bytes as they were.
  EXPECT_EQ(bytes, Bytes{9});
  EXPECT_FALSE(Platform::ReadWholeFile(folder.Path(), bytes, message));
  EXPECT_NE(message.find("not a file"), std::string::npos) << message;

  int error = 0;
  EXPECT_FALSE(Platform::WriteWholeFile(folder / "no-such-folder/x.mrd", Bytes{1}, message, &error));
  EXPECT_EQ(message, "Cannot write \"" + (folder / "no-such-folder/x.mrd") + "\": No such file or directory");
  EXPECT_EQ(error, ENOENT);
  fs::create_directory(folder / "a-folder");
  EXPECT_FALSE(Platform::WriteWholeFile(folder / "a-folder", Bytes{1}, message, &error));
  EXPECT_EQ(error, EISDIR);
  EXPECT_TRUE(fs::is_directory(folder / "a-folder"));
  // Only kept.mrd and a-folder are there, so the failed writes left no temporaries behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), {}), 2);
}

// The causes of failed writes in the windows' two languages: the C
// library's own texts, the same whatever locale the process runs in; the
// Italian ones as the C library's Italian translation has them, where the
// machine has that locale.
TEST(WholeFiles, CausesAreTheSystemsOwnTextsInEitherLanguage)
{
  const struct {
    int error;
    const char* english;
    const char* italian;
  } causes[] = {
      {ENOSPC, "No space left on device", "Spazio esaurito sul device"},
      {EROFS, "Read-only file system", "File system in sola lettura"},
      {EACCES, "Permission denied", "Permesso negato"},
      {EDQUOT, "Disk quota exceeded", "Quota disco superata"},
      {ENOENT, "No such file or directory", "File o directory non esistente"},
      {EIO, "Input/output error", "Errore di input/output"},
  };
  // Null where the machine lacks the Italian locale. The comparison with the C library is then
  // skipped, while the helper's own texts are still checked.
  const locale_t italian = ::newlocale(LC_ALL_MASK, "it_IT.UTF-8", locale_t{});
  // Copied into a string because later setlocale calls may overwrite the storage that the returned
  // pointer refers to.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  // English stays English in a process whose locale is Italian.
  std::setlocale(LC_ALL, "it_IT.UTF-8");
  for (const auto& c : causes) {
    EXPECT_EQ(Platform::SystemErrorText(c.error), c.english);
    EXPECT_EQ(Platform::SystemErrorText(c.error, Platform::ELanguage::Italian), c.italian);
    if (italian != locale_t{})
      EXPECT_EQ(::strerror_l(c.error, italian), std::string(c.italian));
  }
  std::setlocale(LC_ALL, previous.c_str());
  if (italian != locale_t{})
    ::freelocale(italian);
  // The cause comes with its colon and space, ready to follow a message; error 0 adds nothing.
  EXPECT_EQ(Platform::CauseOf(ENOSPC), ": No space left on device");
  EXPECT_EQ(Platform::CauseOf(0), "");
  // A rarer cause is said in English in either window.
  EXPECT_EQ(Platform::SystemErrorText(ETXTBSY, Platform::ELanguage::Italian), "Text file busy");
}

// Sizes are checked before reading: the large files are sparse, so that
// nothing here writes or reads gigabytes.
TEST(WholeFiles, FilesOverTheLimitAreRefusedUnread)
{
  ScratchFolder folder;
  const std::string path = folder / "big.mrd";
  std::ofstream(path) << "head";
  // The limit itself is still allowed: 4 bytes pass a limit of 4, and 5 do not.
  struct Case {
    std::uint64_t size, limit;
    bool read;
  } const cases[] = {
      {4, 4, true},
      {5, 4, false},
      {1000, 999, false},
      {3ull << 30, 25165824, false},
  };
  for (const Case& c : cases) {
    // Growing the file leaves a hole that takes no disk space, which makes the 3 GiB case cheap.
    fs::resize_file(path, c.size);
    std::string message;
    Bytes bytes{9};
    EXPECT_EQ(Platform::ReadWholeFile(path, bytes, message, c.limit), c.read) << c.size;
    if (c.read) {
      EXPECT_EQ(bytes.size(), c.size);
      continue;
    }
    EXPECT_EQ(bytes, Bytes{9}) << c.size;
    EXPECT_NE(message.find("big.mrd"), std::string::npos) << message;
    EXPECT_NE(message.find("larger than " + std::to_string(c.limit) + " bytes"), std::string::npos)
        << message;
  }
  // A caller that names no limit still has one.
  std::string message;
  Bytes bytes;
  // The file still has the last case's 3 GiB, so the default limit must lie below 3221225472
  // bytes.
  EXPECT_FALSE(Platform::ReadWholeFile(path, bytes, message));
  EXPECT_NE(message.find("larger than"), std::string::npos) << message;
}

TEST(WholeFiles, HeadOfAFileAlone)
{
  ScratchFolder folder;
  const std::string path = folder / "data.cdb";
  std::ofstream(path) << "CatDataBase";
  // The size must not matter here, as only the first 8 bytes are wanted.
  fs::resize_file(path, 3ull << 30);
  std::string message;
  Bytes head;
  ASSERT_TRUE(Platform::ReadFileHead(path, 8, head, message)) << message;
  EXPECT_EQ(head, (Bytes{'C', 'a', 't', 'D', 'a', 't', 'a', 'B'}));
  fs::resize_file(path, 3);
  // A file shorter than the requested head is no failure: 8 bytes asked of 3 give those 3.
  ASSERT_TRUE(Platform::ReadFileHead(path, 8, head, message)) << message;
  EXPECT_EQ(head, (Bytes{'C', 'a', 't'}));
  EXPECT_FALSE(Platform::ReadFileHead(folder / "missing.cdb", 8, head, message));
  EXPECT_NE(message.find("missing.cdb"), std::string::npos) << message;
  // The earlier head is still there, so a failure does not clear the output.
  EXPECT_EQ(head, (Bytes{'C', 'a', 't'}));
}

TEST(WholeFiles, MakeFoldersCreatesMissingParents)
{
  ScratchFolder folder;
  std::string message;
  ASSERT_TRUE(Platform::MakeFolders(folder / "a/b/c", 0700, message)) << message;
  EXPECT_TRUE(fs::is_directory(folder / "a/b/c"));
  // A folder that exists already counts as success, so callers need not check first.
  EXPECT_TRUE(Platform::MakeFolders(folder / "a/b/c", 0700, message));
  std::ofstream(folder / "file") << "x";
  // A plain file in the middle of the path cannot serve as a parent.
  EXPECT_FALSE(Platform::MakeFolders(folder / "file/d", 0700, message));
}

} // namespace
