// The member headers: bytes of the 176-byte record and of the preamble, the
// walk of the header chain (also at an offset and over hostile chains), and
// lookups by name.
#include "archive/file_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive_errors.h"
#include "archive_layout.h"
#include "platform/rtl/stream.h"

namespace wenmoor {
namespace {

using test::ParseRawArchive;
using test::ParseRawHeader;

// Gives every field a distinct value, extremes among them (NextHeaderPos -2, CompressedSize
// 0x7FFFFFFF, FirstDisk 255), so a field written at a wrong offset or width shows up.
TFileHeaderRec SampleRec() {
  TFileHeaderRec r;
  r.FileNumber = 3;
  r.FileDate = 36526.5;  // 2000-01-01 12:00
  r.LastDisk = 7;
  r.LastBytePos = 0x01020304;
  r.FileName = "C:\\src\\Readme.txt";
  r.NextHeaderPos = -2;
  r.FileSize = 123456;
  r.FirstBytePos = 181;
  r.CompressedSize = 0x7FFFFFFF;
  r.FirstDisk = 255;
  r.FileID = 1999;
  r.FileVersion = "5.0.0.12";
  return r;
}

// Runs f and returns the message of the EWnmrCompress it throws; if f returns normally, it records
// a failure and returns an empty string. Exceptions of other types are not caught.
std::string ExpectThrowMessage(const std::function<void()>& f) {
  try {
    f();
  } catch (const EWnmrCompress& e) {
    return e.Message();
  }
  ADD_FAILURE() << "no EWnmrCompress raised";
  return {};
}

// Builds an unspanned archive the way the compressor lays it out: preamble,
// then each header followed by `data_size` bytes of data.
std::vector<uint8_t> UnspannedArchive(const std::vector<std::string>& names, int data_size) {
  TMemoryStream s;
  TFileHeaders list;
  for (const auto& n : names) {
    auto h = std::make_unique<TFileHeader>();
    h->Rec.FileName = n;
    list.Add(std::move(h));
  }
  // For an unspanned list this writes only the five-byte preamble, so the first header starts at
  // 5.
  list.WriteToStream(s);
  for (int i = 0; i < list.Count(); ++i) {
    TFileHeaderRec& r = list.GetFileHeaders(i).Rec;
    int32_t at = static_cast<int32_t>(s.Position());
    r.FileNumber = i + 1;
    // Data follows its 176-byte header directly: with 40 bytes of data, the first header at 5
    // gives FirstBytePos 181, LastBytePos 220 and NextHeaderPos 221, which is where the next
    // header is written.
    r.FirstBytePos = at + 176;
    r.LastBytePos = r.FirstBytePos + data_size - 1;
    r.NextHeaderPos = r.LastBytePos + 1;
    r.CompressedSize = data_size;
    r.FileSize = data_size * 2;
    r.FileID = 10 + i;
    list.GetFileHeaders(i).WriteToStream(s);
    std::vector<uint8_t> data(static_cast<size_t>(data_size), static_cast<uint8_t>(0xA0 + i));
    s.WriteBuffer(data.data(), data_size);
  }
  return s.Bytes();
}

TEST(FileHeaderRec, EncodesEveryFieldAtItsOffset) {
  const TFileHeaderRec r = SampleRec();
  auto bytes = r.Encode();
  std::vector<uint8_t> v(bytes.begin(), bytes.end());
  ASSERT_EQ(v.size(), 176u);
  auto raw = ParseRawHeader(v, 0);
  EXPECT_EQ(raw.file_number, 3);
  EXPECT_EQ(raw.file_date, 36526.5);
  EXPECT_EQ(raw.last_disk, 7);
  EXPECT_EQ(raw.last_byte_pos, 0x01020304);
  EXPECT_EQ(raw.file_name, "C:\\src\\Readme.txt");
  EXPECT_EQ(raw.next_header_pos, -2);
  EXPECT_EQ(raw.file_size, 123456);
  EXPECT_EQ(raw.first_byte_pos, 181);
  EXPECT_EQ(raw.compressed_size, 0x7FFFFFFF);
  EXPECT_EQ(raw.first_disk, 255);
  EXPECT_EQ(raw.file_id, 1999);
  EXPECT_EQ(raw.file_version, "5.0.0.12");
  EXPECT_TRUE(raw.reserved_zero);
  // Little-endian, low byte first.
  EXPECT_EQ(v[20], 0x04);
  // LastBytePos 0x01020304 sits at offsets 20 to 23, so its high byte 0x01 comes last.
  EXPECT_EQ(v[23], 0x01);
  EXPECT_EQ(TFileHeaderRec::Decode(bytes), r);
}

TEST(FileHeaderRec, CutsStringsToTheirCapacity) {
  TFileHeaderRec r;
  r.FileName = std::string(150, 'n');
  r.FileVersion = "1.2.3.4.5.6.7.8.9.10.11";
  std::vector<uint8_t> v;
  auto bytes = r.Encode();
  v.assign(bytes.begin(), bytes.end());
  auto raw = ParseRawHeader(v, 0);
  // The name keeps the first 100 of its 150 bytes; the version, 23 characters long, keeps its
  // first 20.
  EXPECT_EQ(raw.file_name, std::string(100, 'n'));
  EXPECT_EQ(raw.file_version, "1.2.3.4.5.6.7.8.9.10");
  // The version's last character sits in the last byte before the padding.
  EXPECT_EQ(v[172], '0');
  // The version's length byte is at 152 and its 20 characters run from 153 to 172, so byte 173 is
  // the first byte of padding and stays zero.
  EXPECT_EQ(v[173], 0);
}

TEST(FileHeaderRec, NeverSplitsAUtf8Sequence) {
  // 99 ASCII bytes and a two-byte character: the character does not fit.
  std::string name = std::string(99, 'a') + "\xC3\xA9";
  // 99 ASCII bytes plus the two-byte character make 101; cutting at 100 would leave a lone lead
  // byte, so the whole character is dropped.
  EXPECT_EQ(CutToCapacity(name, 100), std::string(99, 'a'));
  // With 98 ASCII bytes, the same character ends exactly at 100 and is kept.
  EXPECT_EQ(CutToCapacity(std::string(98, 'a') + "\xC3\xA9", 100), std::string(98, 'a') + "\xC3\xA9");
}

TEST(FileHeaderRec, DamagedLengthBytesReadNoFurtherThanTheCapacity) {
  TFileHeaderRec::Bytes bytes{};
  bytes[24] = 250;  // claims more than the 100 bytes there are
  // Byte 152 is the version's length byte, and 200 exceeds its 20 bytes of room.
  bytes[152] = 200;
  for (int i = 25; i < 125; ++i) bytes[static_cast<size_t>(i)] = 'x';
  TFileHeaderRec r = TFileHeaderRec::Decode(bytes);
  // Decode stops at each field's capacity: 100 bytes for the name and 20 for the version, which
  // bytes{} left zero, so the version is 20 NUL characters long.
  EXPECT_EQ(r.FileName, std::string(100, 'x'));
  EXPECT_EQ(r.FileVersion.size(), 20u);
}

TEST(FileHeaders, ReadsAnUnspannedArchiveAndItsCopyAtAnOffset) {
  // Small members put many headers into one read of the file; large ones
  // (more than a read's worth) put each header into a read of its own.
  for (const int data : {40, 70000}) {
    std::vector<uint8_t> archive = UnspannedArchive({"a.txt", "b.dll", "c.hlp"}, data);
    auto raw = ParseRawArchive(archive);
    ASSERT_EQ(raw.file_count, 3);
    // Headers follow one another at steps of 176 plus the data; with 40-byte members they sit at
    // 5, 221 and 437.
    EXPECT_EQ(raw.header_at, (std::vector<size_t>{5, 5 + 176 + size_t(data), 5 + 2 * (176 + size_t(data))}));

    std::vector<uint8_t> host(1000 + archive.size(), 0xEE);
    std::copy(archive.begin(), archive.end(), host.begin() + 1000);
    for (int64_t offset : {0, 1000}) {
      TMemoryStream s(offset == 0 ? archive : host);
      TFileHeaders list;
      list.ReadFromStream(s, offset);
      ASSERT_EQ(list.Count(), 3) << "offset " << offset << ", members of " << data;
      EXPECT_FALSE(list.Spanned);
      for (int i = 0; i < 3; ++i) {
        const TFileHeader& h = list.GetFileHeaders(i);
        EXPECT_TRUE(h.FromArchive);
        // Positions are relative to the archive, unchanged by the offset.
        EXPECT_EQ(static_cast<size_t>(h.Rec.FirstBytePos), raw.header_at[static_cast<size_t>(i)] + 176);
        EXPECT_EQ(h.Rec.FileName, raw.headers[static_cast<size_t>(i)].file_name);
        EXPECT_EQ(h.Rec.FileID, 10 + i);
      }
    }
  }
}

TEST(FileHeaders, WritesTheSpannedHeaderBlockBackToBack) {
  TFileHeaders list;
  for (const char* n : {"one", "two", "three"}) {
    auto h = std::make_unique<TFileHeader>();
    h->Rec.FileName = n;
    list.Add(std::move(h));
  }
  list.Spanned = true;
  TMemoryStream s;
  s.WriteBuffer("garbage", 7);
  list.WriteToStream(s);
  // The stream is 533 bytes, not 540, so the list is written from the start of the stream, over
  // the seven bytes already there, as a preamble and three headers with no data.
  ASSERT_EQ(s.Size(), 5 + 176 * 3);
  auto raw = ParseRawArchive(s.Bytes());
  EXPECT_EQ(raw.file_count, 3);
  EXPECT_EQ(raw.spanned, 1);
  // In a spanned block each header's NextHeaderPos points just past itself: header 0 gives 181,
  // and header 2 gives 533, the end.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(raw.headers[static_cast<size_t>(i)].next_header_pos, 5 + 176 * (i + 1)) << i;

  TFileHeaders back;
  // The read starts at offset 0 even though the write left the stream at its end.
  back.ReadFromStream(s, 0);
  EXPECT_TRUE(back.Spanned);
  ASSERT_EQ(back.Count(), 3);
  EXPECT_EQ(back.GetFileHeaders(2).Rec.FileName, "three");
}

TEST(FileHeaders, UnspannedWriteIsThePreambleOnly) {
  TFileHeaders list;
  auto h = std::make_unique<TFileHeader>();
  h->Rec.FileName = "x";
  list.Add(std::move(h));
  TMemoryStream s;
  list.WriteToStream(s);
  // The preamble is FileCount 1 as a little-endian 32-bit integer, then 0 for an unspanned
  // archive.
  EXPECT_EQ(s.Bytes(), (std::vector<uint8_t>{1, 0, 0, 0, 0}));
}

TEST(FileHeaders, PreambleOfFiveBytesOrLess) {
  struct Case {
    std::vector<uint8_t> bytes;
    int count;  // -1: fails with the count message
  };
  // Fewer than five bytes fail. Five bytes are a full preamble, and a count of zero or less, such
  // as -1 or the most negative value, reads as no headers.
  const Case cases[] = {
      {{}, -1},
      {{0, 0, 0, 0}, -1},
      {{0, 0, 0, 0, 0}, 0},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0}, 0},  // FileCount -1
      {{0, 0, 0, 0x80, 1}, 0},           // most negative FileCount
  };
  for (const auto& c : cases) {
    TMemoryStream s(c.bytes);
    TFileHeaders list;
    if (c.count < 0) {
      EXPECT_EQ(ExpectThrowMessage([&] { list.ReadFromStream(s, 0); }),
                "Could not read the file header count for the compressed file")
          << c.bytes.size() << " bytes";
    } else {
      list.ReadFromStream(s, 0);
      EXPECT_EQ(list.Count(), c.count);
    }
  }
}

