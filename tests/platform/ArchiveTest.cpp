/*
 * Pins the byte format of CArchive by comparing whole byte sequences, and checks that the same
 * bytes load back. An archive built without arguments stores and hands out its result through
 * Bytes(); one built from bytes loads them in order. The tests go from strings through counts and
 * plain numbers to objects, whose tags refer back to classes and objects met earlier in the same
 * archive. Damaged input and use in the wrong direction must end in a CArchiveException.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Archive.h"
#include "platform/core/RuntimeClass.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Stored(const std::string& text)
{
  CArchive ar;
  ar.WriteString(text);
  return ar.Bytes();
}

// Length prefix of a stored string of n single-byte characters.
struct LengthCase {
  size_t length;
  Bytes prefix;
};

class StringLengthForms : public testing::TestWithParam<LengthCase> {};

TEST_P(StringLengthForms, PrefixAndRoundTrip)
{
  const auto& c = GetParam();
  const std::string text(c.length, 'x');
  const Bytes bytes = Stored(text);
  // Asserted, not just expected: the next line takes prefix.size() bytes from the start and would
  // run past the end of a shorter result.
  ASSERT_EQ(bytes.size(), c.prefix.size() + c.length);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + c.prefix.size()), c.prefix);
  CArchive in(bytes);
  EXPECT_EQ(in.ReadString(), text);
  EXPECT_EQ(in.Remaining(), 0u);
}

// The lengths sit on both sides of each change of form. 254 is the last one-byte length, since
// 0xFF announces a 16-bit one. 65533 (0xFFFD) is the last 16-bit length, since 0xFFFE there marks
// a Unicode string, so 65534 already takes 32 bits. 70000 is 0x00011170, stored low byte first as
// 70 11 01 00.
INSTANTIATE_TEST_SUITE_P(
  Archive, StringLengthForms,
  testing::Values(LengthCase{0, {0x00}}, LengthCase{254, {0xFE}}, LengthCase{255, {0xFF, 0xFF, 0x00}},
                  LengthCase{65533, {0xFF, 0xFD, 0xFF}},
                  LengthCase{65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
                  LengthCase{65535, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
                  LengthCase{70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}}),
  [](const testing::TestParamInfo<LengthCase>& info) { return "length" + std::to_string(info.param.length); });

TEST(Archive, TextIsCodePage1252InTheFile)
{
  // "Città ²" : à is 0xE0 and ² is 0xB2 in the code page; € is 0x80.
  EXPECT_EQ(Stored("Citt\xC3\xA0 \xC2\xB2"), (Bytes{7, 'C', 'i', 't', 't', 0xE0, ' ', 0xB2}));
  // The prefix counts converted bytes: three UTF-8 bytes become one, so the length is 1.
  EXPECT_EQ(Stored("\xE2\x82\xAC"), (Bytes{1, 0x80}));
  CArchive in(Bytes{3, 0xE0, 0xB2, 0x80});
  EXPECT_EQ(in.ReadString(), "\xC3\xA0\xC2\xB2\xE2\x82\xAC");
}

TEST(Archive, CharacterOutsideTheCodePageIsReplacedNotDropped)
{
  // The literal is split because "\xADb" would be read as one longer hex escape.
  EXPECT_EQ(Stored("a\xE4\xB8\xAD" "b"), (Bytes{3, 'a', '?', 'b'}));
}

TEST(Archive, UnicodeStringFormIsAccepted)
{
  // 0xFF, 0xFFFE marker, then a byte length of 2 UTF-16 units: "è²".
  CArchive in(Bytes{0xFF, 0xFE, 0xFF, 0x02, 0xE8, 0x00, 0xB2, 0x00});
  EXPECT_EQ(in.ReadString(), "\xC3\xA8\xC2\xB2");
}

TEST(Archive, CountForms)
{
  // Counts start at 16 bits, and only 0xFFFF announces a 32-bit value, so 0xFFFE still fits the
  // short form, unlike a string length.
  const struct {
    std::uint64_t count;
    Bytes bytes;
  } cases[] = {
    {0, {0x00, 0x00}},
    {0xFFFE, {0xFE, 0xFF}},
    {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
    {70000, {0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
  };
  for (const auto& c : cases) {
    CArchive out;
    out.WriteCount(c.count);
    EXPECT_EQ(out.Bytes(), c.bytes) << c.count;
    Bytes file = c.bytes;
    // Pads the input so that count elements of one byte really follow; a count larger than the
    // remaining data is refused, as a later test shows.
    file.resize(file.size() + c.count, 0);
    CArchive in(file);
    EXPECT_EQ(in.ReadCount(1), c.count);
  }
}

TEST(Archive, NumbersAreLittleEndian)
{
  CArchive out;
  // The casts fix the width of each stored value: -2 takes one byte (FE), -1 as int32 takes four.
  out << std::int8_t(-2) << std::uint16_t(0x1234) << std::int32_t(-1) << std::uint64_t(0x0102030405060708ull)
      << 1.0f << -2.5;
  const Bytes expected = {0xFE, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0x08, 0x07, 0x06, 0x05, 0x04,
                          0x03, 0x02, 0x01, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00,
                          0x00, 0x04, 0xC0};
  EXPECT_EQ(out.Bytes(), expected);
  CArchive in(expected);
  std::int8_t a;
  std::uint16_t b;
  std::int32_t c;
  std::uint64_t d;
  float e;
  double f;
  in >> a >> b >> c >> d >> e >> f;
  EXPECT_EQ(a, -2);
  EXPECT_EQ(b, 0x1234);
  EXPECT_EQ(c, -1);
  EXPECT_EQ(d, 0x0102030405060708ull);
  EXPECT_EQ(e, 1.0f);
  EXPECT_EQ(f, -2.5);
}

TEST(Archive, DamagedDataRaisesArchiveErrors)
{
  const struct {
    const char* what;
    Bytes bytes;
    CArchiveException::Cause cause;
  } cases[] = {
    {"string past the end", {0x05, 'a', 'b'}, CArchiveException::endOfFile},
    {"32-bit string length past the end", {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80}, CArchiveException::endOfFile},
    {"truncated length", {0xFF, 0x01}, CArchiveException::endOfFile},
  };
  for (const auto& c : cases) {
    CArchive in(c.bytes);
    try {
      in.ReadString();
      ADD_FAILURE() << c.what;
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.m_cause, c.cause) << c.what;
    }
  }
  // The count reads as 0x7FFFFFFF with only two bytes left behind it.
  CArchive count(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0x02});
  EXPECT_THROW(count.ReadCount(1), CArchiveException);
  CArchive negative(Bytes{});
  EXPECT_THROW(negative.CheckCount(-1, 4), CArchiveException);
}

TEST(Archive, StoringArchiveRefusesReadsAndLoadingRefusesWrites)
{
  CArchive out;
  std::int32_t v;
  EXPECT_THROW(out >> v, CArchiveException);
  CArchive in(Bytes{1, 2, 3, 4});
  EXPECT_THROW(in << std::int32_t(1), CArchiveException);
}

// Object tags: a small serialisable class and its derived class.
class TTagged : public CObject {
  DECLARE_SERIAL(TTagged)
public:
  std::int32_t value = 0;
  void Serialize(CArchive& ar) override
  {
    // One method serves both directions, so the two branches must handle the same fields in the
    // same order.
    if (ar.IsStoring())
      ar << value;
    else
      ar >> value;
  }
};
// The schema number 1 is stored in the class tag and must match on loading.
IMPLEMENT_SERIAL(TTagged, CObject, 1)

TEST(Archive, ObjectTagsNameTheClassOnceAndReferenceRepeats)
{
  TTagged a, b;
  a.value = 7;
  b.value = 9;
  CArchive out;
  out.WriteObject(&a);
  out.WriteObject(&b);
  out.WriteObject(&a);
  out.WriteObject(nullptr);
  // Classes and objects share one numbering from 1. A set high bit marks a class, so 0x8001 is
  // class 1 while 0x0002 is object 2; 0 is the null pointer.
  const Bytes expected = {0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00, 'T', 'T', 'a', 'g', 'g', 'e', 'd',
                          0x07, 0x00, 0x00, 0x00,  // new class (index 1), object a (index 2)
                          0x01, 0x80, 0x09, 0x00, 0x00, 0x00,  // class 1 again, object b (index 3)
                          0x02, 0x00,  // a again
                          0x00, 0x00};
  EXPECT_EQ(out.Bytes(), expected);

  CArchive in(expected);
  std::unique_ptr<CObject> ra(in.ReadObject(RUNTIME_CLASS(TTagged)));
  std::unique_ptr<CObject> rb(in.ReadObject(RUNTIME_CLASS(TTagged)));
  // A repeated tag yields the pointer already owned by ra, so it stays raw; a second owner would
  // delete the object twice.
  CObject* again = in.ReadObject();
  CObject* null = in.ReadObject();
  EXPECT_EQ(static_cast<TTagged*>(ra.get())->value, 7);
  EXPECT_EQ(static_cast<TTagged*>(rb.get())->value, 9);
  EXPECT_EQ(again, ra.get());
  EXPECT_EQ(null, nullptr);
}

TEST(Archive, UnknownClassOrBadReferenceEndsTheRead)
{
  const Bytes unknown = {0xFF, 0xFF, 0x01, 0x00, 0x04, 0x00, 'T', 'B', 'a', 'd', 0, 0, 0, 0};
  CArchive a(unknown);
  EXPECT_THROW(a.ReadObject(), CArchiveException);
  // The known class name with schema 2 instead of 1.
  const Bytes wrongSchema = {0xFF, 0xFF, 0x02, 0x00, 0x07, 0x00, 'T', 'T', 'a', 'g', 'g', 'e', 'd', 0, 0, 0, 0};
  CArchive b(wrongSchema);
  EXPECT_THROW(b.ReadObject(), CArchiveException);
  // Refers to object 5 before anything was loaded; the next case does the same with class 1.
  CArchive c(Bytes{0x05, 0x00});
  EXPECT_THROW(c.ReadObject(), CArchiveException);
  CArchive d(Bytes{0x01, 0x80});
  EXPECT_THROW(d.ReadObject(), CArchiveException);
}

} // namespace
