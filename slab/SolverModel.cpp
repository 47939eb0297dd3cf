// The slab as a finite-element plate model on Winkler soil: built in the
// solver library through its exported functions, solved there and read
// back through the program-side model and the in-house filter.
#include "slab/SolverModel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <new>
#include <numbers>
#include <system_error>
#include <tuple>
#include <utility>

#include "femodel/ModelFem.h"
#include "filters/FilterTarq.h"
#include "foundation/TraceOutput.h"
#include "foundation/Units.h"
#include "platform/core/MessageSink.h"
#include "slab/Model.h"
#include "slab/Results.h"
#include "slab/SlabUnits.h"
#include "slab/SolverFailure.h"
#include "slab/SolverLoadTarget.h"
#include "slab/SolveMemory.h"
#include "slab/SolveRoad.h"
#include "solver/core/TarqSolver.h"

namespace {

// Entity and attribute kinds of the solver's exports.
constexpr int kNodeEntity = 0, kPlateEntity = 2;
constexpr int kNodeRestraint = 0, kNodeStiffness = 2;
constexpr int kPlateFaceSupport = 3, kPlateFacePressure = 5;
constexpr double kFaceForceCode = 1.0;
constexpr int kLinearStaticProblem = 0;
// The solver's answer when memory was refused to it.
constexpr int kSolverNoMemory = 26;
// A solve whose estimate takes more than this share of the memory free for
// it, or longer than this, is told to the user before it starts.
constexpr double kCloseToTheRoom = 0.8;
// A coarser size a memory refusal names needs no more than this share of
// the room.
constexpr double kNamedShareOfTheRoom = 0.95;
constexpr double kLongSolveSeconds = 3600;
// Every result set: the in-house filter reads nodes and plates.
constexpr int kResultMask = 0xffff;
// Poisson's ratio and the density entry of the slab's plate property.
constexpr double kPoisson = 0.2;
// The automatic mesh against the soil's radius of relative stiffness l
// (TOrvnModel::GetMeshSize): the plain plates no wider than 0.75 l; one plate
// across a footprint in plates of 1 to 1.2 footprints up to 0.5 l (0.9 to 1.2
// up to 0.25 l, 1.05 to 1.15 past 0.5 l); two across plates of at most
// 0.35 l, more at most 0.6 l.
constexpr double kPlainPerRadius = 0.75;
constexpr double kOneAcrossPerRadius = 0.5;
constexpr double kOneAcrossWidest = 1.2;
constexpr double kNarrowPlatesPerRadius = 0.25;
constexpr double kNarrowestPlate = 0.9;
constexpr double kStiffNarrowestPlate = 1.05;
constexpr double kStiffWidestPlate = 1.15;
constexpr double kTwoAcrossPerRadius = 0.35;
constexpr double kMoreAcrossPerRadius = 0.6;
constexpr double kDensityEntry = 0.0024;
// Short piers are taken as hinges: their spring is this much softer.
constexpr double kShortPierSoftening = 10000.0;

// The solver's report of the running solve goes to the trace as the filter
// sends it; why it failed comes as the library's failure data.
void CollectSolverText(const char* text)
{
  if (text == nullptr)
    return;
  PrintMessage("%s", text);
}

// The road of every solve; null: the program's own.
IOrvnSolveRoad* g_road = nullptr;

// Memory refused to the solver, in the user's terms: what was too large
// and what makes it smaller.
std::string NoMemoryMessage(const char* step, int plates, int cases)
{
  return std::string("Problem not solved: there is not enough memory to ") + step + " the model of " +
         std::to_string(plates) + " plates and " + std::to_string(cases) +
         " load cases. Close other programs to free memory and solve again, or make the model smaller "
         "(fewer racks and wheel loads, or fewer plates).";
}

} // namespace

IOrvnSolveRoad* SetOrvnSolveRoad(IOrvnSolveRoad* road)
{
  IOrvnSolveRoad* const replaced = g_road;
  g_road = road;
  return replaced;
}

TOrvnAnalysis::TOrvnAnalysis() = default;

void TOrvnAnalysis::NewGeneration()
{
  static std::uint64_t last = 0;
  Generation = ++last;
}

TOrvnAnalysis::~TOrvnAnalysis()
{
  // The window keeps no pointer into a model about to go.
  if (View && ModelFem)
    View->SetModel(nullptr);
  Release();
}

void TOrvnAnalysis::Release()
{
  const bool hadModel = ModelFem != nullptr;
  if (ModelFem) {
    ModelFem->Clear();
    // Deleting the model deletes its filter, which closes the solver's model.
    ModelFem.reset();
  }
  Filter = nullptr;
  Solved = false;
  Formed.reset();
  if (m_solverModelOpen && !hadModel)
    ModelAPI_Close();
  m_solverModelOpen = false;
  InputKey.clear();
  PierPass = false;
  NewGeneration();
}

int TOrvnModel::Fail(const std::string& text)
{
  Analysis.LastMessage = text;
  Platform::ShowMessage(text, Platform::MB_OK | Platform::MB_ICONERROR);
  return 0;
}

bool TOrvnModel::Check(int code, const char* call)
{
  if (code == 0)
    return true;
  if (code == kSolverNoMemory) {
    int plates = 0, cases = 0;
    ModelAPI_NumElement(kPlateEntity, &plates);
    ModelAPI_NumLoadCase(&cases);
    Fail(NoMemoryMessage("build", plates, cases));
    return false;
  }
  Fail(std::string("The solver model could not be built: ") + call + " answered " + std::to_string(code) +
       " (" + GetSolverCodeText(code) + ").");
  return false;
}