TEST(FileHeaders, AShortHeaderFailsAndKeepsWhatWasRead) {
  std::vector<uint8_t> archive = UnspannedArchive({"a", "b"}, 10);
  // Five bytes plus two headers of 186 bytes each come to 377; cutting 11 leaves the second header
  // with 175 of its 176 bytes.
  archive.resize(archive.size() - 10 - 1);  // cut into the second header
  TMemoryStream s(archive);
  TFileHeaders list;
  EXPECT_EQ(ExpectThrowMessage([&] { list.ReadFromStream(s, 0); }),
            "Could not read the file headers for the compressed file. The Archive file could possible be corrupt");
  // The first header, read whole before the failure, stays in the list.
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetFileHeaders(0).Rec.FileName, "a");
}

TEST(FileHeaders, HostileChainsEndWithoutHangingOrGrowing) {
  struct Case {
    const char* what;
    int32_t file_count;
    int32_t next_of_first;  // NextHeaderPos of header 0
    int expect_count;       // headers left in the list
  };
  const Case cases[] = {
      {"loop onto itself", 0x7FFFFFFF, 5, 1},
      {"step back before the header", 0x7FFFFFFF, 0, 1},
      {"overlapping next header", 3, 5 + 100, 1},
      {"negative position", 2, -1000, 1},
      {"far beyond the end", 2, 0x7FFFFFF0, 1},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> archive = UnspannedArchive({"a", "b"}, 10);
    test::RawArchive raw = ParseRawArchive(archive);
    // FileCount is written low byte first into the preamble. A count of 0x7FFFFFFF asks for far
    // more headers than exist, so only the check on the chain can end the walk.
    archive[0] = static_cast<uint8_t>(c.file_count);
    archive[1] = static_cast<uint8_t>(c.file_count >> 8);
    archive[2] = static_cast<uint8_t>(c.file_count >> 16);
    archive[3] = static_cast<uint8_t>(c.file_count >> 24);
    // NextHeaderPos lies at offset 128 of the record, so header 0's copy of it is at 5 + 128.
    PutInt32(&archive[5 + 128], c.next_of_first);
    TMemoryStream s(archive);
    TFileHeaders list;
    EXPECT_EQ(ExpectThrowMessage([&] { list.ReadFromStream(s, 0); }),
              "Could not read the file headers for the compressed file. The Archive file could possible be corrupt")
        << c.what;
    EXPECT_EQ(list.Count(), c.expect_count) << c.what;
  }
}

