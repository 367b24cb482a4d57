// Compress with an earlier archive to take unchanged members from: a member
// is taken over only when it is exactly the source at the run's level.
#include <gtest/gtest.h>
#include <zlib.h>

#include <span>
#include <string>

#include "archive/cmp_TWnmrCompress.h"
#include "archive/file_header_rec.h"
#include "archive_fixture.h"
#include "archive_layout.h"

namespace wenmoor {
namespace {

using test::ArchiveFixture;
using test::Bytes;

// A deflate at level 9 that differs from the archive's own (a smaller
// window), so that a member taken over is told from one made anew.
Bytes SmallWindowDeflate(const Bytes& data) { return test::DeflateBytes(data, 9, 10); }

// The one-member archive `made` with its member's stream replaced by `stream`.
Bytes WithStream(const Bytes& made, const Bytes& stream) {
  constexpr size_t at = TFileHeaderRec::kPreambleSize;
  TFileHeaderRec rec = TFileHeaderRec::Decode(std::span<const uint8_t, TFileHeaderRec::kSize>(made.data() + at, TFileHeaderRec::kSize));
  rec.CompressedSize = static_cast<int32_t>(stream.size());
  rec.LastBytePos = rec.FirstBytePos + rec.CompressedSize - 1;
  rec.NextHeaderPos = rec.LastBytePos + 1;
  Bytes out(made.begin(), made.begin() + at);
  const auto header = rec.Encode();
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

Bytes MemberStream(const Bytes& archive) {
  const auto raw = test::ParseRawArchive(archive);
  EXPECT_EQ(raw.file_count, 1);
  const auto& h = raw.headers.at(0);
  return Bytes(archive.begin() + h.first_byte_pos, archive.begin() + h.last_byte_pos + 1);
}

class MemberReuseTest : public ArchiveFixture {};

TEST_F(MemberReuseTest, OnlyAMemberThatIsExactlyTheSourceAtTheLevelIsTakenOver) {
  const Bytes program = test::BinaryData(300000, 11);
  const Bytes other = test::BinaryData(300000, 12);  // same size
  struct Case {
    const char* name;
    TCompressionLevel level;
    bool change_content;   // same size and date, other bytes
    int damage;            // flip the stream's byte at this index (-1: none)
    bool trailing_byte;    // the earlier member holds a byte behind its stream
    bool reused;
  };
  const Case cases[] = {
      {"unchanged", colMax, false, -1, false, true},
      {"content changed, size and date kept", colMax, true, -1, false, false},
      {"another level", colDefault, false, -1, false, false},
      {"earlier member damaged", colMax, false, 5000, false, false},
      {"earlier member longer than its stream", colMax, false, -1, true, false},
  };
  for (const Case& c : cases) {
    Put("prog.exe", program);
    SetMTime("prog.exe", 1700000000);
    auto plain = NewCompress();
    plain->SetCompressionLevel(colMax);
    Compress(*plain, "made.arc", {"prog.exe"});
    Bytes stream = SmallWindowDeflate(program);
    ASSERT_NE(stream, MemberStream(Get("made.arc")));
    if (c.damage >= 0) stream[static_cast<size_t>(c.damage)] ^= 0x55;
    if (c.trailing_byte) stream.push_back(0);
    Put("earlier.arc", WithStream(Get("made.arc"), stream));

    if (c.change_content) {
      Put("prog.exe", other);
      SetMTime("prog.exe", 1700000000);
    }
    auto fresh = NewCompress();
    fresh->SetCompressionLevel(c.level);
    Compress(*fresh, "fresh.arc", {"prog.exe"});
    auto reusing = NewCompress();
    reusing->SetCompressionLevel(c.level);
    reusing->SetReuseFrom(Win("earlier.arc"));
    Compress(*reusing, "new.arc", {"prog.exe"});
    const Bytes made = Get("new.arc");
    EXPECT_EQ(MemberStream(made) == stream, c.reused) << c.name;
    if (!c.reused) {
      EXPECT_TRUE(made == Get("fresh.arc")) << c.name;
    }
    // Either way the header is that of the source as it is now.
    const auto made_header = test::ParseRawArchive(made).headers.at(0);
    const auto fresh_header = test::ParseRawArchive(Get("fresh.arc")).headers.at(0);
    EXPECT_EQ(made_header.file_size, fresh_header.file_size) << c.name;
    EXPECT_EQ(made_header.file_date, fresh_header.file_date) << c.name;
  }
}

TEST_F(MemberReuseTest, AMissingOrDamagedEarlierArchiveIsNoFailure) {
  Put("prog.exe", test::TextData(5000));
  Put("junk.arc", test::BinaryData(3000));
  for (const char* earlier : {"none.arc", "junk.arc"}) {
    auto c = NewCompress();
    c->SetReuseFrom(Win(earlier));
    Compress(*c, "new.arc", {"prog.exe"});
    auto plain = NewCompress();
    Compress(*plain, "fresh.arc", {"prog.exe"});
    EXPECT_TRUE(Get("new.arc") == Get("fresh.arc")) << earlier;
  }
}

}  // namespace
}  // namespace wenmoor
