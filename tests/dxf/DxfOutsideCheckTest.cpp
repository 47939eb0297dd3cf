// Files the writer makes, opened by other programs: ezdxf audits them and
// reports what it finds, GDAL's ogrinfo lists their features.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "DxfTestSupport.h"
#include "dxf/DxfEntities.h"
#include "sections/WEdgeSolid.h"

using namespace dxftest;

namespace {

std::string Quote(const std::string& s)
{
  return "'" + s + "'";
}

bool HaveEzdxf()
{
  return std::system("/usr/bin/python3 -c 'import ezdxf' > /dev/null 2>&1") == 0;
}

// The lines ezdxf's check printed for the file.
std::vector<std::string> CheckWithEzdxf(const std::string& path)
{
  const std::string out = path + ".ezdxf.txt";
  const std::string script = std::string(MIRANDEL_TEST_DATA) + "/dxf/check_with_ezdxf.py";
  std::system(
      ("/usr/bin/python3 " + Quote(script) + " " + Quote(path) + " > " + Quote(out) + " 2>&1").c_str());
  std::istringstream in(FileBytes(out));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix)
{
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0)
      out.push_back(l);
  return out;
}

std::string Joined(const std::vector<std::string>& lines)
{
  std::string all;
  for (const std::string& l : lines)
    all += l + "\n";
  return all;
}

// Every record kind the writer makes from drawing operations and its own.
void DrawEverything(TDxfDC& dc)
{
  dc.SetColor(1, 0x123456u);
  dc.DrawLine(T3DPoint(0, 0, 0), T3DPoint(10, 0, 0));
  dc.SetColorIndex(1, 2);
  dc.DrawPoint(1, 2, 3, 0);
  dc.DrawCircle(T3DPoint(5, 5, 0), 2, 1);
  dc.DrawArc(T2DPoint(0, 0), 3, 45, 200, 0);
  dc.DrawArc3D(T3DPoint(2, 1, 0), T3DPoint(2, 0, 1), T3DPoint(2, -1, 0));
  dc.SetCurrentLayerByName("TESTI", 0x0000FFu, 1);
  dc.DrawTextXYZ(0, -5, 0, "perch\xc3\xa8 \xce\xb1");
  dc.WriteMText(T3DPoint(0, -10, 0), 1.5, 20, 0, 5, std::string(300, 'm') + "\\Pseconda riga");
  const std::vector<T2DPoint> square{{20, 0}, {24, 0}, {24, 4}, {20, 4}};
  dc.FillPolygon2D(square.data(), 4);
  const std::vector<T3DPoint> skew{{0, 0, 0}, {1, 0, 1}, {1, 1, 2}};
  dc.DrawPolyline3D(skew.data(), 3, 0);
  dc.WritePolyline({{T3DPoint(30, 0, 0), 0.41421356},
                    {T3DPoint(31, 1, 0), -1},
                    {T3DPoint(32, 1, 0), 2.41421356},
                    {T3DPoint(33, 0, 0), 0}},
                   false);
  const T3DPoint quad[4] = {{0, 20, 0}, {1, 20, 0}, {0, 21, 0}, {1, 21, 0}};
  dc.WriteFace(quad, true);
  dc.WriteFace(quad, false);
  dc.DrawBlockByName("_SOLID", T3DPoint(40, 0, 0), std::acos(0.0), T3DPoint(2, 1, 1));
  const std::string hatchBlock = dc.NextAnonymousName("*H");
  dc.BeginBlock(hatchBlock);
  for (int i = 0; i < 3; ++i)
    dc.DrawLine(T3DPoint(i, 0, 0), T3DPoint(i + 1, 1, 0));
  dc.EndBlock(hatchBlock);
  dc.WriteInsertRecord(hatchBlock, T3DPoint(50, 0, 0), 0, T3DPoint(1, 1, 1));
  // A tetrahedron of the solid engine as a polyface mesh.
  TWEdgeSolid solid;
  for (const T3DPoint& p : {T3DPoint(60, 0, 0), T3DPoint(62, 0, 0), T3DPoint(60, 2, 0), T3DPoint(60, 0, 2)})
    solid.FindOrAddVertex(p, 0);
  for (const std::array<int, 3>& f : {std::array<int, 3>{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}})
    solid.AddFace(solid.NewFace(), f.data(), 3);
  EXPECT_EQ(solid.Draw(&dc, 0), 1) << "drawn into a DXF file, the solid writes itself";
}

struct Version : ::testing::TestWithParam<int> {};

