// Compress: the bytes it writes (checked by the independent reader and by
// zlib itself), the zlib parameters of each level, appending, progress and
// statistics, and what a failure or an abort leaves behind.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/cmp_TWnmrCompress.h"
#include "archive_fixture.h"
#include "archive_layout.h"
#include "platform/win/file_time.h"

namespace wenmoor {
namespace {

using test::ArchiveFixture;
using test::Bytes;
using test::MessageOf;
using test::ParseRawArchive;

// Returns the bytes from `from` through `to_inclusive`, both ends included, to match the inclusive
// first_byte_pos and last_byte_pos of a header; for example 181 to 183 gives three bytes. Nothing
// checks the bounds, so `to_inclusive` must lie inside `b`.
Bytes Slice(const Bytes& b, size_t from, size_t to_inclusive) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(to_inclusive) + 1);
}

// zlib's own inflate of one complete stream; fails the test on any error.
Bytes Inflate(const Bytes& stream) {
  // The zero-initialised stream leaves zalloc, zfree and opaque null, so zlib uses its own
  // allocator. inflateInit expects a zlib header and trailer, so a member must be a wrapped stream
  // and not raw deflate.
  z_stream z{};
  EXPECT_EQ(inflateInit(&z), Z_OK);
  Bytes out;
  std::vector<uint8_t> buf(1 << 16);
  z.next_in = const_cast<uint8_t*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  int rc;
  // Output is drained in 64 KB chunks. inflate keeps returning Z_OK while it makes progress, so
  // any other code ends the loop: Z_STREAM_END at the stream's end, or an error such as truncated
  // or corrupt input, which the check below then fails.
  do {
    z.next_out = buf.data();
    z.avail_out = static_cast<uInt>(buf.size());
    rc = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), buf.data(), buf.data() + (buf.size() - z.avail_out));
  } while (rc == Z_OK);
  EXPECT_EQ(rc, Z_STREAM_END);
  // Leftover input means the member's last_byte_pos reaches past the end of its zlib stream.
  EXPECT_EQ(z.avail_in, 0u) << "bytes behind the end of the stream";
  inflateEnd(&z);
  return out;
}

// The bare deflate that every member must equal, byte for byte.
Bytes Deflate(const Bytes& data, int level) { return test::DeflateBytes(data, level); }

// Adds nothing to the fixture, so each test below gets a fresh temporary machine and directory.
class CompressTest : public ArchiveFixture {};

TEST_F(CompressTest, WritesTheUnspannedLayout) {
  const Bytes text = test::TextData(200000), binary = test::BinaryData(70000);
  Put("src/readme.txt", text);
  Put("src/tool.bin", binary);
  Put("src/empty.dat", {});
  SetMTime("src/readme.txt", 946728001);  // 2000-01-01 12:00:01 UTC: an odd second
  auto c = NewCompress();
  Compress(*c, "out/files.1", {"src/readme.txt", "src/tool.bin", "src/empty.dat"}, lzcOverwrite, 42);

  const Bytes archive = Get("out/files.1");
  auto raw = ParseRawArchive(archive);
  ASSERT_EQ(raw.file_count, 3);
  EXPECT_EQ(raw.spanned, 0);
  const Bytes* sources[] = {&text, &binary, nullptr};
  // Five bytes of archive header come before the first member header. The append test shows that
  // the first four of them hold FileCount.
  size_t expect_header_at = 5;
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& h = raw.headers[i];
    EXPECT_EQ(raw.header_at[i], expect_header_at);
    EXPECT_EQ(h.file_number, static_cast<int32_t>(i + 1));
    EXPECT_EQ(h.file_id, 42);
    // Each member's data starts 176 bytes after its header, so the first member's data is at 5 +
    // 176 = 181.
    EXPECT_EQ(h.first_byte_pos, static_cast<int32_t>(raw.header_at[i] + 176));
    // Positions are inclusive, and the next header follows the last data byte directly. The loop
    // walks this chain, and the check after it requires the chain to end exactly at the end of the
    // file.
    EXPECT_EQ(h.compressed_size, h.last_byte_pos - h.first_byte_pos + 1);
    EXPECT_EQ(h.next_header_pos, h.last_byte_pos + 1);
    EXPECT_EQ(h.first_disk, 0);
    EXPECT_EQ(h.last_disk, 0);
    EXPECT_TRUE(h.reserved_zero);
    EXPECT_EQ(h.file_version, "");
    const Bytes data = Slice(archive, static_cast<size_t>(h.first_byte_pos), static_cast<size_t>(h.last_byte_pos));
    // The empty source has no buffer: its member must still inflate to zero bytes and record a
    // size of 0.
    const Bytes expect = sources[i] ? *sources[i] : Bytes{};
    EXPECT_EQ(h.file_size, static_cast<int32_t>(expect.size()));
    EXPECT_EQ(Inflate(data), expect);
    expect_header_at = static_cast<size_t>(h.next_header_pos);
  }
  EXPECT_EQ(expect_header_at, archive.size());
  EXPECT_EQ(raw.headers[0].file_name, "C:\\t\\src\\readme.txt");
  // The odd second is cut to the even one below, as DOS stores it.
  EXPECT_EQ(raw.headers[0].file_date, platform::EncodeDateTime(2000, 1, 1, 12, 0, 0));
  // A successful Compress consumes the list of files it was given.
  EXPECT_TRUE(c->FilesToProcess()->Empty());
}

