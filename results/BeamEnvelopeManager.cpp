/*
 * Makes, merges and reads back the files that hold every beam's results under the envelopes of the
 * model's load cases. BuildCombinationFiles writes a data file and an offset file for each
 * envelope, MergeCombinationFiles joins them into one "..env" file and deletes the parts, so the
 * builds must come first. Queries go through GetBeamRecord, which has LoadBlock read and check 64
 * beams of one envelope at a time into a cache, and take the envelope asked for from the case
 * manager's current one. CombineValue holds the rule for a maximum and minimum, used both when the
 * files are written and when bounds are wanted between stations. Changes to the model or its files
 * must be followed by DropCache or ResetCache, or old records go on answering.
 */
#include "results/BeamEnvelopeManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <new>
#include <system_error>

#include "femodel/Beam.h"
#include "femodel/CombiManager.h"
#include "femodel/FemAttribute.h"
#include "femodel/FilterFem.h"
#include "femodel/ModelFem.h"
#include "foundation/StatusProgress.h"
#include "foundation/TraceOutput.h"
#include "platform/core/MessageSink.h"
#include "results/BeamCmbResult.h"

namespace {

// Beams read and cached together: beam 130 lies in block 2 (beams 128 to 191), at slot 2. It sizes
// the cache array as well as the division in GetBeamRecord, so both follow from this one number.
constexpr int kBlockBeams = 64;
// 8 stations a beam, half as many again.
constexpr int kRequestedStations = 8 * 3 / 2;
// The greatest value of a signed 32-bit integer, since offsets are stored as such: both the
// separate data files and the merged file are held to it.
constexpr std::int64_t kLargestFile = 0x7fffffff;
// A component's id less this gives its column, 0 to 5, among the six values of a station. An id
// outside that range has no column here, and GetCombinationValues answers 0 for it.
constexpr int kFirstForceId = 5;

// One editor for the whole process, shared by all managers; null until SetCombinationsEditor is
// called.
TCombinationsEditor g_editor = nullptr;

// Bytes of one beam block: s, the positions, then R records of a case
// index and the 6·s floats.
std::int64_t BlockBytes(std::int64_t stations, std::int64_t records)
{
  // With 9 stations and 5 records: 4 + 72 + 5 * (4 + 216) = 1176 bytes. It must agree with what
  // WriteBlock puts out, because LoadBlock measures a block by it before reading.
  return 4 + 8 * stations + records * (4 + 24 * stations);
}

struct FileCloser {
  void operator()(std::FILE* f) const
  {
    if (f)
      std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Reads of an envelope file that must stay within its bytes.
class BoundedReader {
public:
  BoundedReader(std::FILE* file, std::int64_t size) : m_file(file), m_size(size) {}
  // The position is stored even when the seek is refused, so after a false answer the reader no
  // longer stands where it says; callers stop at the first false.
  bool Seek(std::int64_t at)
  {
    m_at = at;
    return at >= 0 && at <= m_size && std::fseek(m_file, long(at), SEEK_SET) == 0;
  }
  bool Read(void* out, std::int64_t bytes)
  {
    // The bounds are tested before fread, so a count taken from a damaged file cannot carry a read
    // past the end. The position moves on only after a full read.
    if (bytes < 0 || m_at + bytes > m_size || std::fread(out, 1, size_t(bytes), m_file) != size_t(bytes))
      return false;
    m_at += bytes;
    return true;
  }
  bool ReadInt(std::int32_t& v) { return Read(&v, 4); }
  std::int64_t Size() const { return m_size; }
  std::int64_t At() const { return m_at; }

private:
  std::FILE* m_file;
  std::int64_t m_size;
  std::int64_t m_at = 0;
};

void RemoveQuietly(const std::string& path)
{
  // The overload with an error code does not throw, so a file that was never made or is already
  // gone passes without notice. That lets the clean-up paths name every file they might have
  // created.
  std::error_code error;
  std::filesystem::remove(path, error);
}

// Restores the case manager's current case on every exit of a build.
class CurrentCaseKeeper {
public:
  // Keeps the manager by reference, so it must not outlive it. BuildCombinationFiles nests two:
  // one for the whole build, one around the reading of each beam's stations.
  explicit CurrentCaseKeeper(TCombiManager& cases)
      : m_cases(cases), m_kind(cases.GetCurrentKind()), m_index(cases.GetCurrentIndex()),
        m_envelope(cases.GetCurrentEnvelope())
  {
  }
  ~CurrentCaseKeeper()
  {
    m_cases.SetCurrentKind(m_kind);
    m_cases.SetCurrentIndex(m_index);
    m_cases.SetCurrentEnvelope(m_envelope);
  }
  CurrentCaseKeeper(const CurrentCaseKeeper&) = delete;
  CurrentCaseKeeper& operator=(const CurrentCaseKeeper&) = delete;

private:
  TCombiManager& m_cases;
  int m_kind, m_index, m_envelope;
};

// Items are looked up by load case index. Null comes back when the envelope has fewer items than
// the model has cases, so callers test the answer unless the case was already chosen through this
// same lookup.
const SEnvelopeItem* ItemOf(const TEnvelopeCase& envelope, int loadCase)
{
  return loadCase >= 0 && loadCase < int(envelope.m_items.size()) ? &envelope.m_items[size_t(loadCase)]
                                                                  : nullptr;
}

// Ends the progress display on every way out of the build, including the early returns through its
// fail lambda.
class ProgressScope {
public:
  explicit ProgressScope(int total) { BeginStatusProgress(total); }
  ~ProgressScope() { EndStatusProgress(); }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;
};

} // namespace

TBeamEnvelopeManager::TBeamEnvelopeManager() = default;
TBeamEnvelopeManager::~TBeamEnvelopeManager() = default;

void TBeamEnvelopeManager::Attach(TFilterFem* filter, TModelFem* model)
{
  m_filter = filter;
  m_model = model;
  // The flags tell which envelopes the last pass made or refused for the model held until now;
  // kept, they would let a build for the new model be skipped.
  m_builtInPass.clear();
  m_refusedInPass.clear();
  DropCache();
}

// Frees the records and forgets the offset table. It is called when the files themselves change,
// since byte offsets read earlier no longer point at block starts. Clearing m_damageReported lets
// a new file report its own damage.
void TBeamEnvelopeManager::DropCache()
{
  m_cache.reset();
  m_offsets.clear();
  m_offsetEnvelope = -1;
  m_cachedBlock = -1;
  m_cachedEnvelope = -1;
  m_damageReported = false;
}

// Marks everything held as stale but keeps the allocated records for reuse: -1 matches no block
// and no envelope, so the next query reads offsets and values again.
int TBeamEnvelopeManager::ResetCache()
{
  m_cachedBlock = -1;
  m_cachedEnvelope = -1;
  m_offsetEnvelope = -1;
  m_damageReported = false;
  return 1;
}

int TBeamEnvelopeManager::SetCombinationValueCount(int n)
{
  return TBeamCmbResult::SetCombinationValueCount(n);
}
int TBeamEnvelopeManager::GetCombinationValueCount()
{
  return TBeamCmbResult::GetCombinationValueCount();
}
void TBeamEnvelopeManager::SetCombinationsEditor(TCombinationsEditor editor)
{
  g_editor = editor;
}

std::string TBeamEnvelopeManager::GetCombinationFileName(int envelope, char kind) const
{
  // The model's qualifier is empty: two dots.
  const std::string base = m_model ? m_model->GetName() : std::string();
  return base + ".." + kind + "0" + std::to_string(envelope);
}

int TBeamEnvelopeManager::GetEnvelopeFileName(std::string& name)
{
  name = (m_model ? m_model->GetName() : std::string()) + "..env";
  return 1;
}

// Answers 0 even after the editor has run, so a caller who wants to go on with combinations just
// entered has to ask again.
int TBeamEnvelopeManager::CheckCombinationsDefined(int ask)
{
  const TCombiManager* cases = m_model ? m_model->GetLoadCaseManager(1) : nullptr;
  if (cases && cases->GetEnvelopeCount() > 0)
    return 1;
  // Without an editor a Yes would lead nowhere: do not ask.
  if (ask && g_editor &&
      Platform::ShowMessage("Il file delle combinazioni non esiste.\n Inserire le combinazioni di carico?",
                            Platform::MB_YESNO | Platform::MB_ICONQUESTION) == Platform::IDYES)
    g_editor();
  return 0;
}

// Gives the stations common to all load cases of a beam, ascending and without repeats, by merging
// the stations each case reports. If reads is given, each case's own stations and values are kept
// there, empty for a case without results. Needs an attached filter, which BuildCombinationFiles
// tests for before calling. Answers 0 only when a case has more than kMaxStations stations.
int TBeamEnvelopeManager::CollectStations(TBeam* beam, int requested, std::vector<double>& positions,
                                          std::vector<SCaseRead>* reads)
{
  TCombiManager* cases = m_model ? m_model->GetLoadCaseManager(1) : nullptr;
  const int loads = cases ? cases->GetLoadCaseCount() : 0;
  std::vector<double> read(6 * kMaxStations), values(6 * kMaxStations);
  std::vector<double> all;
  for (;;) {
    // Room for each case in the merged list. It is a member, so what one beam needed carries over
    // to the next beams and spares them the restarts.
    const int S = m_stationCapacity;
    all.assign(size_t(loads) * size_t(S), 0.0);
    if (reads)
      reads->assign(size_t(loads), SCaseRead());
    bool restart = false;
    // A case without results on this beam leaves its row at zero and its entry in reads empty; it
    // does not stop the others.
    for (int i = 0; i < loads && !restart; ++i) {
      int n = 0;
      if (!m_filter->GetBeamResult(beam, i, requested, &n, read.data(), values.data()) || n <= 0)
        continue;
      if (reads && n <= kMaxStations) {
        (*reads)[size_t(i)].positions.assign(read.begin(), read.begin() + n);
        (*reads)[size_t(i)].values.assign(values.begin(), values.begin() + 6 * std::ptrdiff_t(n));
      }
      // The message counts elements from 1, while the beam's own number counts from 0.
      if (n > kMaxStations) {
        Platform::ShowMessage("Troppe stazioni di risultato sull'elemento " +
                              std::to_string(beam->GetNumber() + 1) + ": " + std::to_string(n) +
                              " (al massimo " + std::to_string(kMaxStations) + ")");
        return 0;
      }
      // The rows are too short for this case, so the capacity takes its count and all cases are
      // read again. This ends, because n has just been found to be at most kMaxStations and the
      // capacity only grows.
      if (n > S) {
        m_stationCapacity = n;
        restart = true;
        break;
      }
      std::copy(read.begin(), read.begin() + n, all.begin() + std::ptrdiff_t(size_t(i) * size_t(S)));
    }
    if (restart)
      continue;
    // Descending order sends the zeros that pad short rows to the end, where they shrink to one.
    // With S = 4 and cases at 0, 2, 4 and at 0, 4 the list is 4 4 2 0 0 0 0 0, which leaves 4, 2,
    // 0 and, reversed below, 0, 2, 4.
    std::sort(all.begin(), all.end(), std::greater<double>());
    positions.clear();
    for (size_t k = 0; k < all.size(); ++k) {
      if (k > 0 && all[k] == 0.0 && all[k - 1] == 0.0)
        break;
      // Repeats are found by exact comparison, so two stations that differ in the last bit both
      // stay.
      if (k == 0 || all[k] != all[k - 1])
        positions.push_back(all[k]);
    }
    const int count = int(positions.size());
    // With so many distinct stations the merged ones are given up for S evenly spaced ones: S = 81
    // on a length of 8 gives a step of 0.1. This also bounds the growth below, which would
    // otherwise go on until every distinct station fitted.
    if (count >= 80 && S >= 80) {
      const double length = beam->GetLength();
      const double step = length / (S - 1);
      positions.resize(size_t(S));
      for (int k = 0; k < S; ++k)
        positions[size_t(k)] = k * step;
      // Set outright, because (S - 1) * step may round to slightly less or more than the length.
      positions[size_t(S - 1)] = length;
      return 1;
    }
    // Too many distinct stations for the capacity: five more and a new reading. With 28 stations
    // and S = 20 it goes through 25 to 30 and then accepts them.
    if (count > S) {
      m_stationCapacity = S + 5;
      continue;
    }
    std::reverse(positions.begin(), positions.end());
    return 1;
  }
}

namespace {

// What one envelope's files take from the case manager, and where they are
// being written.
struct SEnvelopeBuild {
  // Points into the case manager, which therefore has to keep its envelopes unchanged while the
  // build runs.
  const TEnvelopeCase* envelope = nullptr;
  int number = 0;
  // Set when the envelope's mode is not 0: values are then compared as they are, without factors,
  // permanent items or groups.
  bool plain = false;
  // Load case indices, filled in ascending order. LoadBlock refuses a file whose records are not
  // in that order.
  std::vector<int> contributing;
  std::string indexName, dataName;
  FilePtr indexFile, dataFile;
  // One entry a beam: where its block starts in this envelope's own data file. The merge later
  // shifts them to the joined file.
  std::vector<std::int32_t> offsets;
  // The next block's place in the data file. It starts at 4 because the record count comes first,
  // so the first beam's offset is 4.
  std::int64_t at = 4;
};

// The envelope's maximum and minimum of one value from the values of its
// contributing cases (unfactored, valueOf (case, lower, upper): one value,
// or the range a case's value may lie in), as the files hold them:
// permanent items with their worse factor, each other item where it makes
// things worse, and of each group its worst item. gmax and gmin are room
// for the groups.
template <class ValueOf>
void CombineValue(const TEnvelopeCase& envelope, bool plain, const std::vector<int>& contributing,
                  ValueOf valueOf, std::vector<double>& gmax, std::vector<double>& gmin, double& max,
                  double& min)
{
  const int G = int(envelope.m_groups.size());
  // Both start from 0, so without permanent items the maximum is never below 0 and the minimum
  // never above it.
  max = min = 0.0;
  // A group that no case enters keeps these limits, and adding them can never raise the maximum or
  // lower the minimum, so it drops out by itself in the last loop.
  gmax.assign(size_t(G), -DBL_MAX);
  gmin.assign(size_t(G), DBL_MAX);
  for (int m : contributing) {
    double lower = 0, upper = 0;
    valueOf(m, lower, upper);
    if (plain) {
      max = std::max(std::max(upper, 0.0), max);
      min = std::min(std::min(lower, 0.0), min);
      continue;
    }
    // Dereferenced without a test: outside plain mode every index in contributing must have an
    // item, which the callers ensure when they fill the list.
    const SEnvelopeItem& item = *ItemOf(envelope, m);
    const int group = item.group >= 0 && item.group < G ? item.group : -1;
    // All four products are needed, since a negative value or factor swaps which end is worse. A
    // value of -10 with factors 1.3 and 1.0 gives hi = -10 and lo = -13.
    const double f[4] = {item.factor * lower, item.factor * upper, item.secondFactor * lower,
                         item.secondFactor * upper};
    const double hi = std::max({f[0], f[1], f[2], f[3]}), lo = std::min({f[0], f[1], f[2], f[3]});
    // A permanent item is always present, so it goes into both bounds even where it relieves one
    // of them.
    if (item.permanent) {
      max += hi;
      min += lo;
    } else if (group < 0) {
      if (max + hi > max)
        max += hi;
      if (min + lo < min)
        min += lo;
    } else {
      // Items of one group exclude each other, so only the worst is kept here and added once after
      // the loop. A permanent 10 with factors 1.3 and 1.0 and a group of 4 and 6 with factors 1.5
      // and 0 give a maximum of 13 + 9 = 22 and a minimum of 10.
      gmax[size_t(group)] = std::max(gmax[size_t(group)], hi);
      gmin[size_t(group)] = std::min(gmin[size_t(group)], lo);
    }
  }
  for (int g = 0; g < G; ++g) {
    if (max + gmax[size_t(g)] > max)
      max += gmax[size_t(g)];
    if (min + gmin[size_t(g)] < min)
      min += gmin[size_t(g)];
  }
}

// The block of one beam: stations, each contributing case unfactored, then
// the maximum (case index L) and minimum (L + 1).
void WriteBlock(const SEnvelopeBuild& build, const std::vector<double>& s, int L,
                const std::vector<std::vector<double>>& caseValues, std::vector<char>& block)
{
  // Six values a station. Each needed case's vector must have exactly this length, because it is
  // written out whole.
  const size_t w = 6 * s.size();
  auto put = [&block](const void* p, size_t bytes) {
    const char* c = static_cast<const char*>(p);
    block.insert(block.end(), c, c + bytes);
  };
  auto putFloats = [&put](const std::vector<double>& v) {
    // Positions stay doubles in the file, the values are narrowed to floats. The bounds below are
    // worked out from the doubles first and narrowed only when written.
    std::vector<float> floats(v.begin(), v.end());
    put(floats.data(), 4 * floats.size());
  };
  block.clear();
  const std::int32_t count = std::int32_t(s.size());
  put(&count, 4);
  put(s.data(), 8 * s.size());
  for (int m : build.contributing) {
    const std::int32_t index = m;
    put(&index, 4);
    putFloats(caseValues[size_t(m)]);
  }
  std::vector<double> max(w, 0.0), min(w, 0.0), gmax, gmin;
  for (size_t k = 0; k < w; ++k)
    CombineValue(
        *build.envelope, build.plain, build.contributing,
        [&](int m, double& lower, double& upper) { lower = upper = caseValues[size_t(m)][k]; }, gmax, gmin,
        max[k], min[k]);
  // Two records close each block: index L for the maximum and L + 1 for the minimum, numbers no
  // load case can have. They are the 2 added to the record count at the head of the data file.
  for (int side = 0; side < 2; ++side) {
    const std::int32_t index = L + side;
    put(&index, 4);
    putFloats(side == 0 ? max : min);
  }
}

} // namespace

// The first envelope's build makes the files of every envelope in one pass
// over the beams, reading each case once; the builds of the others that
// follow it in the same preparation find theirs made.
int TBeamEnvelopeManager::BuildCombinationFiles(int n)
{
  // Answers 1 when the files are there, 0 when nothing could be built, -1 when an envelope was
  // refused. With n = 0 a -1 may still mean that the other envelopes' files were written.
  TCombiManager* cases = m_model ? m_model->GetLoadCaseManager(1) : nullptr;
  if (!cases || !m_filter || cases->GetEnvelopeCount() == 0 || !cases->GetEnvelope(n))
    return 0;
  const int E = cases->GetEnvelopeCount();
  // These flags are set only by a pass started with n = 0. If one of the files has since gone,
  // control falls through and this envelope is built alone.
  if (n > 0 && n < int(m_builtInPass.size()) && m_builtInPass[size_t(n)]) {
    // Refused in the pass, and said so there.
    if (n < int(m_refusedInPass.size()) && m_refusedInPass[size_t(n)])
      return -1;
    std::error_code error;
    if (std::filesystem::exists(GetCombinationFileName(n, 'c'), error) &&
        std::filesystem::exists(GetCombinationFileName(n, 'b'), error))
      return 1;
  }
  m_builtInPass.clear();
  // A pass over all envelopes starts a fresh list of refusals; a single build keeps those of the
  // others, because the merge needs them to tell a refused envelope from one whose files are
  // missing.
  if (n == 0)
    m_refusedInPass.assign(size_t(E), false);
  else
    m_refusedInPass.resize(size_t(E), false);
  m_refusedInPass[size_t(n)] = false;
  std::vector<int> numbers;
  for (int e = n; e < (n == 0 ? E : n + 1); ++e)
    numbers.push_back(e);
  CurrentCaseKeeper keeper(*cases);
  // The results are wanted case by case, so the manager is taken off whatever kind was current;
  // keeper puts it back at the end.
  cases->SetCurrentKind(0);
  // Offsets are about to change.
  DropCache();

  const int L = cases->GetLoadCaseCount();
  const int B = m_model->GetBeamCount();
  std::vector<SEnvelopeBuild> builds(numbers.size());
  // Cases that at least one envelope uses. The values of the rest are not evaluated for the
  // blocks, though their stations still count in CollectStations.
  std::vector<bool> needed(static_cast<size_t>(L), false);
  for (size_t i = 0; i < numbers.size(); ++i) {
    SEnvelopeBuild& build = builds[i];
    build.number = numbers[i];
    build.envelope = cases->GetEnvelope(build.number);
    build.plain = build.envelope->m_mode != 0;
    for (int m = 0; m < L; ++m) {
      const SEnvelopeItem* item = ItemOf(*build.envelope, m);
      // A case goes in if it is active and its item carries this envelope's number. With factors,
      // a first factor of 0 leaves it out; in plain mode the factor does not matter.
      if (cases->GetLoadCase(m)->IsActive() && item && item->combination == build.number &&
          (build.plain || item->factor != 0.0)) {
        build.contributing.push_back(m);
        needed[size_t(m)] = true;
      }
    }
    build.indexName = GetCombinationFileName(build.number, 'b');
    build.dataName = GetCombinationFileName(build.number, 'c');
    build.offsets.resize(static_cast<size_t>(B));
  }
  // An envelope that no case goes into would answer 0 everywhere as if it
  // held something: its items carry another envelope's number, its cases
  // are all off, or a combination's factors are all 0. It is refused, and
  // the others are built.
  const auto refused = std::remove_if(builds.begin(), builds.end(), [&](const SEnvelopeBuild& build) {
    if (!build.contributing.empty())
      return false;
    Platform::ShowMessage("L'inviluppo " + build.envelope->m_name +
                          " non comprende alcun caso di carico attivo con il suo numero (" +
                          std::to_string(build.number) + "): combinazioni non create");
    m_refusedInPass[size_t(build.number)] = true;
    return true;
  });
  // Taken before the erase, after which this iterator may no longer be compared.
  const bool anyRefused = refused != builds.end();
  builds.erase(refused, builds.end());
  if (builds.empty()) {
    // Refused every one: the builds of the others that follow in the same
    // preparation find their refusal said.
    if (n == 0)
      m_builtInPass.assign(static_cast<size_t>(E), true);
    return -1;
  }

  // The files are closed before they are removed, because Windows does not delete a file that is
  // still open. All envelopes of the pass go, so no half-made set is left for the merge.
  auto fail = [&]() {
    for (SEnvelopeBuild& build : builds) {
      build.indexFile.reset();
      build.dataFile.reset();
      RemoveQuietly(build.indexName);
      RemoveQuietly(build.dataName);
    }
    return 0;
  };
  // Gathers the outcome of every write. Once false it stops further writes and the loop over the
  // beams, and one message is given at the end.
  bool written = true;
  for (SEnvelopeBuild& build : builds) {
    build.indexFile.reset(std::fopen(build.indexName.c_str(), "wb"));
    build.dataFile.reset(build.indexFile ? std::fopen(build.dataName.c_str(), "wb") : nullptr);
    if (!build.indexFile || !build.dataFile)
      return fail();
    // The count is the same for all beams of an envelope, so it stands once at the head of the
    // file and not in each block.
    const std::int32_t records = std::int32_t(build.contributing.size()) + 2;
    written = written && std::fwrite(&records, 4, 1, build.dataFile.get()) == 1;
  }

  std::vector<std::vector<double>> caseValues(static_cast<size_t>(L));
  std::vector<double> s;
  std::vector<SCaseRead> reads;
  std::vector<char> block;
  ProgressScope progress(B);
  for (int b = 0; b < B && written; ++b) {
    StepStatusProgress(b);
    TBeam* beam = m_model->GetBeam(b);
    {
      // The envelope is set to n only while the stations are gathered; this second keeper gives
      // back the earlier one before the values are read, and also on the early return.
      CurrentCaseKeeper inner(*cases);
      cases->SetCurrentEnvelope(n);
      if (!CollectStations(beam, kRequestedStations, s, &reads))
        return fail();
    }
    const size_t w = 6 * s.size();
    // Each needed case is brought to the common stations once for the beam, then shared by the
    // blocks of all envelopes.
    for (int m = 0; m < L; ++m) {
      if (!needed[size_t(m)])
        continue;
      std::vector<double>& values = caseValues[size_t(m)];
      // The station read already holds the values where the case's own
      // stations are the common ones (the same evaluation at the same x).
      if (reads[size_t(m)].positions == s) {
        // Swapping avoids a copy; CollectStations assigns reads anew for the next beam, so what is
        // left in it does not matter.
        values.swap(reads[size_t(m)].values);
        continue;
      }
      values.assign(w + 6, 0.0);
      if (!m_filter->GetBeamResultPositions(beam, m, int(s.size()), s.data(), nullptr, values.data())) {
        Platform::ShowMessage("Errore nella lettura dei risultati. Elemento " + std::to_string(b + 1));
        return fail();
      }
      // The room of six values beyond w has to be cut off, or WriteBlock would write it and every
      // later byte of the block would be out of place.
      values.resize(w);
    }
    for (SEnvelopeBuild& build : builds) {
      WriteBlock(build, s, L, caseValues, block);
      // Offsets are 32-bit: a file that would pass 2 GB is not made.
      if (build.at + std::int64_t(block.size()) > kLargestFile) {
        Platform::ShowMessage("Il file delle combinazioni supererebbe 2 GB: combinazioni non create");
        return fail();
      }
      // Recorded before the position moves on, so it is the start of this beam's block. The test
      // above makes the narrowing to 32 bits lossless.
      build.offsets[size_t(b)] = std::int32_t(build.at);
      written = written && std::fwrite(block.data(), 1, block.size(), build.dataFile.get()) == block.size();
      build.at += std::int64_t(block.size());
    }
  }
  for (SEnvelopeBuild& build : builds) {
    written = written &&
              (B == 0 || std::fwrite(build.offsets.data(), 4, size_t(B), build.indexFile.get()) == size_t(B));
    // Closing can still fail, when buffered bytes do not reach the disk, so its answer counts. It
    // stands before "&& written" so that the file is closed even after an earlier failure, and
    // release keeps FileCloser from closing it twice.
    written = std::fclose(build.dataFile.release()) == 0 && written;
    written = std::fclose(build.indexFile.release()) == 0 && written;
  }
  if (!written) {
    Platform::ShowMessage("Errore nella scrittura del file delle combinazioni " + builds.front().dataName);
    return fail();
  }
  if (n == 0)
    m_builtInPass.assign(static_cast<size_t>(E), true);
  return anyRefused ? -1 : 1;
}

// The joined file holds the envelope count E, E starting positions, a table of E * B beam offsets,
// then the data files one after another. With 2 envelopes and 3 beams the data starts at 4 + 8 +
// 24 = 36, and the first beam's block at 40, after the record count.
int TBeamEnvelopeManager::MergeCombinationFiles()
{
  const TCombiManager* cases = m_model ? m_model->GetLoadCaseManager(1) : nullptr;
  const int E = cases ? cases->GetEnvelopeCount() : 0;
  if (E == 0)
    return 0;
  const std::int64_t B = m_model->GetBeamCount();
  std::string name;
  GetEnvelopeFileName(name);
  // The file is written under another name and renamed when complete, so an earlier result file
  // stays usable if anything fails on the way.
  const std::string temporary = name + ".tmp";
  auto fail = [&](const std::string& why) {
    RemoveQuietly(temporary);
    Platform::ShowMessage("File delle combinazioni " + name + " non creato: " + why);
    return 0;
  };
  // Every envelope's files are checked before anything is written.
  std::vector<std::int64_t> sizes(static_cast<size_t>(E));
  std::vector<std::vector<std::int32_t>> tables(static_cast<size_t>(E),
                                                std::vector<std::int32_t>(static_cast<size_t>(B)));
  std::int64_t total = 4 + 4 * E + 4 * E * B;
  for (int e = 0; e < E; ++e) {
    // A refused envelope keeps a table of zeros: no beam of it answers.
    if (e < int(m_refusedInPass.size()) && m_refusedInPass[size_t(e)]) {
      sizes[size_t(e)] = 0;
      continue;
    }
    std::error_code error;
    const std::string dataName = GetCombinationFileName(e, 'c');
    const auto dataSize = std::filesystem::file_size(dataName, error);
    if (error)
      return fail("manca " + dataName);
    sizes[size_t(e)] = std::int64_t(dataSize);
    FilePtr index(std::fopen(GetCombinationFileName(e, 'b').c_str(), "rb"));
    if (!index || (B > 0 && std::fread(tables[size_t(e)].data(), 4, size_t(B), index.get()) != size_t(B)))
      return fail("manca " + GetCombinationFileName(e, 'b'));
    // An offset below 4 would lie in the record count, one at or past the size outside the data.
    // Since valid offsets are at least 4, a zero can stand for a refused envelope.
    for (std::int32_t offset : tables[size_t(e)])
      if (offset < 4 || offset >= sizes[size_t(e)])
        return fail(GetCombinationFileName(e, 'b') + " non valido");
    total += sizes[size_t(e)];
  }
  // Checked on the sum of all parts before writing, so the starting positions and shifted offsets
  // below fit in 32 bits.
  if (total > kLargestFile)
    return fail("supererebbe 2 GB");

  FilePtr out(std::fopen(temporary.c_str(), "wb"));
  if (!out)
    return fail("impossibile crearlo");
  std::vector<std::int32_t> header(size_t(1 + E));
  header[0] = E;
  std::int64_t base = 4 + 4 * E + 4 * E * B;
  for (int e = 0; e < E; ++e) {
    header[size_t(1 + e)] = std::int32_t(base);
    // Offsets counted from the start of a data file become offsets in the joined one: 4 in a file
    // placed at 36 becomes 40. Zeros stay zeros, or a refused envelope would seem to have blocks.
    for (std::int32_t& offset : tables[size_t(e)])
      if (offset != 0)
        offset = std::int32_t(offset + base);
    base += sizes[size_t(e)];
  }
  bool written = std::fwrite(header.data(), 4, header.size(), out.get()) == header.size();
  for (int e = 0; e < E && written; ++e)
    written = B == 0 || std::fwrite(tables[size_t(e)].data(), 4, size_t(B), out.get()) == size_t(B);
  std::vector<char> chunk(65536);
  for (int e = 0; e < E && written; ++e) {
    if (sizes[size_t(e)] == 0)
      continue;
    FilePtr data(std::fopen(GetCombinationFileName(e, 'c').c_str(), "rb"));
    // A file that does not open gives -1, which turns written false. A size of 0 cannot reach this
    // line, as those envelopes are passed over above.
    std::int64_t left = data ? sizes[size_t(e)] : -1;
    written = left >= 0;
    while (written && left > 0) {
      const size_t n = size_t(std::min<std::int64_t>(left, std::int64_t(chunk.size())));
      written =
          std::fread(chunk.data(), 1, n, data.get()) == n && std::fwrite(chunk.data(), 1, n, out.get()) == n;
      left -= std::int64_t(n);
    }
  }
  written = std::fclose(out.release()) == 0 && written;
  if (!written)
    return fail("errore di scrittura");
  std::error_code error;
  std::filesystem::rename(temporary, name, error);
  if (error)
    return fail(error.message());
  // The parts go only after the rename has succeeded, so a failed merge can be run again without a
  // new build.
  for (int e = 0; e < E; ++e) {
    RemoveQuietly(GetCombinationFileName(e, 'b'));
    RemoveQuietly(GetCombinationFileName(e, 'c'));
  }
  // Records and offsets of the replaced file must not answer for the new one, and the pass flags
  // speak of files that are now gone.
  DropCache();
  m_builtInPass.clear();
  m_refusedInPass.clear();
  return 1;
}

// Tests the file without reading any beam: the envelope count, the size of the tables, which
// depends on the number of beams, and the age against the results. Other changes to the
// combinations, such as a new factor, are not noticed here.
int TBeamEnvelopeManager::IsEnvelopeFileCurrent() const
{
  const TCombiManager* cases = m_model ? m_model->GetLoadCaseManager(1) : nullptr;
  if (!cases)
    return 0;
  const std::string name = (m_model->GetName()) + "..env";
  FilePtr file(std::fopen(name.c_str(), "rb"));
  std::int32_t E = 0;
  if (!file || std::fread(&E, 4, 1, file.get()) != 1 || E != cases->GetEnvelopeCount() || E <= 0)
    return 0;
  std::error_code error;
  const auto size = std::int64_t(std::filesystem::file_size(name, error));
  if (error)
    return 0;
  // The tables of E envelopes for this model's beams end where the first
  // envelope's data begins.
  std::int32_t first = 0;
  // With 2 envelopes and 3 beams the first position must be 36; a model with 4 beams would expect
  // 44 and the file would be refused.
  if (std::fread(&first, 4, 1, file.get()) != 1 ||
      std::int64_t(first) != 4 + 4 * std::int64_t(E) + 4 * std::int64_t(E) * m_model->GetBeamCount() ||
      first > size)
    return 0;
  const std::string& results = m_filter ? m_filter->GetResultFile().fileName : std::string();
  if (!results.empty()) {
    // An envelope file older than the results it was made from is out of date; equal times count
    // as current. If the time of the results cannot be read, age is left out of the judgement.
    const auto resultTime = std::filesystem::last_write_time(results, error);
    if (!error && std::filesystem::last_write_time(name, error) < resultTime)
      return 0;
  }
  return 1;
}

// Always answers 0, so that a reader can return it directly. The cache keys are cleared because
// the records may be half filled by the time the damage is found.
int TBeamEnvelopeManager::FailLoad(const std::string& why)
{
  m_cachedBlock = -1;
  m_cachedEnvelope = -1;
  m_offsetEnvelope = -1;
  // One query reads the file more than once (a beam's combination rows,
  // then its reduced moment; a diagram at each station): one message.
  if (m_damageReported)
    return 0;
  m_damageReported = true;
  std::string name;
  GetEnvelopeFileName(name);
  Platform::ShowMessage("File delle combinazioni " + name + " non valido: " + why);
  return 0;
}

// Fills the cache slots from 0 with count beams of envelope e, starting at firstBeam. A missing
// file or an envelope number beyond the file's answers 0 without a message, while contents that
// contradict themselves go through FailLoad. The caller sets the cache keys, and only after a 1.
int TBeamEnvelopeManager::LoadBlock(int e, int firstBeam, int count)
{
  const TCombiManager* cases = m_model ? m_model->GetLoadCaseManager(1) : nullptr;
  if (!cases)
    return 0;
  std::string name;
  GetEnvelopeFileName(name);
  FilePtr file(std::fopen(name.c_str(), "rb"));
  std::error_code error;
  const auto size = file ? std::filesystem::file_size(name, error) : 0;
  if (!file || error)
    return 0;
  BoundedReader in(file.get(), std::int64_t(size));
  const std::int64_t B = m_model->GetBeamCount();
  const int L = cases->GetLoadCaseCount();
  std::int32_t E = 0;
  if (!in.ReadInt(E))
    return FailLoad("troppo corto");
  // This also ends the reading for a count of zero or less in the file, before the count is used
  // to work out positions.
  if (e < 0 || e >= E)
    return 0;
  const std::int64_t dataStart = 4 + 4 * std::int64_t(E) + 4 * std::int64_t(E) * B;
  if (dataStart > in.Size())
    return FailLoad("tabelle oltre la fine");
  if (!m_cache) {
    m_cache.reset(new (std::nothrow) TBeamCmbResult[kBlockBeams]);
    if (!m_cache) {
      PrintMessage("Memoria insufficente per leggere i risultati della combinazione(beams)\r\n");
      return 0;
    }
  }
  // The table covers all beams of the envelope, so moving to another block of the same envelope
  // does not read it again.
  if (m_offsetEnvelope != e) {
    // Read aside: the table held stays the one of its envelope until this
    // one proves good.
    std::vector<std::int32_t> offsets(size_t(B), 0);
    if (!in.Seek(4 + 4 * std::int64_t(E) + 4 * std::int64_t(e) * B) ||
        (B > 0 && !in.Read(offsets.data(), 4 * B)))
      return FailLoad("tabelle oltre la fine");
    // An envelope refused when the files were built: nothing to read, and
    // its refusal was said then.
    if (B > 0 && std::all_of(offsets.begin(), offsets.end(), [](std::int32_t o) { return o == 0; }))
      return 0;
    // The least valid offset lies 4 past the start of the data, since a record count stands before
    // the first block.
    for (std::int32_t offset : offsets)
      if (offset < dataStart + 4 || offset >= in.Size())
        return FailLoad("posizione fuori dal file");
    m_offsets = std::move(offsets);
    m_offsetEnvelope = e;
  }
  if (B == 0)
    return 1;
  std::int32_t R = 0;
  // The first beam's block directly follows the record count in its data file, so the count is
  // found 4 bytes before it, and the header's starting positions are not needed here.
  if (!in.Seek(std::int64_t(m_offsets[0]) - 4) || !in.ReadInt(R))
    return FailLoad("numero di casi illeggibile");
  // Each load case at most once, then the maximum and the minimum.
  if (R < 2 || R > L + 2)
    return FailLoad("numero di casi " + std::to_string(R));
  std::vector<double> positions;
  std::vector<float> values;
  // The last block may be short: with 100 beams, block 1 fills 36 slots. GetBeamRecord refuses
  // numbers beyond the last beam, so the other slots are not asked for.
  for (int i = 0; i < count && firstBeam + i < B; ++i) {
    TBeamCmbResult& record = m_cache[size_t(i)];
    // Slots of the beam before must not answer for this one.
    record.FreeValues();
    record.SetRecordCount(R);
    record.SetMomentSense(m_filter ? m_filter->GetMomentSense() : 0);
    std::int32_t s = 0;
    if (!in.Seek(m_offsets[size_t(firstBeam + i)]) || !in.ReadInt(s))
      return FailLoad("elemento " + std::to_string(firstBeam + i + 1));
    // The 4 is the station count just read, which BlockBytes includes. For 9 stations and 5
    // records, 1172 of the 1176 bytes must still lie ahead.
    if (s < 1 || s > kMaxStations || BlockBytes(s, R) > in.Size() - in.At() + 4)
      return FailLoad("stazioni dell'elemento " + std::to_string(firstBeam + i + 1));
    positions.resize(size_t(s));
    if (!in.Read(positions.data(), 8 * std::int64_t(s)))
      return FailLoad("elemento " + std::to_string(firstBeam + i + 1));
    // Stations must be finite and strictly rising: 0, 0.5, 0.5 is refused, as two equal stations
    // would leave an interval without length.
    for (int k = 0; k < s; ++k)
      if (!std::isfinite(positions[size_t(k)]) ||
          (k > 0 && !(positions[size_t(k)] > positions[size_t(k - 1)])))
        return FailLoad("stazioni dell'elemento " + std::to_string(firstBeam + i + 1));
    if (!record.SetPositions(positions.data(), s) || !record.PrepareStations(s))
      return FailLoad("memoria insufficiente");
    values.resize(6 * size_t(s));
    int previous = -1;
    for (int r = 0; r < R; ++r) {
      std::int32_t index = -1;
      if (!in.ReadInt(index) || !in.Read(values.data(), 24 * std::int64_t(s)))
        return FailLoad("elemento " + std::to_string(firstBeam + i + 1));
      // Load cases ascending, then L and L + 1 last.
      const int expected = r == R - 2 ? L : r == R - 1 ? L + 1 : -1;
      if ((expected >= 0 && index != expected) || (expected < 0 && (index <= previous || index >= L)))
        return FailLoad("caso " + std::to_string(index));
      previous = index;
      if (!record.SetCaseValues(values.data(), index, s))
        return FailLoad("caso " + std::to_string(index));
    }
  }
  return 1;
}

// The pointer handed out leads into the cache: it holds until another block or envelope is loaded
// or the cache is dropped. On a 0 it is left as it was.
int TBeamEnvelopeManager::GetBeamRecord(int envelope, int beamNumber, TBeamCmbResult** record)
{
  if (!m_model || beamNumber < 0 || beamNumber >= m_model->GetBeamCount())
    return 0;
  const int block = beamNumber / kBlockBeams;
  if (block != m_cachedBlock || envelope != m_cachedEnvelope) {
    // Cleared before loading, so that a load that stops midway cannot leave the old key standing
    // over partly overwritten records.
    m_cachedBlock = -1;
    m_cachedEnvelope = -1;
    if (!LoadBlock(envelope, kBlockBeams * block, kBlockBeams))
      return 0;
    m_cachedBlock = block;
    m_cachedEnvelope = envelope;
  }
  *record = &m_cache[size_t(beamNumber % kBlockBeams)];
  return 1;
}

namespace {

// Between stations a moment's envelope bounds are not the straight line
// between theirs: each case's moment is taken there by its law and the
// bounds made again, as the files make them at the stations. The bounds
// of an envelope without a case of its own on the beam stay the line.
class TBoundsByLaw {
public:
  // Keeps references to the record and the component, so it must not outlive them or a reload of
  // the cache. For components other than columns 1 and 3 the list stays empty, Holds answers false
  // and callers use the stored bounds.
  TBoundsByLaw(const TBeamCmbResult& record, const TEnvelopeCase* envelope, int loadCases,
               const TElementValue& component)
      : m_record(record), m_envelope(envelope), m_component(component)
  {
    const int c = component.m_id - kFirstForceId;
    if (!envelope || (c != 1 && c != 3))
      return;
    for (int m = 0; m < loadCases; ++m)
      if (record.HasCase(m) && ItemOf(*envelope, m))
        m_contributing.push_back(m);
  }
  bool Holds() const { return !m_contributing.empty(); }
  void At(double x, double* max, double* min)
  {
    // A case whose moment's sense its stations cannot tell counts with
    // either law, the worse for each bound.
    CombineValue(
        *m_envelope, m_envelope->m_mode != 0, m_contributing,
        [&](int m, double& lower, double& upper) {
          // The case goes in as m + 1 here, whereas HasCase and the envelope's items take m. A
          // case that gives no range counts as 0.
          if (!m_record.GetValueRangeAt(m_component, x, m + 1, lower, upper))
            lower = upper = 0;
        },
        m_gmax, m_gmin, *max, *min);
  }
  // The bound sought at x: the maximum, or the minimum.
  double Bound(double x, int wantMax)
  {
    double max = 0, min = 0;
    At(x, &max, &min);
    return wantMax ? max : min;
  }

private:
  const TBeamCmbResult& m_record;
  const TEnvelopeCase* m_envelope;
  const TElementValue& m_component;
  std::vector<int> m_contributing;
  // Room that CombineValue fills anew at each call, kept here because the peak search calls it
  // many times for one interval.
  std::vector<double> m_gmax, m_gmin;
};

// Where the bound peaks inside the interval (a, b): each case's moment is
// a cubic there and the bound a sum of the worse of them, whose corners
// point away from the peak. Samples find the stretch that holds it and a
// golden-section search closes in on it.
void PeakBetween(TBoundsByLaw& bounds, double a, double b, int wantMax, double& value, double& position)
{
  constexpr int kSamples = 16;
  // Turning the sign for a minimum lets the same search for a highest point serve both; value gets
  // its sign back at the end.
  const double sign = wantMax ? 1.0 : -1.0;
  auto f = [&](double x) { return sign * bounds.Bound(x, wantMax); };
  const double h = (b - a) / kSamples;
  // Samples 1 to 15 only: the ends are stations, which GetExtremeValue compares itself. It also
  // keeps best - 1 and best + 1 inside the interval: with a = 0, b = 16 and the best at 5, the
  // search runs from 4 to 6.
  int best = 1;
  double top = f(a + h);
  for (int j = 2; j < kSamples; ++j)
    if (const double v = f(a + j * h); v > top) {
      top = v;
      best = j;
    }
  // The golden ratio's inverse, whose square is 1 less itself. So when the stretch shrinks, one
  // inner point falls where the other is needed, and each step costs one new evaluation instead of
  // two.
  const double ratio = (std::sqrt(5.0) - 1) / 2;
  double lo = a + (best - 1) * h, hi = a + (best + 1) * h;
  double x1 = hi - ratio * (hi - lo), x2 = lo + ratio * (hi - lo);
  double f1 = f(x1), f2 = f(x2);
  // 0.618^45 of two samples' width: well under a millionth of the
  // interval, and an end however the abscissae round.
  for (int step = 0; step < 45; ++step) {
    if (f1 < f2) {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + ratio * (hi - lo);
      f2 = f(x2);
    } else {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - ratio * (hi - lo);
      f1 = f(x1);
    }
  }
  position = f1 > f2 ? x1 : x2;
  // The best sample still competes with the search's result, because the bound may have more than
  // one rise in the stretch and the search could close in on the lower. The position follows
  // whichever won.
  value = sign * std::max({f1, f2, top});
  if (top >= std::max(f1, f2))
    position = a + best * h;
}

} // namespace

int TBeamEnvelopeManager::GetEnvelopeValue(const TBeam& beam, const TElementValue& component, double x,
                                           double* max, double* min)
{
  const TCombiManager* cases = m_model ? m_model->GetLoadCaseManager(1) : nullptr;
  TBeamCmbResult* record = nullptr;
  // If this fails, max and min are left untouched; with a record but a current kind other than 2
  // they are set to 0 and the answer is still 0.
  if (!cases || !GetBeamRecord(cases->GetCurrentEnvelope(), beam.GetNumber(), &record))
    return 0;
  *max = *min = 0.0;
  if (cases->GetCurrentKind() != 2)
    return 0;
  const int L = cases->GetLoadCaseCount();
  if (record->IsBetweenStations(x)) {
    TBoundsByLaw bounds(*record, cases->GetEnvelope(cases->GetCurrentEnvelope()), L, component);
    if (bounds.Holds()) {
      bounds.At(x, max, min);
      return 1;
    }
  }
  // Reached at a station, or between stations when no case can be followed by its law; the stored
  // maximum and minimum then serve.
  return record->GetPairAt(component, x, L, max, min);
}

// Bounds of a weighted sum of the six columns at x. The sum is formed case by case and then
// combined, since the maxima of separate columns may come from different cases, and adding them
// would overstate the bound.
int TBeamEnvelopeManager::GetEnvelopeBoundsOf(const TBeam& beam, double x, const double weights[6],
                                              double* max, double* min)
{
  const TCombiManager* cases = m_model ? m_model->GetLoadCaseManager(1) : nullptr;
  TBeamCmbResult* record = nullptr;
  if (!cases || cases->GetCurrentKind() != 2 ||
      !GetBeamRecord(cases->GetCurrentEnvelope(), beam.GetNumber(), &record))
    return 0;
  const TEnvelopeCase* envelope = cases->GetEnvelope(cases->GetCurrentEnvelope());
  std::vector<int> contributing;
  for (int m = 0; envelope && m < cases->GetLoadCaseCount(); ++m)
    if (record->HasCase(m) && ItemOf(*envelope, m))
      contributing.push_back(m);
  if (contributing.empty())
    return 0;
  bool read = true;
  std::vector<double> gmax, gmin;
  CombineValue(
      *envelope, envelope->m_mode != 0, contributing,
      [&](int m, double& lower, double& upper) {
        lower = upper = 0;
        for (int k = 0; k < 6; ++k) {
          double a = 0, b = 0;
          if (weights[k] == 0)
            continue;
          if (!record->GetColumnRangeAt(k, x, m + 1, a, b)) {
            read = false;
            continue;
          }
          // A negative weight swaps the ends of the range: -2 on 3 to 5 gives -10 to -6.
          lower += std::min(weights[k] * a, weights[k] * b);
          upper += std::max(weights[k] * a, weights[k] * b);
        }
      },
      gmax, gmin, *max, *min);
  // If a column with a weight other than 0 could not be read, the answer is 0 even though max and
  // min have been written, so they may be used only after a 1.
  return read ? 1 : 0;
}

// Goes along the stations and looks into each interval on the way to its right end. Comparisons
// are strict, so among equal extremes the one nearest the beam's start is kept.
int TBeamEnvelopeManager::GetExtremeValue(const TBeam& beam, const TElementValue& component, int wantMax,
                                          double* value, double* position)
{
  const TCombiManager* cases = m_model ? m_model->GetLoadCaseManager(1) : nullptr;
  TBeamCmbResult* record = nullptr;
  if (!cases || !GetBeamRecord(cases->GetCurrentEnvelope(), beam.GetNumber(), &record))
    return 0;
  const int L = cases->GetLoadCaseCount();
  TBoundsByLaw bounds(*record, cases->GetEnvelope(cases->GetCurrentEnvelope()), L, component);
  const double* at = record->GetPositions();
  bool found = false;
  for (int s = 0; s < record->GetStationCount(); ++s) {
    // A moment's bound may peak between this station and the one before.
    if (found && bounds.Holds() && at[s] > at[s - 1]) {
      double v = 0, x = 0;
      PeakBetween(bounds, at[s - 1], at[s], wantMax, v, x);
      if (wantMax ? v > *value : v < *value) {
        *value = v;
        *position = x;
      }
    }
    double hi = 0, lo = 0;
    if (!record->GetPairAtStation(component, L, s, &hi, &lo))
      return 0;
    const double v = wantMax ? std::max(hi, lo) : std::min(hi, lo);
    // From the first station: a beam negative everywhere has a negative
    // maximum.
    if (!found || (wantMax ? v > *value : v < *value)) {
      *value = v;
      *position = at[s];
      found = true;
    }
  }
  return found ? 1 : 0;
}

int TBeamEnvelopeManager::GetExtremeForCase(const TBeam& beam, const TElementValue& component, int wantMax,
                                            double* value, double* position)
{
  const TCombiManager* cases = m_model ? m_model->GetLoadCaseManager(1) : nullptr;
  const int kind = cases ? cases->GetCurrentKind() : 0;
  if (kind == 1)
    return 1;
  if (kind == 2)
    return GetExtremeValue(beam, component, wantMax, value, position);
  return 0;
}

// Gives the six values at x for each listed case of an envelope in plain mode, in the list's
// order. An envelope with factors answers 0 and leaves the list empty.
int TBeamEnvelopeManager::GetEnvelopeValuesAt(const TBeam& beam, double x, std::vector<TSixValues>& values)
{
  values.clear();
  const TCombiManager* cases = m_model ? m_model->GetLoadCaseManager(1) : nullptr;
  if (!cases || cases->GetEnvelopeCount() == 0)
    return 0;
  const int e = cases->GetCurrentEnvelope();
  const TEnvelopeCase* envelope = cases->GetEnvelope(e);
  TBeamCmbResult* record = nullptr;
  if (!envelope || envelope->m_mode == 0 || !GetBeamRecord(e, beam.GetNumber(), &record))
    return 0;
  // An entry points into m_itemIndexList, which gives the load case. Entries {0, 1, -1, 2} over
  // indices {3, 4, 6} mean cases 3 and 4 in one row and 6 in the next; the -1 is passed over here,
  // as rows make no difference.
  for (std::int32_t entry : envelope->m_combinationList) {
    if (entry < 0 || entry >= std::int32_t(envelope->m_itemIndexList.size()))
      continue;
    const int i = envelope->m_itemIndexList[size_t(entry)];
    const SEnvelopeItem* item = ItemOf(*envelope, i);
    if (!item || item->combination != e)
      continue;
    TSixValues v{};
    record->GetValuesAt(x, i + 1, v.data());
    values.push_back(v);
  }
  return 1;
}

// Gives whole sets of six values that occur together when the component is largest (out[0],
// out[1]) and smallest (out[2], out[3]). For columns 1, 3 and 4 the two sets of a side differ by
// which companion column is greatest in magnitude; for the others they are the same.
int TBeamEnvelopeManager::GetCombinationValues(const TBeam& beam, const TElementValue& component, double x,
                                               TSixValues out[4])
{
  const TCombiManager* cases = m_model ? m_model->GetLoadCaseManager(1) : nullptr;
  if (!cases || cases->GetEnvelopeCount() == 0)
    return 0;
  const int e = cases->GetCurrentEnvelope();
  const TEnvelopeCase* envelope = cases->GetEnvelope(e);
  const int c = component.m_id - kFirstForceId;
  TBeamCmbResult* record = nullptr;
  if (!envelope || c < 0 || c > 5 || !GetBeamRecord(e, beam.GetNumber(), &record))
    return 0;
  const bool factored = envelope->m_mode == 0;
  auto valuesOf = [&](int i) {
    TSixValues v{};
    record->GetValuesAt(x, i + 1, v.data());
    return v;
  };
  auto addScaled = [](TSixValues& to, const TSixValues& v, double f) {
    for (int k = 0; k < 6; ++k)
      to[size_t(k)] += f * v[size_t(k)];
  };
  auto add = [&addScaled](TSixValues& to, const TSixValues& v) { addScaled(to, v, 1.0); };

  // Permanent items count with the factor that is worse for each side, as
  // the files' maximum and minimum do.
  TSixValues upper{}, lower{};
  bool permanent = false;
  if (factored)
    for (int i = 0; i < int(envelope->m_items.size()); ++i) {
      const SEnvelopeItem& item = envelope->m_items[size_t(i)];
      if (!item.permanent || item.combination != e)
        continue;
      permanent = true;
      const TSixValues v = valuesOf(i);
      const double a = item.factor * v[size_t(c)], b = item.secondFactor * v[size_t(c)];
      // All six values take the factor chosen by the component, so they stay values of one
      // combination. For -10 with factors 1.3 and 1.0 the upper side takes 1.0 and the lower 1.3.
      addScaled(upper, v, a >= b ? item.factor : item.secondFactor);
      addScaled(lower, v, a <= b ? item.factor : item.secondFactor);
    }
  // R[0] to R[3] gather the upper side, R[4] to R[7] the lower. Within each four: largest and
  // smallest first companion, then largest and smallest second one.
  TSixValues R[8];
  for (int k = 0; k < 4; ++k) {
    R[k] = upper;
    R[k + 4] = lower;
  }
  int A = -1, Bc = -1;
  // Each of the columns 1, 3 and 4 has the other two as companions.
  if (c == 1)
    A = 3, Bc = 4;
  else if (c == 3)
    A = 4, Bc = 1;
  else if (c == 4)
    A = 1, Bc = 3;
  const bool biaxial = A >= 0;
  const size_t cc = size_t(c), ca = size_t(biaxial ? A : 0), cb = size_t(biaxial ? Bc : 0);

  // Of candidates equal in the component: the largest and smallest of
  // each companion.
  auto keepCompanions = [ca, cb](TSixValues(&S)[4], const TSixValues& F) {
    if (F[ca] > S[0][ca])
      S[0] = F;
    if (F[ca] < S[1][ca])
      S[1] = F;
    if (F[cb] > S[2][cb])
      S[2] = F;
    if (F[cb] < S[3][cb])
      S[3] = F;
  };
  // A row that leaves the component at 0 adds where a companion grows.
  auto addCompanions = [ca, cb, &add](TSixValues* to, const TSixValues(&S)[4]) {
    if (S[0][ca] > 0)
      add(to[0], S[0]);
    if (S[1][ca] < 0)
      add(to[1], S[1]);
    if (S[2][cb] > 0)
      add(to[2], S[2]);
    if (S[3][cb] < 0)
      add(to[3], S[3]);
  };
  bool firstRow = true;
  auto rowBegin = envelope->m_combinationList.begin();
  while (rowBegin != envelope->m_combinationList.end()) {
    // A row runs to the next -1 or to the end of the list. Its cases exclude each other, so it
    // yields one case for each result and the rows are added together.
    auto rowEnd = std::find(rowBegin, envelope->m_combinationList.end(), -1);
    double maxVal = -DBL_MAX, minVal = DBL_MAX;
    TSixValues W[4] = {}, Z[4] = {};
    for (auto it = rowBegin; it != rowEnd; ++it) {
      if (*it < 0 || *it >= std::int32_t(envelope->m_itemIndexList.size()))
        continue;
      const int i = envelope->m_itemIndexList[size_t(*it)];
      const SEnvelopeItem* item = ItemOf(*envelope, i);
      if (!item || item->combination != e)
        continue;
      const TSixValues V = valuesOf(i);
      std::vector<TSixValues> candidates;
      auto scaled = [&V](double f) {
        TSixValues F{};
        for (int k = 0; k < 6; ++k)
          F[size_t(k)] = f * V[size_t(k)];
        return F;
      };
      // With factors a case offers up to two candidates, one for each factor that is not 0;
      // without them it offers its values as they are.
      if (factored) {
        if (item->factor != 0.0)
          candidates.push_back(scaled(item->factor));
        if (item->secondFactor != 0.0)
          candidates.push_back(scaled(item->secondFactor));
      } else if (item->factor != 0.0) {
        candidates.push_back(V);
      }
      for (const TSixValues& F : candidates) {
        // Equality is tested first, so a tie only refines the companions, while a new extreme
        // below replaces all four sets at once.
        if (biaxial && F[cc] == maxVal) {
          keepCompanions(W, F);
        } else if (F[cc] > maxVal) {
          maxVal = F[cc];
          W[0] = W[1] = W[2] = W[3] = F;
        }
        if (biaxial && F[cc] == minVal) {
          keepCompanions(Z, F);
        } else if (F[cc] < minVal) {
          minVal = F[cc];
          Z[0] = Z[1] = Z[2] = Z[3] = F;
        }
      }
    }
    // Without permanent items the first row is taken as it is, even where it lowers the maximum: a
    // row of -5 and -3 starts the upper side at -3, not at 0. Later rows are added only where they
    // make things worse.
    if (!permanent && firstRow) {
      for (int k = 0; k < 4; ++k) {
        R[k] = W[k];
        R[k + 4] = Z[k];
      }
    } else if (biaxial) {
      // The four sets of a row share the same component value, so W[0] decides for all of them.
      if (W[0][cc] != 0.0) {
        if (R[0][cc] + W[0][cc] > R[0][cc])
          for (int k = 0; k < 4; ++k)
            add(R[k], W[k]);
      } else {
        addCompanions(R, W);
      }
      if (Z[0][cc] != 0.0) {
        if (R[4][cc] + Z[0][cc] < R[4][cc])
          for (int k = 0; k < 4; ++k)
            add(R[k + 4], Z[k]);
      } else {
        addCompanions(R + 4, Z);
      }
    } else {
      if (R[0][cc] + W[0][cc] > R[0][cc])
        add(R[0], W[0]);
      if (R[4][cc] + Z[0][cc] < R[4][cc])
        add(R[4], Z[0]);
    }
    firstRow = false;
    // Steps over the separator, or stops when the last row ends without one.
    rowBegin = rowEnd == envelope->m_combinationList.end() ? rowEnd : rowEnd + 1;
  }
  if (biaxial) {
    // Of the largest and smallest companion, the one greater in magnitude is given with its sign:
    // 4 and -7 give the set with -7.
    out[0] = std::fabs(R[0][ca]) > std::fabs(R[1][ca]) ? R[0] : R[1];
    out[1] = std::fabs(R[2][cb]) > std::fabs(R[3][cb]) ? R[2] : R[3];
    out[2] = std::fabs(R[4][ca]) > std::fabs(R[5][ca]) ? R[4] : R[5];
    out[3] = std::fabs(R[6][cb]) > std::fabs(R[7][cb]) ? R[6] : R[7];
  } else {
    out[0] = out[1] = R[0];
    // A lower side of nothing but zeros has no combination to show, so the upper one is repeated
    // in its place.
    const bool lowerEmpty = std::all_of(R[4].begin(), R[4].end(), [](double v) { return v == 0.0; });
    out[2] = out[3] = lowerEmpty ? R[0] : R[4];
  }
  return 1;
}