double TOrvnModel::GetMeshSize() const
{
  if (!AutoMeshSize || !Section)
    return MeshSize;
  // The rule comes from a convergence table (the slab tests'
  // MeshConvergence cases): each governing value (moment under the load,
  // settlement, ground stress) at this size against a mesh twice as fine.
  // l is the radius of relative stiffness of the plate on its soil,
  // (D / k)^(1/4) from the plate thickness h, the concrete's modulus and the
  // effective Winkler modulus: 0.51 to 1.08 m on a mud slab of 1e7 (t 0.04
  // to 0.15), 0.24 to 0.51 m on gravel (1.8e8), 1.07 to 2.25 m on the dome
  // feet on 1e7.
  // - Without concentrated loads, the plain size min(5 t, 0.9 × the dome
  //   module, 0.75 l), each cell in plates no wider than 0.75 l where l
  //   rules: the cells' live load within 2.3 % of the finer mesh. Plates of
  //   0.82 l fell 3 % short, 0.97 l stood 6 % above, 1.3 l 9 %.
  // The mesh then refines around every footprint (TOrvnGrid::SetFootprints):
  // the plain plates over it and beyond its edges halved until two span it
  // for each plain plate it spans (four where another stands close), graded
  // back 2:1. The figures below were measured on plain meshes with each
  // footprint centred on a node; the table holds the refined mesh against
  // one twice as fine.
  // - One plate across the smallest leg (LegSide + t) or tyre (its shorter
  //   side + h) footprint, centred on a node, where it is no larger than the plain size (so at most 0.75 l)
  //   and every cell takes a whole number of plates of 1 to 1.2 footprints up to 0.5 l, 0.9 to 1.2 up to 0.25
  //   l (the dome feet), 1.05 to 1.15 past 0.5 l: 0.5 to 2.7 % above. The overshoot falls as the plates
  //   widen, to nought near 1.15 footprints, and grows with the footprint against l: at plates of one
  //   footprint 1.5 to 2.5 % at 0.25 to 0.45 l, 2.6 to 3.1 % at 0.5 to 0.6 l, 4.6 % at 0.94 l (a 0.2 m leg at
  //   t 0.05 on gravel), 5.6 % at 1.17 l; of 1.05 footprints at most 2.9 % up to 0.75 l, where 1.15 stand 0
  //   to 2.5 % above and the settlement within 0.6 %. Plates of 1.25 footprints fall 1.3 to 1.7 % short
  //   (of 1.2, 0.7 to 0.9 %). Plates under one footprint overshoot (a footprint across 1.04 to 1.14 plates of
  //   a 1 m cell: 3 to 4.4 %): of 0.9 footprint 2.2 to 2.8 % at 0.11 to 0.25 l, 3 to 4 % at 0.3 to 0.5 l.
  // - Otherwise (larger footprints, or cells without such a count) k whole
  //   plates across the footprint, k at least 2 and the fewest that keep
  //   the plates within the plain size, no wider than 0.35 l for two and
  //   0.6 l for more: 0.8 to 2.4 %. Exactly two plates
  //   across stand 2.3 to 2.5 % above at 0.31 to 0.35 l, 2.8 to 3.1 % at
  //   0.41 to 0.45 l, 3.4 to 5.5 % at 0.5 to 0.76 l; three 1.4 to 2.6 % at
  //   0.4 to 0.65 l.
  // - Settlement and ground stress: within 0.7 % everywhere.
  // The plates of a cell are at least the element size and less than twice
  // it: where a cell takes few of them, the size comes down until they are
  // no wider than the rule allows.

  // The radius of relative stiffness of the plate on its soil: the length
  // over which a load's moment spreads.
  double radius = std::numeric_limits<double>::infinity();
  const TOrvnStandard* standard = GetStandard();
  const TOrvnConcrete* concrete = standard ? standard->GetConcrete() : nullptr;
  const double k = Area.GetEffectiveWinkler();
  if (concrete && concrete->Ecm > 0 && k > 0) {
    const double h = Section->PlateThickness;
    radius = std::pow(concrete->Ecm * h * h * h / (12 * (1 - kPoisson * kPoisson)) / k, 0.25);
    // A plate without thickness has no radius to follow.
    if (!(radius > 0))
      radius = std::numeric_limits<double>::infinity();
  }
  const double plain =
      std::min({5 * Section->TopThickness, 0.9 * Area.GetDome().ModuleX, kPlainPerRadius * radius});
  double footprint = std::numeric_limits<double>::infinity();
  for (const TLoadList& list : Loads)
    for (const auto& load : list) {
      if (const auto* rack = dynamic_cast<const TOrvnRack*>(load.get()))
        footprint = std::min(footprint, rack->GetFootprintSide(Section->TopThickness));
      else if (const auto* wheel = dynamic_cast<const TOrvnConcentrated*>(load.get()))
        footprint = std::min(footprint, wheel->GetFootprintSide(Section->PlateThickness));
    }
  const T2DRect rect = Area.GetRect();
  const double cells[2] = {rect.GetWidth() / Area.Grid.Cols, rect.GetHeight() / Area.Grid.Rows};
  // Whole plates in every cell, each no wider than `widest`, from `size` down.
  auto fit = [&](double size, double widest) {
    for (int pass = 0; pass < 2; ++pass)
      for (double cell : cells) {
        const double plates = std::max(1.0, std::trunc(cell / size + std::ldexp(1.0, -23)));
        if (cell / plates > widest * (1 + 1e-9))
          size = cell / std::ceil(cell / widest - 1e-9);
      }
    return size;
  };
  // Without footprints, the plain size; the soil's limit holds every plate.
  if (!(std::isfinite(footprint) && footprint > 0))
    return Budgeted(plain == kPlainPerRadius * radius ? fit(plain, plain) : plain, plain);
  // One plate across a footprint within the plain size (so no larger than
  // 0.75 l), where every cell takes a whole number of plates of 1 to 1.2
  // footprints; 0.9 to 1.2 on a soil soft against the footprint, 1.05 to
  // 1.15 on a stiff one.
  if (footprint <= plain) {
    const double against = footprint / radius;
    const double narrowest = (against <= kNarrowPlatesPerRadius ? kNarrowestPlate
                              : against <= kOneAcrossPerRadius  ? 1.0
                                                                : kStiffNarrowestPlate) *
                             footprint;
    const double widest = (against <= kOneAcrossPerRadius ? kOneAcrossWidest : kStiffWidestPlate) * footprint;
    auto holds = [&](double size) {
      for (double cell : cells) {
        const double plate = cell / std::max(1.0, std::trunc(cell / size + std::ldexp(1.0, -23)));
        if (plate < narrowest * (1 - 1e-9) || plate > widest * (1 + 1e-9))
          return false;
      }
      return true;
    };
    // The footprint itself, or else the fewest plates in a cell no wider
    // than the widest.
    double size = footprint;
    if (!holds(size)) {
      size = std::numeric_limits<double>::infinity();
      for (double cell : cells)
        size = std::min(size, cell / std::max(1.0, std::ceil(cell / widest - 1e-9)));
    }
    if (holds(size))
      return Budgeted(size, plain);
  }
  // Whole plates across the footprint otherwise, as few as keep them within
  // the plain size and narrow enough against the soil's radius: two no
  // wider than 0.35 of it, three or more no wider than 0.6.
  double across = std::max(2.0, std::ceil(footprint / plain - 1e-9));
  if (across < 3 && footprint / across > kTwoAcrossPerRadius * radius)
    across = 3;
  if (across >= 3)
    across = std::max(across, std::ceil(footprint / (kMoreAcrossPerRadius * radius) - 1e-9));
  return Budgeted(fit(footprint / across, footprint / across), plain);
}