TEST_F(CompressTest, EachLevelIsBareDeflateWithTheArchiveParameters) {
  const Bytes data = test::TextData(150000, 3);
  Put("a.txt", data);
  const struct {
    TCompressionLevel level;
    int zlib_level;
  } cases[] = {{colNone, 0}, {colFastest, 1}, {colDefault, 6}, {colMax, 9}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.zlib_level);
    auto c = NewCompress();
    c->SetCompressionLevel(row.level);
    Compress(*c, "a.arc", {"a.txt"});
    const Bytes archive = Get("a.arc");
    auto h = ParseRawArchive(archive).headers.at(0);
    const Bytes member = Slice(archive, static_cast<size_t>(h.first_byte_pos), static_cast<size_t>(h.last_byte_pos));
    // Uses DeflateBytes' default window of 15 bits, with memory level 8 and the default strategy.
    const Bytes bare = Deflate(data, row.zlib_level);
    if (row.zlib_level == 0) {
      // Stored blocks are cut where the buffers end, so only the zlib
      // header (window and level) and the contents can be compared.
      EXPECT_EQ(Slice(member, 0, 1), Slice(bare, 0, 1));
      EXPECT_EQ(Inflate(member), data);
    } else {
      // For levels 1 to 9 the component's output must match a one-call deflate exactly, however it
      // feeds zlib.
      EXPECT_EQ(member, bare);
    }
  }
}

TEST_F(CompressTest, ASourceWithAVersionResourceStoresItsFileVersion) {
  // Only checks that a dotted version string is stored, without pinning its value.
  Put("v.dll", test::ReadHostFile(std::string(WENMOOR_TEST_DATA) + "/pe/en1252_x86.dll"));
  auto c = NewCompress();
  Compress(*c, "v.arc", {"v.dll"});
  auto raw = ParseRawArchive(Get("v.arc"));
  EXPECT_FALSE(raw.headers.at(0).file_version.empty());
  EXPECT_NE(raw.headers.at(0).file_version.find('.'), std::string::npos);
}

TEST_F(CompressTest, OverwriteReplacesAndOnlyAddAppends) {
  Put("one.txt", test::TextData(5000, 1));
  Put("two.txt", test::TextData(6000, 2));
  Put("three.txt", test::TextData(7000, 3));
  auto c = NewCompress();
  Compress(*c, "x.arc", {"one.txt", "two.txt"});
  const Bytes first = Get("x.arc");

  // Appends through the same component with file id 7.
  Compress(*c, "x.arc", {"three.txt"}, lzcOnlyAdd, 7);
  const Bytes appended = Get("x.arc");
  auto raw = ParseRawArchive(appended);
  ASSERT_EQ(raw.file_count, 3);
  // Every byte of the old members stays; only FileCount changed.
  ASSERT_GT(appended.size(), first.size());
  // Everything from offset 4 on matches, so only the leading four FileCount bytes may differ. The
  // new header starts at the old end of the file.
  EXPECT_TRUE(std::equal(first.begin() + 4, first.end(), appended.begin() + 4));
  EXPECT_EQ(raw.header_at[2], first.size());
  // File numbers restart at 1 within each call; they are not counted across the archive.
  EXPECT_EQ(raw.headers[2].file_number, 1);
  EXPECT_EQ(raw.headers[2].file_id, 7);

  // Overwrite drops all three earlier members.
  Compress(*c, "x.arc", {"two.txt"}, lzcOverwrite);
  raw = ParseRawArchive(Get("x.arc"));
  ASSERT_EQ(raw.file_count, 1);
  EXPECT_EQ(raw.headers[0].file_name, Win("two.txt"));
}

TEST_F(CompressTest, OnlyAddWithoutAnArchiveMakesOne) {
  Put("one.txt", test::TextData(100));
  auto c = NewCompress();
  // Neither the archive nor its directory exists yet: OnlyAdd creates both.
  Compress(*c, "new/dir/x.arc", {"one.txt"}, lzcOnlyAdd);
  EXPECT_EQ(ParseRawArchive(Get("new/dir/x.arc")).file_count, 1);
}

