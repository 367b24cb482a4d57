// Compress on several threads: the archive, the events and the failures
// are those of one thread, byte for byte and event for event.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include <zlib.h>

#include "archive/cmp_TWnmrCompress.h"
#include "archive/member_deflate_pool.h"
#include "archive/zlib_stream.h"
#include "archive_fixture.h"

namespace wenmoor {
namespace {

using test::ArchiveFixture;
using test::Bytes;

struct Outcome {
  Bytes archive;
  std::vector<std::string> events;  // in the order they fired
  std::string error;                // the message raised, if any
  bool aborted = false;
};

class ParallelCompressTest : public ArchiveFixture {
 protected:
  // Compresses `files` into `archive` on `threads` threads; `abort_in`
  // sets Abort once that member has reported 100,000 bytes done.
  Outcome Run(int threads, const std::string& archive, const std::vector<std::string>& files,
              TCompressionLevel level, const std::string& abort_in = {}) {
    auto c = NewCompress();
    c->SetCompressThreads(threads);
    c->SetCompressionLevel(level);
    Outcome out;
    auto describe = [](const char* what, const TlzhFileStats& s) {
      return std::string(what) + " " + s.FileName + " " + std::to_string(s.FileBytesDone) + " " +
             std::to_string(s.CompressedSize) + " " + std::to_string(s.TotalBytesDone);
    };
    c->OnBeforeAdding.Assign([&](TWnmrCompress*, const TlzhFileStats& s) { out.events.push_back(describe("before", s)); });
    c->OnAfterAdding.Assign([&](TWnmrCompress*, const TlzhFileStats& s) { out.events.push_back(describe("after", s)); });
    c->OnStatus.Assign([&](TWnmrCompress* sender, const TlzhFileStats& s) {
      out.events.push_back(describe("status", s));
      if (!abort_in.empty() && s.FileName == Win(abort_in) && s.FileBytesDone > 100000) sender->SetAbort(true);
    });
    c->OnAborted.Assign([&](TObject*) { out.aborted = true; });
    try {
      Compress(*c, archive, files, lzcOverwrite, 3);
    } catch (const EWnmrCompress& e) {
      out.error = e.Message();
    }
    if (std::filesystem::is_regular_file(Host(archive))) out.archive = Get(archive);
    return out;
  }
};

TEST_F(ParallelCompressTest, EveryThreadCountWritesTheSameArchiveAndEvents) {
  // Small, empty and many tiny members; and large ones, two in a row, so
  // that a worker runs ahead with more output than it holds in memory and
  // spills it.
  std::vector<std::string> small = {"a.txt", "empty.dat", "one.txt", "mid.bin"};
  Put("a.txt", test::TextData(200000, 3));
  Put("empty.dat", {});
  Put("one.txt", test::TextData(1));
  Put("mid.bin", test::BinaryData(70000, 5));
  for (int i = 0; i < 24; ++i) {
    small.push_back("s/" + std::to_string(i) + ".txt");
    Put(small.back(), test::TextData(50 + 97 * static_cast<size_t>(i), static_cast<uint32_t>(i)));
  }
  Put("big1.bin", test::BinaryData(6 << 20, 1));
  Put("big2.bin", test::BinaryData(6 << 20, 2));
  const std::vector<std::string> large = {"a.txt", "big1.bin", "big2.bin", "empty.dat", "mid.bin"};
  struct Case {
    const char* name;
    const std::vector<std::string>& files;
    TCompressionLevel level;
    std::vector<int> threads;
  };
  const Case cases[] = {
      {"small, stored", small, colNone, {2, 4}},     {"small, fastest", small, colFastest, {2, 4}},
      {"small, default", small, colDefault, {2, 4}}, {"small, max", small, colMax, {2, 4}},
      {"large, stored", large, colNone, {3}},        {"large, max", large, colMax, {3}},
  };
  for (const Case& c : cases) {
    const Outcome one = Run(1, "one.arc", c.files, c.level);
    ASSERT_TRUE(one.error.empty()) << c.name << ": " << one.error;
    ASSERT_GT(one.events.size(), c.files.size() * 2) << c.name;
    for (const int threads : c.threads) {
      const Outcome many = Run(threads, "many.arc", c.files, c.level);
      EXPECT_TRUE(many.error.empty()) << c.name << ": " << many.error;
      EXPECT_TRUE(many.archive == one.archive) << c.name << ", " << threads << " threads";
      EXPECT_EQ(many.events, one.events) << c.name << ", " << threads << " threads";
    }
  }
}

// A source that cannot be read, an abort in the middle of a large member
// and a full disk end the run as on one thread: the same message or
// abort, the same events up to there, the same members kept.
TEST_F(ParallelCompressTest, FailuresEndTheRunAsOnOneThread) {
  Put("a.txt", test::TextData(3000, 1));
  Put("b.bin", test::BinaryData(600000, 2));
  Put("c.txt", test::TextData(3000, 4));
  std::filesystem::create_directories(Host("dir.txt"));
  std::filesystem::create_symlink("/dev/full", Host("full.arc"));
  struct Case {
    const char* name;
    std::string archive;
    std::vector<std::string> files;
    std::string abort_in;
    bool expect_error;
  };
  const Case cases[] = {
      {"a missing source", "x.arc", {"a.txt", "b.bin", "missing.txt", "c.txt"}, {}, true},
      {"a directory for a source", "x.arc", {"a.txt", "b.bin", "dir.txt", "c.txt"}, {}, true},
      {"an abort in a large member", "x.arc", {"a.txt", "b.bin", "c.txt"}, "b.bin", false},
      {"a full disk", "full.arc", {"a.txt", "b.bin", "c.txt"}, {}, true},
  };
  for (const Case& c : cases) {
    const Outcome one = Run(1, c.archive, c.files, colMax, c.abort_in);
    EXPECT_EQ(!one.error.empty(), c.expect_error) << c.name << ": " << one.error;
    EXPECT_EQ(one.aborted, !c.abort_in.empty()) << c.name;
    for (const int threads : {2, 4}) {
      const Outcome many = Run(threads, c.archive, c.files, colMax, c.abort_in);
      EXPECT_EQ(many.error, one.error) << c.name << ", " << threads << " threads";
      EXPECT_EQ(many.aborted, one.aborted) << c.name << ", " << threads << " threads";
      EXPECT_EQ(many.events, one.events) << c.name << ", " << threads << " threads";
      EXPECT_TRUE(many.archive == one.archive) << c.name << ", " << threads << " threads";
    }
  }
}


// A build adds its files one Compress call each, announced beforehand with
// CompressAhead. The archive is the one made without it, also when the
// calls do not follow the announcement or a source changes between the
// read ahead and its call.
TEST_F(ParallelCompressTest, CompressAheadGivesTheArchiveOfSeparateCalls) {
  const std::vector<std::string> files = {"a.txt", "b.bin", "c.txt", "d.bin", "e.txt"};
  struct Case {
    const char* name;
    std::vector<std::string> announced;
    std::vector<std::string> added;
    std::string changed_before_adding;  // rewritten just before it is added
    size_t changed_size = 0;            // to this many other bytes, its date kept
  };
  const Case cases[] = {
      {"as announced", files, files, {}},
      {"one left out, one not announced", {"a.txt", "b.bin", "d.bin", "e.txt"}, {"a.txt", "c.txt", "d.bin", "e.txt"}, {}},
      {"in another order", files, {"c.txt", "a.txt", "e.txt", "b.bin", "d.bin"}, {}},
      {"a source changed after it was read ahead", files, files, "d.bin", 90001},
      {"a source rewritten to its own size and date", files, files, "d.bin", 90000},
  };
  for (const Case& c : cases) {
    auto add_all = [&](TWnmrCompress& compress, const std::string& archive, bool ahead) {
      Put("a.txt", test::TextData(30000, 1));
      Put("b.bin", test::BinaryData(300000, 2));
      Put("c.txt", test::TextData(1, 3));
      Put("d.bin", test::BinaryData(90000, 4));
      Put("e.txt", {});
      // The archive keeps every file's date: both runs must see the same.
      for (const std::string& f : files) SetMTime(f, 1700000000);
      if (ahead) {
        // Sources changed within the clock tick the workers read them in
        // are not trusted; these are older than that.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        std::vector<std::string> announced;
        for (const std::string& f : c.announced) announced.push_back(Win(f));
        compress.CompressAhead(announced);
        // Gives the workers time to read the change's source ahead.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
      bool first = true;
      for (const std::string& f : c.added) {
        if (f == c.changed_before_adding) {
          Put(f, test::BinaryData(c.changed_size, 9));
          SetMTime(f, 1700000000);
        }
        Compress(compress, archive, {f}, first ? lzcOverwrite : lzcOnlyAdd);
        first = false;
      }
      compress.CompressAhead({});
      return Get(archive);
    };
    auto alone = NewCompress();
    alone->SetCompressThreads(1);
    const Bytes expected = add_all(*alone, "one.arc", false);
    auto ahead = NewCompress();
    ahead->SetCompressThreads(2);
    EXPECT_TRUE(add_all(*ahead, "ahead.arc", true) == expected) << c.name;
  }
}

// A worker whose member is dropped halfway (its handler throws) goes on
// with the next member on the same deflater: nothing of the first may end
// up in the second.
TEST(DeflateSourceTest, AStreamGivenUpHalfwayLeavesNothingToTheNext) {
  Deflater deflater(colMax);
  std::vector<uint8_t> in, out;
  const Bytes big = test::BinaryData(200000, 3);
  size_t at = 0;
  struct GivenUp {};
  EXPECT_THROW(DeflateSource(
                   deflater, in, out,
                   [&](uint8_t* buffer, int64_t count) {
                     const size_t n = std::min(static_cast<size_t>(count), big.size() - at);
                     std::copy_n(big.begin() + static_cast<std::ptrdiff_t>(at), n, buffer);
                     at += n;
                     return static_cast<int64_t>(n);
                   },
                   [](const DeflatedBlock&) { throw GivenUp{}; }),
               GivenUp);

  const std::string small = "new a";
  bool read = false;
  std::vector<uint8_t> member;
  DeflateSource(
      deflater, in, out,
      [&](uint8_t* buffer, int64_t) {
        if (read) return int64_t{0};
        read = true;
        std::copy(small.begin(), small.end(), buffer);
        return static_cast<int64_t>(small.size());
      },
      [&](const DeflatedBlock& block) { member.insert(member.end(), block.data, block.data + block.size); });
  std::vector<uint8_t> plain(1 << 20);
  uLongf plain_size = plain.size();
  ASSERT_EQ(uncompress(plain.data(), &plain_size, member.data(), member.size()), Z_OK);
  EXPECT_EQ(std::string(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(plain_size)), small);
}

}  // namespace
}  // namespace wenmoor