namespace {

// The ends of a run of sizes [least, most] (most infinite for an open run)
// in display units of `factor` per metre, rounded inward to three
// significant digits, or to as many more as keep each within the run with
// a margin that a size read back as typed keeps too. False for a run too
// narrow to name in fifteen decimals.
struct SRoundedRun {
  double least = 0, most = 0;
  int decimals = 0;
};
bool RoundInward(double least, double most, double factor, SRoundedRun& rounded)
{
  const double start = least * factor;
  if (!(start > 0) || !std::isfinite(start) || !(factor > 0))
    return false;
  auto within = [&](double v) {
    return v / factor >= least * (1 + 1e-12) && v / factor <= most * (1 - 1e-12);
  };
  for (int decimals = std::max(0, 2 - int(std::floor(std::log10(start)))); decimals <= 15; ++decimals) {
    const double scale = std::pow(10.0, decimals);
    double a = std::ceil(start * scale);
    if (!within(a / scale))
      a += 1;
    double b = std::isfinite(most) ? std::floor(most * factor * scale) : INFINITY;
    if (std::isfinite(b) && !within(b / scale))
      b -= 1;
    if (within(a / scale) && b >= a && (!std::isfinite(b) || within(b / scale))) {
      rounded = {a / scale, b / scale, decimals};
      return true;
    }
  }
  return false;
}

// A run as the message names it: "a m", "from a to b m" or "a m or more";
// empty when it cannot be named.
std::string SizeRunText(double least, double most, double factor, const std::string& symbol)
{
  SRoundedRun r;
  if (!RoundInward(least, most, factor, r))
    return {};
  char text[96];
  if (!std::isfinite(r.most))
    std::snprintf(text, sizeof text, "%.*f %s or more", r.decimals, r.least, symbol.c_str());
  else if (r.least == r.most)
    std::snprintf(text, sizeof text, "%.*f %s", r.decimals, r.least, symbol.c_str());
  else
    std::snprintf(text, sizeof text, "from %.*f to %.*f %s", r.decimals, r.least, r.decimals, r.most,
                  symbol.c_str());
  return text;
}

// The runs of coarser mesh sizes that fit, as a message names them in the
// project's units: the first three and the last, "a, b or c". Open when a
// single run takes every size from its least up.
struct SFittingSizes {
  std::vector<std::string> Named;
  std::string List;
  size_t Runs = 0;
  bool Open = false;
  // The plates of the finest size that fits, and that size.
  double FinestPlates = NAN, FinestLeast = NAN;
};
SFittingSizes NameFittingSizes(const std::vector<TOrvnGrid::SSizeRange>& ranges,
                               const std::function<bool(const TOrvnGrid::SSizeRange&)>& fits)
{
  struct SRun {
    double least, most;
  };
  std::vector<SRun> runs;
  bool fitting = false;
  double finest = NAN, finestLeast = NAN;
  for (const TOrvnGrid::SSizeRange& range : ranges) {
    const bool fit = fits(range);
    if (fit && fitting)
      runs.back().most = range.Most;
    else if (fit)
      runs.push_back({range.Least, range.Most});
    if (fit && runs.size() == 1 && std::isnan(finest)) {
      finest = range.Plates;
      finestLeast = range.Least;
    }
    fitting = fit;
  }
  const TUnitsType& unit = GetAppUnitTables().display[uqLength];
  const double factor = GetDisplayUnitFactor(uqLength);
  SFittingSizes sizes;
  sizes.Runs = runs.size();
  sizes.FinestPlates = finest;
  sizes.FinestLeast = finestLeast;
  for (size_t k = 0; k < runs.size(); ++k)
    if (k < 3 || k + 1 == runs.size())
      if (std::string run = SizeRunText(runs[k].least, runs[k].most, factor, unit.symbol); !run.empty())
        sizes.Named.push_back(std::move(run));
  sizes.Open = runs.size() == 1 && !std::isfinite(runs[0].most);
  for (size_t k = 0; k < sizes.Named.size(); ++k)
    sizes.List += (k == 0 ? "" : k + 1 == sizes.Named.size() ? " or " : ", ") + sizes.Named[k];
  return sizes;
}

} // namespace

double TOrvnModel::Budgeted(double size, double plain) const
{
  // ... as far as the plate budget allows, the refinement around the loads
  // counted: a large slab keeps a mesh it can be solved with, never finer
  // than footprints ask nor coarser than plain. Every size of a range
  // makes the same mesh; a coarser range can hold more plates than a finer
  // one, so the first range that fits is taken, at a size that reads short.
  if (!(size > 0 && size < plain))
    return size;
  const std::vector<TOrvnGrid::SSizeRange> ranges =
      Area.Grid.CountMeshSizes(Area.GetRect(), size, MeshFootprints(false), plain, true);
  if (ranges.empty() || !(ranges.back().Plates <= TOrvnGrid::kMaxPlates))
    return plain;
  const TOrvnGrid::SSizeRange& fits = ranges.back();
  if (fits.Least == size)
    return size;
  SRoundedRun rounded;
  return std::min(plain, RoundInward(fits.Least, fits.Most, 1, rounded) ? rounded.least : fits.Least);
}

std::string TOrvnModel::CheckRefinedMesh(double size) const
{
  const T2DRect rect = Area.GetRect();
  const std::vector<SOrvnFootprint> footprints = MeshFootprints(false);
  const double plates = Area.Grid.CountMeshPlates(rect, size, footprints);
  if (plates <= TOrvnGrid::kMaxPlates)
    return {};
  const SFittingSizes sizes = NameFittingSizes(
      Area.Grid.CountMeshSizes(rect, size, footprints),
      [](const TOrvnGrid::SSizeRange& range) { return range.Plates <= TOrvnGrid::kMaxPlates; });
  char text[320];
  std::snprintf(text, sizeof text,
                "The refinement around the loads takes the mesh past the plate budget: it would hold %.0f "
                "plates, more than %.0f (%.0f without the refinement).",
                plates, TOrvnGrid::kMaxPlates, Area.Grid.CountPlates(rect, size));
  if (sizes.Named.empty())
    return std::string(text) +
           " No coarser mesh size brings it within the budget: make the model smaller (fewer racks and wheel "
           "loads).";
  const bool open = sizes.Open;
  std::string message = std::string(text) + " Choose a coarser mesh size" + (open ? ": " : " ") + sizes.List;
  // The automatic size is coarsened no further than the soil's: past it
  // the size is the user's to give.
  message += AutoMeshSize ? ", in place of the automatic one." : ".";
  if (!open)
    message += sizes.Runs > sizes.Named.size()
                   ? " Some sizes between these fit too; the others take the mesh past the budget."
                   : " Other coarser sizes take the mesh past the budget too.";
  return message;
}

int TOrvnModel::CountLoadCases() const
{
  int count = 1;
  if (LiveLoad != 0)
    count += Area.Grid.Cols * Area.Grid.Rows;
  for (const TLoadList& list : Loads)
    for (const auto& load : list)
      count += load->GetCaseCount();
  return count;
}