TEST_F(CompressTest, AppendsOneAtATimeAsOneCallWould) {
  std::vector<std::string> names;
  // Thirty small sources of 50 to 79 bytes, each with its own seed.
  for (int i = 0; i < 30; ++i) {
    names.push_back("many/f" + std::to_string(i) + ".txt");
    Put(names.back(), test::TextData(50 + static_cast<size_t>(i), static_cast<uint32_t>(i)));
  }
  auto all = NewCompress();
  Compress(*all, "all.arc", names);
  auto one = NewCompress();
  for (size_t i = 0; i < names.size(); ++i) {
    Compress(*one, "one.arc", {names[i]}, i == 0 ? lzcOverwrite : lzcOnlyAdd);
    // Someone else's change to the archive between two appends is noticed.
    if (i == 10) {
      auto other = NewCompress();
      Compress(*other, "one.arc", {names[i]}, lzcOnlyAdd);
    }
  }
  auto raw_all = ParseRawArchive(Get("all.arc"));
  auto raw_one = ParseRawArchive(Get("one.arc"));
  ASSERT_EQ(raw_one.file_count, 31);
  // Index j skips the foreign member: for i from 11 on, j = i + 1, so i = 11 compares with j = 12.
  for (int i = 0, j = 0; i < 30; ++i, ++j) {
    if (i == 11) ++j;  // the other component's member
    EXPECT_EQ(raw_one.headers[static_cast<size_t>(j)].file_name, raw_all.headers[static_cast<size_t>(i)].file_name);
    EXPECT_EQ(raw_one.headers[static_cast<size_t>(j)].compressed_size, raw_all.headers[static_cast<size_t>(i)].compressed_size);
  }
  EXPECT_EQ(raw_one.headers[11].file_name, raw_one.headers[10].file_name);
}

TEST_F(CompressTest, ReportsProgressWithTheStatistics) {
  const Bytes big = test::BinaryData(300000);
  Put("big.bin", big);
  Put("empty.txt", {});
  auto c = NewCompress();
  std::vector<std::string> events;
  std::vector<TlzhFileStats> status;
  c->OnBeforeAdding.Assign([&](TWnmrCompress*, const TlzhFileStats& s) { events.push_back("before " + s.FileName); });
  c->OnAfterAdding.Assign([&](TWnmrCompress*, const TlzhFileStats& s) { events.push_back("after " + s.FileName); });
  c->OnStatus.Assign([&](TWnmrCompress*, const TlzhFileStats& s) {
    events.push_back("status");
    status.push_back(s);
  });
  Compress(*c, "p.arc", {"big.bin", "empty.txt"});

  // At minimum, a before, a status and an after for each of the two files.
  ASSERT_GE(events.size(), 5u);
  EXPECT_EQ(events.front(), "before " + Win("big.bin"));
  EXPECT_EQ(events.back(), "after " + Win("empty.txt"));
  // Binary data hardly compresses: several full 64 KB output blocks, each
  // reported, then the member's final report.
  const auto big_reports = std::count(events.begin(), events.end() - 3, std::string("status"));
  EXPECT_GE(big_reports, 4);
  // TotalBytesDone never goes down from one report to the next.
  for (size_t i = 1; i < status.size(); ++i) EXPECT_GE(status[i].TotalBytesDone, status[i - 1].TotalBytesDone);
  // The empty file produces a single status, the last one, so the report before it is big.bin's
  // final report.
  const TlzhFileStats& big_done = status[status.size() - 2];
  EXPECT_TRUE(big_done.FileDone);
  EXPECT_EQ(big_done.FileBytesDone, 300000);
  EXPECT_EQ(big_done.FilePercent, 100);
  EXPECT_EQ(big_done.TotalFileSize, 300000);
  EXPECT_EQ(big_done.TotalPercent, 100);
  EXPECT_GT(big_done.CompressedSize, 0);
  // An empty file: a member of size 0 whose percentages are 0.
  const TlzhFileStats& empty_done = status.back();
  EXPECT_TRUE(empty_done.FileDone);
  EXPECT_EQ(empty_done.FileSize, 0);
  EXPECT_EQ(empty_done.FilePercent, 0);
  EXPECT_EQ(empty_done.FileRatio, 0);
  // The total grows once a member's report is made: it holds the members before.
  EXPECT_EQ(empty_done.TotalCompressed, big_done.CompressedSize);
  auto raw = ParseRawArchive(Get("p.arc"));
  EXPECT_EQ(raw.headers[1].file_size, 0);
  EXPECT_EQ(raw.headers[1].compressed_size, 8);  // header, empty final block, Adler-32
}