TEST(FileHeaders, AddRefusesBlankNames) {
  TFileHeaders list;
  // The last name is built with an explicit length because it starts with a NUL byte; like the
  // whitespace-only names, it counts as blank.
  for (std::string name : {std::string(), std::string("   "), std::string(" \t\r\n "), std::string("\0\x01", 2)}) {
    auto h = std::make_unique<TFileHeader>();
    h->Rec.FileName = name;
    EXPECT_EQ(ExpectThrowMessage([&] { list.Add(std::move(h)); }), "Tried to add an invalid file header");
  }
  EXPECT_EQ(list.Count(), 0);
  auto h = std::make_unique<TFileHeader>();
  h->Rec.FileName = " x ";
  list.Add(std::move(h));
  EXPECT_EQ(list.Count(), 1);
}

TEST(FileHeaders, GetFileHeadersChecksTheIndex) {
  TFileHeaders list;
  auto h = std::make_unique<TFileHeader>();
  h->Rec.FileName = "x";
  list.Add(std::move(h));
  // Valid indexes run from 0 to Count - 1; both one past the end and -1 are refused, and the
  // message names the index.
  EXPECT_EQ(ExpectThrowMessage([&] { list.GetFileHeaders(1); }),
            "1 is an invalid TFileHeader index in TFileHeaders.GetFileHeaders");
  EXPECT_EQ(ExpectThrowMessage([&] { list.GetFileHeaders(-1); }),
            "-1 is an invalid TFileHeader index in TFileHeaders.GetFileHeaders");
}