std::string TOrvnModel::CheckSolveMemory(double size, bool plainMesh, std::string* warning) const
{
  if (warning != nullptr)
    warning->clear();
  // The estimate is of the solve that forms the envelopes in memory:
  // another road is not weighed.
  const std::int64_t room = g_road != nullptr ? -1 : GetSlabSolveMemoryRoom();
  const T2DRect rect = Area.GetRect();
  const std::vector<SOrvnFootprint> footprints = MeshFootprints(false);
  const double plain = Area.Grid.CountPlates(rect, size);
  const double plates = plainMesh ? plain : Area.Grid.CountMeshPlates(rect, size, footprints);
  // A count stopped short counts nothing; a mesh past the plate budget is
  // refused for that.
  if (TOrvnGrid::TProceedScope::Stopped() || !(plates <= TOrvnGrid::kMaxPlates))
    return {};
  const int cases = CountLoadCases();
  const std::int64_t need = EstimateSlabSolveBytes(plates, plain, cases);
  if (room < 0 || need <= room) {
    // Close to the room, or long: the user may rather not start it now.
    if (warning != nullptr) {
      char text[400];
      if (room >= 0 && double(need) > kCloseToTheRoom * double(room)) {
        std::snprintf(
            text, sizeof text,
            "The solve of the model of %.0f plates and %d load cases needs about %s, close to the %s "
            "the machine has free for it: other programs that take memory meanwhile can make it "
            "fail. ",
            plates, cases, FormatMemoryBytes(need).c_str(), FormatMemoryBytes(room).c_str());
        *warning += text;
      }
      if (const double seconds = EstimateSlabSolveSeconds(plates, plain, cases);
          seconds > kLongSolveSeconds) {
        std::snprintf(text, sizeof text, "The solve of the model of %.0f plates and %d load cases takes %s. ",
                      plates, cases, FormatWaitTime(seconds).c_str());
        *warning += text;
      }
      if (!warning->empty())
        *warning += "Solve now?";
    }
    return {};
  }
  // The coarser sizes whose refined mesh is within the plate budget and
  // whose solve fits, with room to spare: the room a later solve finds
  // differs by what the process holds then.
  const SFittingSizes sizes = NameFittingSizes(
      Area.Grid.CountMeshSizes(rect, size, footprints), [&](const TOrvnGrid::SSizeRange& range) {
        return range.Plates <= TOrvnGrid::kMaxPlates &&
               double(EstimateSlabSolveBytes(range.Plates, Area.Grid.CountPlates(rect, range.Least),
                                             cases)) <= kNamedShareOfTheRoom * double(room);
      });
  if (TOrvnGrid::TProceedScope::Stopped())
    return {};
  char text[400];
  std::snprintf(
      text, sizeof text,
      "Problem not solved: there is not enough memory to solve the model of %.0f plates and %d load "
      "cases. It needs about %s, and the machine has %s free for it.",
      plates, cases, FormatMemoryBytes(need).c_str(), FormatMemoryBytes(room).c_str());
  std::string message = text;
  if (sizes.Named.empty())
    return message + " No coarser mesh size brings it within that: close other programs to free memory and "
                     "solve again, or make the model smaller (fewer racks and wheel loads).";
  std::snprintf(
      text, sizeof text, " The finest of them gives %.0f plates and needs about %s.", sizes.FinestPlates,
      FormatMemoryBytes(
          EstimateSlabSolveBytes(sizes.FinestPlates, Area.Grid.CountPlates(rect, sizes.FinestLeast), cases))
          .c_str());
  return message + " Close other programs to free memory and solve again, or choose a coarser mesh size" +
         (sizes.Open ? ": " : " ") + sizes.List + (AutoMeshSize ? ", in place of the automatic one." : ".") +
         text;
}

std::string TOrvnModel::CheckMeshSize(double size) const
{
  if (!(std::isfinite(size) && size > 0))
    return "The mesh size must be a positive length.";
  const double plates = Area.Grid.CountPlates(Area.GetRect(), size);
  if (plates > TOrvnGrid::kMaxPlates) {
    // Whole counts as long as they read as counts.
    char count[32];
    std::snprintf(count, sizeof count, plates < 1e15 ? "%.0f" : "%.3g", plates);
    return std::string("The mesh size is too small for this slab: it would give ") + count +
           " plates, more than " + std::to_string(static_cast<long long>(TOrvnGrid::kMaxPlates)) +
           ". Choose a larger mesh size.";
  }
  return {};
}

void TOrvnModel::SetMeshSize(int automatic, double size)
{
  AutoMeshSize = automatic;
  if (!automatic)
    MeshSize = size;
}

double TOrvnModel::GetPierSpringStiffness() const
{
  const TOrvnStandard* standard = GetStandard();
  const TOrvnConcrete* concrete = standard ? standard->GetConcrete() : nullptr;
  if (!Lunetta.Present || !Section || !concrete)
    return 0;
  const double D = Lunetta.Diameter;
  const double inertia = std::numbers::pi * std::pow(D, 4) / 64;
  const double arm = Section->TopThickness / 2 + Lunetta.Height;
  double k = 3 * concrete->Ecm * inertia / arm;
  if (SlendernessLimit >= Lunetta.GetSlenderness())
    k /= kShortPierSoftening;
  return k;
}

int TOrvnModel::GetPierStep(double dx) const
{
  // A mesh coarser than the dome module would give a step of 0; one finer
  // than the mesh budget allows never reaches this, but must not overflow.
  const double step = std::trunc(Area.GetDome().ModuleX / dx + 0.25);
  if (!(step >= 1))
    return 1;
  return static_cast<int>(std::min(step, double(std::numeric_limits<int>::max())));
}

std::vector<SOrvnFootprint> TOrvnModel::MeshFootprints(bool piers) const
{
  // The mesh follows the loads' footprints; the pier pass keeps the plain
  // mesh, whose nodes are where the piers stand.
  std::vector<SOrvnFootprint> footprints;
  if (!piers && Section)
    for (const TLoadList& list : Loads)
      for (const auto& load : list) {
        if (const auto* rack = dynamic_cast<const TOrvnRack*>(load.get()))
          rack->GetFootprints(Section->TopThickness, footprints);
        else if (const auto* wheel = dynamic_cast<const TOrvnConcentrated*>(load.get()))
          wheel->GetFootprints(Section->PlateThickness, footprints);
      }
  return footprints;
}

void TOrvnModel::SetMeshFootprints(bool piers)
{
  Area.Grid.SetFootprints(MeshFootprints(piers));
}