TEST_F(CompressTest, AMissingSourceFailsAndLeavesANewArchiveEmpty) {
  Put("one.txt", test::TextData(100));
  // A 50-byte file stands in the archive's place, so the failure can show whether overwriting
  // truncated it.
  Put("x.arc", Bytes(50, 1));
  auto c = NewCompress();
  EXPECT_EQ(MessageOf([&] { Compress(*c, "x.arc", {"one.txt", "missing.txt"}); }),
            "Cannot open the file " + Win("missing.txt"));
  // Overwrite had already truncated the file, and the member for one.txt written before the
  // failure is not kept either. The failure also sets Abort and clears the list.
  EXPECT_TRUE(Get("x.arc").empty());
  EXPECT_TRUE(c->Abort());
  EXPECT_TRUE(c->FilesToProcess()->Empty());
}

TEST_F(CompressTest, AFailedAppendLeavesTheArchiveUntouched) {
  Put("one.txt", test::TextData(100));
  auto c = NewCompress();
  Compress(*c, "x.arc", {"one.txt"});
  const Bytes before = Get("x.arc");
  EXPECT_EQ(MessageOf([&] { Compress(*c, "x.arc", {"missing.txt"}, lzcOnlyAdd); }),
            "Cannot open the file " + Win("missing.txt"));
  // The failed append leaves every byte unchanged, FileCount included.
  EXPECT_EQ(Get("x.arc"), before);
}

TEST_F(CompressTest, AnAbortKeepsTheMembersCompletedSoFar) {
  Put("a.txt", test::TextData(1000, 1));
  Put("b.bin", test::BinaryData(400000));
  Put("c.txt", test::TextData(1000, 2));
  auto c = NewCompress();
  int aborted = 0;
  c->OnAborted.Assign([&](TObject*) { ++aborted; });
  // Requests an abort once more than 100000 of b.bin's 400000 bytes are done.
  c->OnStatus.Assign([&](TWnmrCompress* sender, const TlzhFileStats& s) {
    if (s.FileName == Win("b.bin") && s.FileBytesDone > 100000) sender->SetAbort(true);
  });
  Compress(*c, "x.arc", {"a.txt", "b.bin", "c.txt"});  // no exception
  EXPECT_EQ(aborted, 1);
  const Bytes archive = Get("x.arc");
  auto raw = ParseRawArchive(archive);
  ASSERT_EQ(raw.file_count, 1);
  // Only a.txt is kept, and no partial data of b.bin follows it: the chain ends at the file's end.
  EXPECT_EQ(static_cast<size_t>(raw.headers[0].next_header_pos), archive.size());
}

// A member is found again by its whole source path: a path that its
// header cannot hold whole would make a member that no installation finds,
// so it is refused when it is added, naming the file.
TEST_F(CompressTest, ASourcePathTheHeaderCannotHoldIsRefusedByName) {
  // The prefix is seven characters, the last one being the backslash.
  const std::string prefix = Win("d/");  // "C:\t\d\"
  struct Case {
    const char* name;
    size_t length;  // bytes of the whole path
    bool fits;
  };
  const Case cases[] = {{"exactly the capacity", 100, true}, {"one byte more", 101, false}, {"far longer", 160, false}};
  for (const Case& c : cases) {
    // The padding fills the path out to `length`: for 100, 100 - 7 - 4 = 89 x's, so 7 + 89 + 4 =
    // 100 bytes.
    const std::string rel = "d/" + std::string(c.length - prefix.size() - 4, 'x') + ".txt";
    const std::string win = Put(rel, test::TextData(777));
    ASSERT_EQ(win.size(), c.length) << c.name;
    Put("one.txt", test::TextData(100));
    auto arc = NewCompress();
    // Each case rebuilds x.arc with one member, so `before` reflects only this case.
    Compress(*arc, "x.arc", {"one.txt"});
    const Bytes before = Get("x.arc");
    if (c.fits) {
      Compress(*arc, "x.arc", {rel}, lzcOnlyAdd);
      // A path that fits becomes the second member and can be found by its whole name.
      EXPECT_EQ(arc->Headers().IndexOf(win), 1) << c.name;
      continue;
    }
    // The refusal names the full path and the 100-byte limit.
    EXPECT_EQ(MessageOf([&] { Compress(*arc, "x.arc", {rel}, lzcOnlyAdd); }),
              "The path " + win + " is too long for the compressed file: a member keeps at most 100 bytes of it")
        << c.name;
    EXPECT_EQ(Get("x.arc"), before) << c.name << ": the archive is left as it was";
  }
}

}  // namespace
}  // namespace wenmoor