TEST(FileHeaders, IndexOfComparesAsciiCaseInsensitivelyAndTakesTheFirst) {
  TFileHeaders list;
  for (const char* n : {"C:\\Src\\A.TXT", "c:\\src\\b.txt", "C:\\SRC\\A.txt", "C:\\\xC3\xA9t\xC3\xA9.txt"}) {
    auto h = std::make_unique<TFileHeader>();
    h->Rec.FileName = n;
    list.Add(std::move(h));
  }
  struct Case {
    const char* name;
    int index;
  };
  // The list holds A.TXT at 0, b.txt at 1, a second A.txt at 2 and the non-ASCII name at 3.
  const Case cases[] = {
      {"c:\\src\\a.txt", 0},          // case differs: the first of two matches
      {"C:\\Src\\A.TXT;4;extra", 0},  // fields after ";" are ignored
      {"C:\\SRC\\B.TXT", 1},
      {"c:\\src\\a.txt", 0},  // the member after the last one found is a later namesake
      {"C:\\\xC3\xA9t\xC3\xA9.txt", 3},
      {"C:\\\xC3\x89T\xC3\x89.TXT", -1},  // only A-Z fold
      {"C:\\Src\\A.TXT ", -1},
      {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(list.IndexOf(c.name), c.index) << c.name;

  // A header added after a lookup is found too; an earlier namesake wins.
  for (const char* n : {"late.txt", "C:\\src\\B.txt"}) {
    auto h = std::make_unique<TFileHeader>();
    h->Rec.FileName = n;
    list.Add(std::move(h));
  }
  EXPECT_EQ(list.IndexOf("LATE.TXT"), 4);
  // The added C:\src\B.txt sits at 5, but the earlier b.txt at 1 still wins.
  EXPECT_EQ(list.IndexOf("c:\\src\\b.txt"), 1);
  list.Clear();
  // Clear empties the list, so a name that was found before now gives -1.
  EXPECT_EQ(list.IndexOf("late.txt"), -1);
}

}  // namespace
}  // namespace wenmoor