int TOrvnModel::BuildMesh(int withPiers, int& plateCount)
{
  plateCount = 0;
  const bool piers = withPiers && Lunetta.Present;
  SetMeshFootprints(piers);
  const T2DRect rect = Area.GetRect();
  std::vector<double> xs, ys;
  if (!Area.Grid.BuildMeshLines(rect, xs, ys) || xs.size() < 2 || ys.size() < 2)
    return Fail("The slab cannot be meshed: its size, load-cell grid or mesh size is not valid.");
  const SOrvnMesh* mesh = Area.Grid.BuildMesh(rect);
  if (mesh == nullptr)
    return Analysis.m_cancelled ? 0 : Fail(CheckRefinedMesh(TOrvnGrid::GetElementSize()));
  const int nodes = static_cast<int>(mesh->Nodes.size());
  const int plates = static_cast<int>(mesh->Plates.size());

  double k = 0;
  if (piers) {
    if (Analysis.Processor)
      Analysis.Processor->ClearPierResults();
    k = GetPierSpringStiffness();
  }
  // The pier pass' mesh is the plain one: node nx·row + column.
  const int nx = static_cast<int>(xs.size());
  const int step = GetPierStep(xs[1] - xs[0]);

  if (!Check(ModelAPI_SetNumElement(kNodeEntity, nodes), "ModelAPI_SetNumElement"))
    return 0;
  int id = 0;
  for (int node = 0; node < nodes; ++node) {
    double xyz[3] = {mesh->Nodes[size_t(node)].x, mesh->Nodes[size_t(node)].y, 0.0};
    if (!BuildGoesOn(node) || !Check(ModelAPI_SetNodeCoord(node, xyz), "ModelAPI_SetNodeCoord"))
      return 0;
    const int row = node / nx, col = node % nx;
    if (piers && k != 0 && row % step == 0 && col % step == 0) {
      // The pier holds the slab against rotation about both plan axes.
      double values[12] = {k, k, 0};
      bool flags[12] = {true};
      if (!Check(ModelAPI_AddAttribute(kNodeEntity, node, kNodeStiffness, 0, 0, values, flags, 0, &id),
                 "ModelAPI_AddAttribute"))
        return 0;
    }
  }

  if (!Check(ModelAPI_SetNumElement(kPlateEntity, plates), "ModelAPI_SetNumElement"))
    return 0;
  for (int plate = 0; plate < plates; ++plate) {
    int corners[4];
    std::copy(mesh->Plates[size_t(plate)].begin(), mesh->Plates[size_t(plate)].end(), corners);
    if (!BuildGoesOn(plate) ||
        !Check(ModelAPI_SetElemConnection(kPlateEntity, plate, 4, corners), "ModelAPI_SetElemConnection"))
      return 0;
  }
  // A corner of two smaller plates in the middle of a larger one's side
  // follows that side.
  for (const SOrvnMesh::STie& tie : mesh->Ties)
    if (!Check(ModelAPI_AddTie(tie.Node, tie.First, tie.Second, nullptr), "ModelAPI_AddTie"))
      return 0;

  // The slab moves only vertically and turns only about the plan axes.
  double values[12] = {};
  bool flags[12] = {true, true, false, false, false, true};
  for (int node = 0; node < nodes; ++node)
    if (!BuildGoesOn(node) ||
        !Check(ModelAPI_AddAttribute(kNodeEntity, node, kNodeRestraint, 0, 0, values, flags, 0, &id),
               "ModelAPI_AddAttribute"))
      return 0;

  values[0] = Area.GetEffectiveWinkler();
  for (int plate = 0; plate < plates; ++plate)
    if (!BuildGoesOn(plate) ||
        !Check(ModelAPI_AddAttribute(kPlateEntity, plate, kPlateFaceSupport, 0, 0, values, flags, 0, &id),
               "ModelAPI_AddAttribute"))
      return 0;
  plateCount = plates;
  return 1;
}

int TOrvnModel::BuildPlateProperty(int plateCount)
{
  const TOrvnConcrete* concrete = GetStandard() ? GetStandard()->GetConcrete() : nullptr;
  if (!concrete || !Section)
    return Fail("The slab has no concrete or no section.");
  int id = 0, index = 0;
  if (!Check(ModelAPI_AddProperty(kPlateEntity, &id, &index), "ModelAPI_AddProperty") ||
      !Check(ModelAPI_SetNameProperty(kPlateEntity, index, "Orvana Property"), "ModelAPI_SetNameProperty"))
    return 0;
  double section[20] = {};
  double material[128] = {};
  section[0] = section[1] = Section->PlateThickness;
  material[0] = concrete->Ecm;
  material[1] = kPoisson;
  material[2] = kDensityEntry;
  if (!Check(ModelAPI_SetPlateProperty(index, section, material), "ModelAPI_SetPlateProperty"))
    return 0;
  for (int plate = 0; plate < plateCount; ++plate)
    if (!BuildGoesOn(plate) ||
        !Check(ModelAPI_SetElementProperty(kPlateEntity, plate, index), "ModelAPI_SetElementProperty"))
      return 0;
  return 1;
}

int TOrvnModel::SetLoadCaseCount()
{
  int count = 1;
  // Without live load the cells carry no case and show none.
  Area.Grid.FirstLoadCase = -1;
  if (LiveLoad != 0) {
    Area.Grid.FirstLoadCase = 1;
    count += Area.Grid.Cols * Area.Grid.Rows;
  }
  for (TLoadList& list : Loads)
    for (auto& load : list)
      count += load->AssignLoadCases(count);
  return Check(ModelAPI_SetNumLoadCase(count), "ModelAPI_SetNumLoadCase") ? 1 : 0;
}

int TOrvnModel::BuildLoads(int plateCount)
{
  int id = 0;
  bool flags[12] = {};
  double values[12] = {kFaceForceCode, -DeadLoad, 0};
  for (int plate = 0; plate < plateCount; ++plate)
    if (!BuildGoesOn(plate) ||
        !Check(ModelAPI_AddAttribute(kPlateEntity, plate, kPlateFacePressure, 0, 0, values, flags, 0, &id),
               "ModelAPI_AddAttribute"))
      return 0;
  if (LiveLoad != 0) {
    values[1] = -LiveLoad;
    const T2DRect rect = Area.GetRect();
    std::vector<unsigned> plates;
    for (int j = 0; j < Area.Grid.Rows; ++j)
      for (int k = 0; k < Area.Grid.Cols; ++k) {
        const int loadCase = Area.Grid.Cols * j + 1 + k;
        if (!Area.Grid.GetCellPlates(rect, j, k, plates))
          return Fail("The load cells do not match the mesh.");
        if (!Proceed(EOrvnStage::Model))
          return 0;
        for (unsigned plate : plates)
          if (!Check(ModelAPI_AddAttribute(kPlateEntity, static_cast<int>(plate), kPlateFacePressure, 0,
                                           loadCase, values, flags, 0, &id),
                     "ModelAPI_AddAttribute"))
            return 0;
      }
  }
  TOrvnSolverLoadTarget target(*Section);
  for (TLoadList& list : Loads)
    for (auto& load : list) {
      load->ApplyToSolver(Area, target);
      if (!Check(target.GetError(), "ModelAPI_AddAttribute"))
        return 0;
    }
  return 1;
}

std::string TOrvnModel::CheckAnalysable() const
{
  const TOrvnStandard* standard = GetStandard();
  const TOrvnConcrete* concrete = standard ? standard->GetConcrete() : nullptr;
  if (!concrete)
    return "No concrete is chosen: choose the concrete class before solving.";
  // The thickness first: a slab typed in the wrong unit also asks for a
  // mesh far too fine, which is not what the user has to mend.
  if (Section && !(Section->TopThickness >= TOrvnSection::kMinTopThickness)) {
    const TUnitsType unit = GetSmallLengthUnit();
    const double factor = GetUnitFactor(uqLength, unit);
    return "The top slab is " + FormatReadable(Section->TopThickness * factor) + " " + unit.symbol +
           " thick: a slab thinner than " + FormatReadable(TOrvnSection::kMinTopThickness * factor) + " " +
           unit.symbol + " cannot be analysed. Check the thickness on the Section page, whose unit is " +
           unit.symbol + ".";
  }
  if (const std::string refusal = CheckMeshSize(GetMeshSize()); !refusal.empty())
    return refusal;
  if (!(concrete->Ecm > 0) || !std::isfinite(concrete->Ecm))
    return "The chosen concrete \"" + concrete->Name + "\" has no valid elastic modulus.";
  return {};
}