TEST_P(Version, EzdxfAuditsTheExportWithoutErrors)
{
  if (!HaveEzdxf())
    GTEST_SKIP() << "python3-ezdxf is not installed";
  const int version = GetParam();
  const TWritten w = Write(version, DrawEverything, "everything" + std::to_string(version) + ".dxf", true);
  ASSERT_EQ(w.finished, 1) << w.error;
  const auto lines = CheckWithEzdxf(w.path);
  const std::string all = Joined(lines);
  ASSERT_TRUE(Starting(lines, "refused").empty()) << all;
  EXPECT_TRUE(Starting(lines, "error").empty()) << all;
  // ezdxf gives SEQEND an owner only from R14; its own R12 files get the
  // same fix.
  for (const std::string& fix : Starting(lines, "fix"))
    EXPECT_TRUE(version == 0 && fix.find("SEQEND") != std::string::npos) << all;
  const std::map<std::string, int> counts12{{"LINE", 1},  {"POINT", 1},  {"CIRCLE", 1},
                                            {"ARC", 2},   {"TEXT", 3},   {"POLYLINE", 4},
                                            {"SOLID", 1}, {"3DFACE", 1}, {"INSERT", 2}};
  std::map<std::string, int> expected = counts12;
  if (version >= 1) {
    expected["TEXT"] = 1;
    expected["MTEXT"] = 1;
    expected["POLYLINE"] = 2; // the skew one and the mesh
    expected["LWPOLYLINE"] = 2;
  }
  if (version == 2)
    expected["HATCH"] = 2; // the circle's and the square's
  for (const auto& [name, count] : expected)
    EXPECT_NE(all.find("count " + name + " " + std::to_string(count) + "\n"), std::string::npos)
        << name << "\n"
        << all;
  if (version >= 1) {
    // 0x123456 as a true colour.
    EXPECT_NE(all.find("truecolor 86 52 18"), std::string::npos) << all;
    EXPECT_NE(all.find("bulges 0.41421356 -1.00000000 2.41421356 0.00000000"), std::string::npos) << all;
    EXPECT_NE(all.find("mtext 314"), std::string::npos) << all;
  }
  // The arc in the plane x = 2: ezdxf maps its ends back onto the points.
  EXPECT_NE(all.find("arc3d 1 0 0 2 0 0 1"), std::string::npos) << all;
  EXPECT_NE(all.find("arc3d-point 2.000000000 1.000000000 0.000000000"), std::string::npos) << all;
  EXPECT_NE(all.find("arc3d-point 2.000000000 -1.000000000 0.000000000"), std::string::npos) << all;
  // The block point (-1, 1/6) of "_SOLID", scaled by (2, 1) and turned by
  // 90 degrees about the insertion point (40, 0).
  EXPECT_NE(all.find("insert-point _SOLID 39.833333333 -2.000000000"), std::string::npos) << all;
}

TEST_P(Version, OgrinfoListsTheExport)
{
  if (std::system("command -v ogrinfo > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "gdal-bin is not installed";
  const int version = GetParam();
  const TWritten w = Write(version, DrawEverything, "ogr" + std::to_string(version) + ".dxf", true);
  ASSERT_EQ(w.finished, 1);
  const std::string out = w.path + ".ogr.txt";
  const int status =
      std::system(("ogrinfo -ro -al -so " + Quote(w.path) + " > " + Quote(out) + " 2>&1").c_str());
  const std::string listing = FileBytes(out);
  EXPECT_EQ(status, 0) << listing;
  const size_t at = listing.find("Feature Count: ");
  ASSERT_NE(at, std::string::npos) << listing;
  EXPECT_GE(std::atoi(listing.c_str() + at + 15), 15) << listing;
}

INSTANTIATE_TEST_SUITE_P(R12R14And2000, Version, ::testing::Values(0, 1, 2));

// Files ezdxf wrote, read by our reader, drawn into our writer, and audited
// by ezdxf again: every kind survives with its count.
TEST(DxfRoundTrip, EzdxfFilesWrittenBackPassItsAudit)
{
  if (!HaveEzdxf())
    GTEST_SKIP() << "python3-ezdxf is not installed";
  const struct {
    const char* fixture;
    int version;
    std::vector<std::string> counts;
  } cases[] = {
      {"ezdxf_r2000.dxf",
       2,
       {"count HATCH 1", "count SPLINE 1", "count MTEXT 2", "count LWPOLYLINE 2", "count INSERT 2",
        "count 3DFACE 1", "count SOLID 1", "count POINT 1", "count CIRCLE 1", "count ARC 1"}},
      // R12: MTEXT as TEXT lines, LWPOLYLINE, ELLIPSE and the hatch's two
      // outlines as POLYLINE.
      {"ezdxf_r2000.dxf", 0, {"count TEXT 4", "count INSERT 2", "count POLYLINE 5", "count SOLID 1"}},
      {"ezdxf_r12.dxf", 1, {"count POLYLINE 1", "count INSERT 1", "count TEXT 1", "count 3DFACE 1"}},
  };
  for (const auto& c : cases) {
    TDxfFilter read;
    ASSERT_EQ(read.ReadFile(std::string(MIRANDEL_TEST_DATA) + "/dxf/" + c.fixture), 1) << read.GetReadError();
    const TWritten w = Write(
        c.version, [&](TDxfDC& dc) { read.Draw(&dc); },
        std::string("back") + std::to_string(c.version) + c.fixture);
    ASSERT_EQ(w.finished, 1) << w.error;
    const auto lines = CheckWithEzdxf(w.path);
    const std::string all = Joined(lines);
    EXPECT_TRUE(Starting(lines, "refused").empty()) << c.fixture << "\n" << all;
    EXPECT_TRUE(Starting(lines, "error").empty()) << c.fixture << "\n" << all;
    for (const std::string& count : c.counts)
      EXPECT_NE(all.find(count + "\n"), std::string::npos) << c.fixture << " " << count << "\n" << all;
    // And our reader reads its own file back.
    TDxfFilter again;
    EXPECT_EQ(again.ReadFile(w.path), 1) << again.GetReadError();
    EXPECT_TRUE(again.GetStats().skipped.empty());
  }
}

} // namespace
