// The framework classes' own streams, byte for byte.

#include "StreamBytes.h"

#include "TBufferFile.h"
#include "TNamed.h"
#include "TObjArray.h"
#include "TPolyLine3D.h"
#include "TPolyMarker3D.h"

#include <gtest/gtest.h>

#include <memory>

using namespace StreamBytes;

namespace {

// The outer count 0x49 is 73: 4 for the tag, 12 for the name with its zero byte, and 57 for the
// body with its own count. The points are floats, three to a point: 3F800000, 40000000 and
// 40400000 are 1, 2 and 3.
const char *const kPolyLine =
   "40000049 FFFFFFFF 54506F6C794C696E653344 00" // byte count, new class "TPolyLine3D"
   "40000035 0001 0001 00000000 00000000"         // version 1, TObject
   "40000008 0002 0002 0001 0001"                 // TAttLine v2: colour 2, style 1, width 1
   "00000002 00000000 00000000 00000000 3F800000 40000000 40400000" // 2 points
   "00";                                          // option ""

// Built like the line above. Here 0x42 is 66: 4 for the tag, 14 for the name and 48 for the body.
// The TObject part has a version but no byte count, unlike the attribute part after it.
const char *const kPolyMarker =
   "40000042 FFFFFFFF 54506F6C794D61726B65723344 00" // byte count, new class "TPolyMarker3D"
   "4000002C 0003 0001 00000000 00000000"             // version 3, TObject
   "4000000A 0002 0003 0001 3F800000"                 // TAttMarker v2: colour 3, style 1, size 1
   "00000001 3F800000 40000000 40400000"              // 1 point
   "00 00";                                           // option "", name ""

} // namespace

// The count 0x11 is 17: version 2, TObject 10, then 3 and 2 for the strings. A string is a length
// byte and its characters, without a zero at the end.
TEST(FrameworkStreams, NamedHasByteCountAndBothStrings)
{
   TNamed named("ab", "c");
   TBufferFile out(TBuffer::kWrite);
   named.Streamer(out);
   EXPECT_EQ(Written(out), Normal("40000011 0001 0001 00000000 00000000 026162 0163"));

   Reader in(out);
   TNamed back;
   // Streamer wrote no class tag, so the object must exist already and Streamer has to read it
   // too; ReadObject would expect a tag.
   back.Streamer(in.fBuf);
   EXPECT_STREQ(back.GetName(), "ab");
   EXPECT_STREQ(back.GetTitle(), "c");
}

// Capacity 4 from index 10 gives slots 10 to 13. The written count is 3: slot 11 goes out as a
// null reference, and the unused slot 13 is dropped. The second TNamed names its class by
// 8000001F: the first class tag stands at byte 29, plus 2 makes 31.
TEST(FrameworkStreams, ObjArrayKeepsEmptySlotsAndLowerBound)
{
   TNamed a("a", ""), b("b", "");
   TObjArray arr(4, 10);
   arr.AddAt(&a, 10);
   arr.AddAt(&b, 12);
   TBufferFile out(TBuffer::kWrite);
   arr.Streamer(out);
   EXPECT_EQ(Written(out), Normal("40000056 0003 0001 00000000 00000000 00 00000003 0000000A"
                                  "4000001E FFFFFFFF 544E616D656400 4000000F 0001 0001 00000000 00000000 0161 00"
                                  "00000000"
                                  "40000017 8000001F 4000000F 0001 0001 00000000 00000000 0162 00"));

   Reader in(out);
   TObjArray back;
   back.Streamer(in.fBuf);
   EXPECT_EQ(back.LowerBound(), 10);
   // GetEntries counts the filled slots, while GetLast gives the highest filled index, lower bound
   // included.
   EXPECT_EQ(back.GetEntries(), 2);
   EXPECT_EQ(back.GetLast(), 12);
   ASSERT_NE(back.At(10), nullptr);
   EXPECT_STREQ(back.At(10)->GetName(), "a");
   EXPECT_EQ(back.At(11), nullptr);
   EXPECT_STREQ(back.At(12)->GetName(), "b");
   delete back.At(10);
   delete back.At(12);
}

// Eight empty slots give a count of 0 followed by the lower bound 0, so the capacity is not in the
// stream.
TEST(FrameworkStreams, TrailingEmptySlotsAreNotWritten)
{
   TObjArray arr(8);
   TBufferFile out(TBuffer::kWrite);
   arr.Streamer(out);
   EXPECT_EQ(Written(out), Normal("40000015 0003 0001 00000000 00000000 00 00000000 00000000"));
}

TEST(FrameworkStreams, PolyLineWritesThePointsSet)
{
   TPolyLine3D line(2);
   line.SetPoint(0, 0, 0, 0);
   line.SetPoint(1, 1, 2, 3);
   line.SetLineColor(2);
   TBufferFile out(TBuffer::kWrite);
   out.WriteObject(&line);
   EXPECT_EQ(Written(out), Normal(kPolyLine));

   Reader in(out);
   TPolyLine3D *back = nullptr;
   in.fBuf >> back;
   ASSERT_NE(back, nullptr);
   EXPECT_EQ(back->GetN(), 2);
   // Coordinates lie flat in one array, so index 5 is the z of point 1 (1 * 3 + 2).
   EXPECT_EQ(back->GetP()[5], 3.0f);
   EXPECT_EQ(back->GetLineColor(), 2);
   delete back;
}

TEST(FrameworkStreams, PolyMarkerWritesPointsOptionAndName)
{
   TPolyMarker3D marker(1);
   marker.SetPoint(0, 1, 2, 3);
   marker.SetMarkerColor(3);
   TBufferFile out(TBuffer::kWrite);
   // WriteObject puts the class name in front, which lets the read below create the marker from a
   // null pointer.
   out.WriteObject(&marker);
   EXPECT_EQ(Written(out), Normal(kPolyMarker));

   Reader in(out);
   TPolyMarker3D *back = nullptr;
   in.fBuf >> back;
   ASSERT_NE(back, nullptr);
   EXPECT_EQ(back->GetN(), 1);
   EXPECT_EQ(back->GetMarkerColor(), 3);
   delete back;
}