int TOrvnModel::BuildSolverModel(int withPiers)
{
  Analysis.LastMessage.clear();
  if (!Analysis.m_cancelled)
    Analysis.Pace.Reset();
  // The mesh's counts and build tell the progress as they go; a Cancel
  // meanwhile is no refusal to show.
  const std::function<bool()> proceed = [this] { return Proceed(EOrvnStage::Model); };
  const TOrvnGrid::TProceedScope looking(proceed);
  // Refused before anything changes.
  if (const std::string refusal = CheckAnalysable(); !refusal.empty() || Analysis.m_cancelled)
    return Analysis.m_cancelled ? 0 : Fail(refusal);
  // A road that writes files names the model in a folder of its own; the
  // program's writes none.
  std::string folder;
  if (g_road != nullptr) {
    std::string why;
    folder = g_road->MakeFolder(why);
    if (folder.empty())
      return Fail("No private temporary folder could be made for the analysis.\n" + why);
  }

  // The section follows the present dome, secondary element and soil.
  RebuildSection(false);
  // The refinement around the loads is counted before anything goes (the
  // pier pass meshes the plain plates).
  if (!(withPiers && Lunetta.Present))
    if (const std::string refusal = CheckRefinedMesh(GetMeshSize()); !refusal.empty() || Analysis.m_cancelled)
      return Analysis.m_cancelled ? 0 : Fail(refusal);
  // So is the memory the solve will take: a solve the machine cannot hold
  // is refused here rather than failing after minutes of work.
  if (g_road == nullptr)
    if (const std::string refusal = CheckSolveMemory(GetMeshSize(), withPiers && Lunetta.Present);
        !refusal.empty() || Analysis.m_cancelled)
      return Analysis.m_cancelled ? 0 : Fail(refusal);

  // 1. The last analysis goes; the window is told at once.
  if (Analysis.View)
    Analysis.View->SetModel(nullptr);
  Analysis.Release();
  SetCurrentModelFem(nullptr);
  SetCurrentFilterFem(nullptr);
  RemoveResultFile();

  // 2-4. The solver's model.
  if (!Check(ModelAPI_Init(), "ModelAPI_Init"))
    return 0;
  Analysis.m_solverModelOpen = true;
  Analysis.PierPass = withPiers != 0;
  if (!TOrvnGrid::SetElementSize(GetMeshSize())) {
    Analysis.Release();
    return Fail("The mesh size must be a positive length.");
  }
  int plateCount = 0;
  if (!BuildMesh(withPiers, plateCount) || !BuildPlateProperty(plateCount) || !SetLoadCaseCount() ||
      !BuildLoads(plateCount)) {
    Analysis.Release();
    return 0;
  }

  // 5-7. The program-side model reads it through the filter.
  auto model = std::make_unique<TModelFem>();
  if (!model->Init(folder + (withPiers ? "MirandelLunetta" : "Mirandel"))) {
    Analysis.Release();
    return Fail("The finite-element model could not be opened.");
  }
  auto filter = std::make_unique<TFilterTarq>();
  TFilterTarq* raw = filter.get();
  // From here the model owns the filter, which closes the solver's model.
  const int attached = model->SetFilter(std::move(filter), 1);
  Analysis.ModelFem = std::move(model);
  if (!attached || !raw->ReadModel()) {
    Analysis.Release();
    return Fail("The solver model could not be read back.");
  }
  Analysis.Filter = raw;
  Analysis.InputKey = GetAnalysisInputKey();

  // 8.
  if (Analysis.View)
    Analysis.View->SetModel(Analysis.ModelFem.get());
  return 1;
}

namespace {

// One solve's state. The solver asks its stop function between elements
// and while it factorises, and counts its steps (each case solved, then
// each case's results formed) as they end; without result files each case
// added to the envelopes counts too.
struct TSolveState {
  IOrvnProgress* progress = nullptr;
  int solveDone = 0, solveTotal = 0;
  int formedDone = 0, formedTotal = 0;
  bool cancelled = false;
  // The load cases, whether they go to result files, and what the words of
  // the progress were last made from.
  int cases = 0;
  bool files = false;
  int toldDone = -1, asksSinceTold = 0;
  // The first step counted, and when: the pace of the steps after it tells
  // the time left.
  int firstDone = -1;
  std::chrono::steady_clock::time_point firstAt;
  // The envelopes the solve forms from each case it hands over, and the
  // solver model's counts its values are laid out by.
  TOrvnEnvelopeBlocks* blocks = nullptr;
  int nodes = 0, plates = 0;
  bool blockFailed = false;
  bool blockNoMemory = false;

  // "12 of 781 load cases, about 4 minutes left": the cases whose results
  // are all formed, and the time left once the steps since the first have
  // taken a few seconds.
  std::string Detail(int done, int total)
  {
    const int formed = files ? std::max(0, solveDone - cases) : formedDone;
    std::string text = std::to_string(formed) + " of " + std::to_string(cases) + " load cases";
    const auto now = std::chrono::steady_clock::now();
    if (done > 0 && firstDone < 0) {
      firstDone = done;
      firstAt = now;
    }
    const double seconds = std::chrono::duration<double>(now - firstAt).count();
    if (firstDone >= 0 && done > firstDone && seconds >= 2)
      text += ", " + FormatWaitTime(seconds / (done - firstDone) * (total - done)) + " left";
    return text;
  }

  bool Stop()
  {
    if (!cancelled && progress != nullptr) {
      const int done = solveDone + formedDone, total = solveTotal + formedTotal;
      // The words change with the counts, and the time left with the clock.
      if (done != toldDone || ++asksSinceTold >= 4096) {
        toldDone = done;
        asksSinceTold = 0;
        progress->Detail(Detail(done, total));
      }
      if (!progress->Advance(EOrvnStage::Solve, done, total))
        cancelled = true;
    }
    return cancelled;
  }
};

// The solve running now: the stop and progress functions take no context.
TSolveState* g_solve = nullptr;

bool StopSolve()
{
  return g_solve != nullptr && g_solve->Stop();
}

void CountSolve(int done, int total)
{
  if (g_solve == nullptr)
    return;
  g_solve->solveDone = done;
  g_solve->solveTotal = total;
  // Told at once; a Cancel meanwhile stops the solve at its next question.
  g_solve->Stop();
}

// The solver's functions reach `state` while the scope lasts; with a
// progress to tell, they are registered for that span only.
class TSolveScope {
public:
  explicit TSolveScope(TSolveState& state)
  {
    g_solve = &state;
    ModelAPI_StopProcess(state.progress != nullptr ? &StopSolve : nullptr);
    ModelAPI_SolveProgress(state.progress != nullptr ? &CountSolve : nullptr);
  }
  ~TSolveScope()
  {
    ModelAPI_SolveProgress(nullptr);
    ModelAPI_StopProcess(nullptr);
    g_solve = nullptr;
  }
  TSolveScope(const TSolveScope&) = delete;
  TSolveScope& operator=(const TSolveScope&) = delete;
};

int FormCase(int kase, const double* nodeValues, const double* nodeMoments, const double* plateMeans,
             void* context)
{
  TSolveState& s = *static_cast<TSolveState*>(context);
  bool added = false;
  // Nothing may be thrown back through the solver: memory refused stops it.
  try {
    added = s.blocks->AddCase(kase, {nodeValues, nodeMoments, plateMeans, s.nodes, s.plates}, [&s] {
      ++s.formedDone;
      return !s.Stop();
    });
  } catch (const std::bad_alloc&) {
    s.blockNoMemory = true;
    return 1;
  }
  s.blockFailed = !added && !s.cancelled;
  return added && !s.cancelled ? 0 : 1;
}

// The case numbers an analysis gives the live-load cells and the loads
// belong to the project (the plan shows them, the file keeps them): an
// analysis that does not succeed puts back the ones it found.
class TCaseNumbers {
public:
  explicit TCaseNumbers(TOrvnModel& model) : m_model(model), m_cells(model.Area.Grid.FirstLoadCase)
  {
    for (const auto& list : model.Loads)
      for (const auto& load : list)
        m_loads.emplace_back(load->FirstLoadCase, load->EndLoadCase);
  }
  void Restore() const
  {
    m_model.Area.Grid.FirstLoadCase = m_cells;
    size_t i = 0;
    for (auto& list : m_model.Loads)
      for (auto& load : list)
        if (i < m_loads.size())
          std::tie(load->FirstLoadCase, load->EndLoadCase) = m_loads[i++];
  }

private:
  TOrvnModel& m_model;
  int m_cells;
  std::vector<std::pair<int, int>> m_loads;
};

} // namespace

namespace {

// Runs a solver call with the solve's state reaching the solver's
// functions: `progress` told the cases solved (and formed, without files)
// and a Cancel heard (state.cancelled). `start(total)` is asked first;
// -1 when it says no.
int RunSolve(TSolveState& state, int cases, IOrvnProgress* progress,
             const std::function<bool(int total)>& start, const std::function<int()>& solve)
{
  ModelAPI_StdOut(&CollectSolverText);
  state.progress = progress;
  state.cases = cases;
  state.solveTotal = 2 * cases;
  state.formedTotal = state.files ? 0 : cases;
  const TSolveScope scope(state);
  return start(state.solveTotal + state.formedTotal) ? solve() : -1;
}

} // namespace

bool TOrvnModel::Proceed(EOrvnStage stage, int done, int total)
{
  if (Analysis.m_cancelled)
    return false;
  if (Analysis.Progress != nullptr && !Analysis.Pace.Advance(stage, done, total))
    Analysis.m_cancelled = true;
  return !Analysis.m_cancelled;
}

int TOrvnModel::Solve()
{
  if (!SolveCases())
    return 0;
  if (Analysis.View)
    Analysis.View->ShowPlateValue(Standard == kStandardCSA ? kOrvnConcreteStressCSA : kOrvnConcreteStressEC2);
  return 1;
}

int TOrvnModel::SolveCases()
{
  if (!Analysis.m_cancelled)
    Analysis.Pace.Reset();
  Analysis.NewGeneration();
  Analysis.LastMessage.clear();
  if (Analysis.Processor)
    Analysis.Processor->ClearResultCaches();
  RemoveResultFile();
  if (!Analysis.ModelFem || !Analysis.Filter)
    return Fail("There is no solver model to solve.");

  int cases = 0, nodes = 0, plates = 0;
  int counted = ModelAPI_NumLoadCase(&cases);
  if (counted == 0)
    counted = ModelAPI_NumElement(kNodeEntity, &nodes);
  if (counted == 0)
    counted = ModelAPI_NumElement(kPlateEntity, &plates);
  if (counted != 0)
    return Fail(GetSolverFailureMessage(counted));
  // The files of an earlier solve of this model are about to be replaced.
  Analysis.Filter->CloseResults();
  if (g_road != nullptr)
    return g_road->SolveCases(TOrvnSolveRun(*this, cases, nodes, plates));
  // Nothing goes to the disk: the envelopes are formed in memory.
  if (!Analysis.Filter->BeginResultBlocks())
    return Fail("The load cases of the solver model could not be read.");
  const int set = ModelAPI_SetProblem(kLinearStaticProblem, kResultMask);
  if (set != 0)
    return Fail(GetSolverFailureMessage(set));
  // The pier pass forms the pier envelopes, the plain pass the slab's (its
  // pier nodes are asked of the solver before it solves).
  std::unique_ptr<TOrvnEnvelopeBlocks> blocks;
  try {
    blocks = std::make_unique<TOrvnEnvelopeBlocks>(*this, *Analysis.ModelFem,
                                                   Analysis.PierPass ? TOrvnEnvelopeBlocks::kPiers
                                                                     : TOrvnEnvelopeBlocks::kSlab,
                                                   IsSolverPierNode, [this] { Proceed(EOrvnStage::Solve); });
  } catch (const std::bad_alloc&) {
    return Fail(NoMemoryMessage("solve", plates, cases));
  }
  if (Analysis.m_cancelled)
    return 0;
  TSolveState state;
  state.blocks = blocks.get();
  state.nodes = nodes;
  state.plates = plates;
  const int solved = RunSolve(
      state, cases, Analysis.Progress != nullptr ? &Analysis.Pace : nullptr,
      [this](int total) { return Proceed(EOrvnStage::Solve, 0, total); },
      [&] { return ModelAPI_SolveProblemForPlates(GetSlabSolveBudget(plates), &FormCase, &state); });
  Analysis.m_cancelled = Analysis.m_cancelled || state.cancelled;
  // Stopped because the user asked: nothing to tell.
  if (Analysis.m_cancelled)
    return 0;
  if (solved == kSolverNoMemory || state.blockNoMemory)
    return Fail(NoMemoryMessage("solve", plates, cases));
  if (state.blockFailed)
    return Fail(GetBlockReadFailureMessage({}));
  // The library's code says only that the solve failed; its failures say
  // why (a singular system, memory).
  if (solved != 0)
    return Fail(GetSolverFailureMessage(solved, ReadSolverFailures()));
  auto formed = std::make_unique<TOrvnFormedEnvelopes>();
  if (Analysis.PierPass) {
    if (!blocks->FinishPiers(formed->PierA, formed->PierB))
      return Fail(GetBlockReadFailureMessage({}));
    formed->Piers = true;
  } else {
    // Moments the smoothing cannot form fail on their own, as when read.
    blocks->FinishSlab(formed->DZ, formed->Moments);
    if (formed->DZ.IsEmpty())
      return Fail(GetBlockReadFailureMessage({}));
    formed->Slab = true;
  }
  Analysis.Formed = std::move(formed);
  Analysis.Solved = true;
  return 1;
}

int TOrvnSolveRun::Fail(const std::string& text) const
{
  return Model.Fail(text);
}

int TOrvnSolveRun::FailForMemory() const
{
  return Model.Fail(NoMemoryMessage("solve", Plates, Cases));
}

int TOrvnSolveRun::Solve(const std::function<int()>& solve) const
{
  TSolveState state;
  state.files = true;
  TOrvnAnalysis& analysis = Model.Analysis;
  const int solved = RunSolve(
      state, Cases, analysis.Progress != nullptr ? &analysis.Pace : nullptr,
      [this](int total) { return Model.Proceed(EOrvnStage::Solve, 0, total); }, solve);
  analysis.m_cancelled = analysis.m_cancelled || state.cancelled;
  return solved;
}

bool TOrvnSolveRun::Cancelled() const
{
  return Model.Analysis.m_cancelled;
}

TOrvnAnswer TOrvnModel::DropCancelledAnalysis()
{
  Analysis.m_cancelled = false;
  ClearAnalysis();
  Analysis.LastMessage = "The analysis was cancelled.";
  return TOrvnAnswer{false, Analysis.LastMessage, true};
}

TOrvnAnswer TOrvnModel::SolveAndVerify()
{
  Analysis.m_cancelled = false;
  Analysis.Pace.Reset();
  // The mesh's counts tell the progress as they go; a Cancel meanwhile is
  // no refusal to show.
  const std::function<bool()> proceed = [this] { return Proceed(EOrvnStage::Model); };
  const TOrvnGrid::TProceedScope looking(proceed);
  // A model the analysis cannot answer for, or whose solve the memory
  // cannot hold, is refused before either pass and said once; as after a
  // failed pass, nothing earlier counts.
  std::string refusal = CheckAnalysable(), warning;
  if (refusal.empty() && !Analysis.m_cancelled)
    refusal = CheckSolveMemory(GetMeshSize(), false, &warning);
  if (Analysis.m_cancelled)
    return DropCancelledAnalysis();
  // A solve close to the memory there is, or of hours, starts when the
  // user says so; nothing changes otherwise.
  if (refusal.empty() && !warning.empty() &&
      Platform::ShowMessage(warning, Platform::MB_YESNO | Platform::MB_ICONWARNING) != Platform::IDYES)
    return TOrvnAnswer{false, {}, true};
  if (!refusal.empty()) {
    Fail(refusal);
    RemoveResultFile();
    if (Analysis.Processor)
      Analysis.Processor->ClearPierResults();
    return TOrvnAnswer{false, refusal};
  }
  const TCaseNumbers numbers(*this);
  // A pier pass that fails leaves no pier verified (the report then says
  // so), but the slab itself is still analysed: the plain pass runs.
  std::string pierMessage;
  if (Lunetta.Present) {
    // Records of an earlier pass must not survive a pass that fails.
    if (Analysis.Processor)
      Analysis.Processor->ClearPierResults();
    // The pier pass' results serve the pier check alone: they are not shown.
    bool verified =
        Proceed(EOrvnStage::Model) && BuildSolverModel(1) && Proceed(EOrvnStage::Solve) && SolveCases();
    if (verified && !Analysis.Processor) {
      Fail("The piers cannot be checked: no pier check is available.");
      verified = false;
    }
    if (verified && Proceed(EOrvnStage::Piers)) {
      const TOrvnAnswer piers = Analysis.Processor->VerifyPiers();
      if (!piers.Ok) {
        Fail(piers.Message.empty() ? "The piers could not be checked." : piers.Message);
        verified = false;
      }
    }
    if (Analysis.m_cancelled) {
      numbers.Restore();
      return DropCancelledAnalysis();
    }
    if (!verified) {
      pierMessage = Analysis.LastMessage;
      RemoveResultFile();
      if (Analysis.Processor)
        Analysis.Processor->ClearPierResults();
    }
  }
  // Nothing of a failed plain pass counts: no report, no pier verified.
  const bool solved =
      Proceed(EOrvnStage::Model) && BuildSolverModel(0) && Proceed(EOrvnStage::Solve) && SolveCases();
  // The envelopes are computed here, where the user waits anyway: the
  // first picture and the report then read them.
  if (solved && Proceed(EOrvnStage::Results) && Analysis.Processor &&
      !Analysis.Processor->PrepareResults(Analysis.Progress != nullptr ? &Analysis.Pace : nullptr))
    Analysis.m_cancelled = true;
  if (Analysis.m_cancelled) {
    numbers.Restore();
    return DropCancelledAnalysis();
  }
  if (!solved) {
    numbers.Restore();
    RemoveResultFile();
    if (Analysis.Processor)
      Analysis.Processor->ClearPierResults();
    return TOrvnAnswer{false, Analysis.LastMessage};
  }
  if (Analysis.View)
    Analysis.View->ShowPlateValue(Standard == kStandardCSA ? kOrvnConcreteStressCSA : kOrvnConcreteStressEC2);
  return TOrvnAnswer{true, pierMessage};
}

void TOrvnModel::ClearAnalysis()
{
  if (Analysis.View && Analysis.ModelFem)
    Analysis.View->SetModel(nullptr);
  if (Analysis.Processor) {
    Analysis.Processor->ClearResultCaches();
    Analysis.Processor->ClearPierResults();
  }
  Analysis.Release();
  RemoveResultFile();
  Analysis.LastMessage.clear();
}

void TOrvnModel::RemoveResultFile()
{
  // Results of inputs that are gone must not be read by mistake later.
  std::error_code error;
  if (!ResultFile.empty())
    std::filesystem::remove(ResultFile, error);
  for (const std::string& file : ResultFiles)
    std::filesystem::remove(file, error);
  ResultFile.clear();
  ResultFiles.clear();
  // The envelopes formed without files go with them.
  Analysis.Solved = false;
  Analysis.Formed.reset();
}

bool TOrvnModel::ResultsAreCurrent()
{
  return Analysis.Solved && Analysis.ModelFem && !Analysis.PierPass && !Analysis.InputKey.empty() &&
         Analysis.InputKey == GetAnalysisInputKey();
}

std::vector<std::uint8_t> TOrvnModel::GetAnalysisInputKey()
{
  // The project record less what no result depends on, and what the
  // record names by index only: the soil's values and the mesh size.
  std::array<std::string, 4> texts = {ProjectName, Client, Engineer, ProjectReference};
  const std::int64_t date = Date;
  ProjectName.clear(), Client.clear(), Engineer.clear(), ProjectReference.clear();
  Date = 0;
  CArchive ar;
  bool written = true;
  try {
    Write(ar);
    ar << Area.GetSoil().Winkler << Area.GetEffectiveWinkler() << GetMeshSize()
       << std::int32_t(Lunetta.Present);
  } catch (const CArchiveException&) {
    written = false;
  }
  ProjectName = texts[0], Client = texts[1], Engineer = texts[2], ProjectReference = texts[3];
  Date = date;
  return written ? ar.Bytes() : std::vector<std::uint8_t>();
}
