// The prefetcher hands out a member only as it really is in the file, only
// while it is followed, and keeps up with members taken in order.
#include "archive/member_prefetch.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/file_stream.h"

namespace wenmoor {
namespace {

using Bytes = std::vector<uint8_t>;

class MemberPrefetchTest : public ::testing::Test {
 protected:
  // Eight members of different text, stored one after another as zlib
  // streams behind a few bytes of something else.
  void SetUp() override {
    path_ = std::filesystem::path(::testing::TempDir()) / ("prefetch_" + std::to_string(::getpid()) + ".arc");
    std::string file = "head";
    for (int i = 0; i < 8; ++i) {
      Bytes plain;
      for (int line = 0; line < 50 + 40 * i; ++line) {
        const std::string text = "member " + std::to_string(i) + " line " + std::to_string(line) + "\n";
        plain.insert(plain.end(), text.begin(), text.end());
      }
      uLongf packed_size = compressBound(plain.size());
      Bytes packed(packed_size);
      ASSERT_EQ(compress2(packed.data(), &packed_size, plain.data(), plain.size(), 9), Z_OK);
      members_.push_back({static_cast<int64_t>(file.size()), static_cast<int64_t>(packed_size),
                          static_cast<int64_t>(plain.size())});
      file.append(reinterpret_cast<const char*>(packed.data()), packed_size);
      plain_.push_back(std::move(plain));
    }
    Write(file);
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd_, 0);
  }
  void TearDown() override {
    if (fd_ >= 0) ::close(fd_);
    std::filesystem::remove(path_);
  }
  void Write(const std::string& bytes) {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }
  static void WaitIdle(const MemberPrefetch& prefetch) {
    for (int i = 0; i < 5000 && !prefetch.Idle(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(prefetch.Idle());
  }

  std::filesystem::path path_;
  int fd_ = -1;
  std::vector<MemberPrefetch::Member> members_;
  std::vector<Bytes> plain_;
};

TEST_F(MemberPrefetchTest, MembersTakenInOrderComeInflatedAheadUnlessDamaged) {
  // Damage and wrong descriptions are left to the extractor, which then
  // reports them as it always did.
  std::vector<MemberPrefetch::Member> members = members_;
  members[2].size += 1;    // ends with room to spare
  members[3].size -= 1;    // wants more room than its size
  members[4].length -= 6;  // its stream cut short
  members[6].start += 1;   // not a zlib stream at all
  MemberPrefetch prefetch;
  prefetch.Follow(std::make_unique<PositionalReader>(fd_), members);
  // Nothing is guessed before the first member is asked for.
  EXPECT_FALSE(prefetch.Take(0, members[0]));
  for (int i = 1; i < 8; ++i) {
    WaitIdle(prefetch);
    const std::optional<Bytes> got = prefetch.Take(i, members[i]);
    if (i == 1 || i == 5 || i == 7) {
      ASSERT_TRUE(got) << "member " << i;
      EXPECT_EQ(*got, plain_[i]) << "member " << i;
    } else {
      EXPECT_FALSE(got) << "member " << i;
    }
  }
}

TEST_F(MemberPrefetchTest, AJumpStartsOverFromTheMemberTaken) {
  MemberPrefetch prefetch;
  prefetch.Follow(std::make_unique<PositionalReader>(fd_), members_);
  // Each member is taken with the worker done with what it may do first.
  const struct {
    int index;
    bool ready;
  } takes[] = {
      {5, false},  // the first guess: 6 and 7 come next
      {1, false},  // a jump back: 2 and 3 come next
      {2, true},   {3, true},  // right twice: the worker runs further ahead
      {7, true},   // and has reached the last member
      {0, false},  // a jump back again
      {1, true},
  };
  for (const auto& take : takes) {
    WaitIdle(prefetch);
    const std::optional<Bytes> got = prefetch.Take(take.index, members_[take.index]);
    EXPECT_EQ(got.has_value(), take.ready) << "member " << take.index;
    if (got) {
      EXPECT_EQ(*got, plain_[take.index]) << "member " << take.index;
    }
  }
}

TEST_F(MemberPrefetchTest, NothingReadBeforeForgetOrAChangedViewIsHandedOut) {
  MemberPrefetch prefetch;
  prefetch.Follow(std::make_unique<PositionalReader>(fd_), members_);
  EXPECT_FALSE(prefetch.Take(0, members_[0]));
  WaitIdle(prefetch);  // member 1 is ready now
  prefetch.Forget();
  EXPECT_FALSE(prefetch.Following());
  EXPECT_FALSE(prefetch.Take(1, members_[1]));

  prefetch.Follow(std::make_unique<PositionalReader>(fd_), members_);
  EXPECT_FALSE(prefetch.Take(2, members_[2]));
  WaitIdle(prefetch);  // member 3 is ready now
  MemberPrefetch::Member moved = members_[3];
  moved.start += 10;  // the caller reads the list otherwise now
  EXPECT_FALSE(prefetch.Take(3, moved));
  EXPECT_FALSE(prefetch.Following());
}

}  // namespace
}  // namespace wenmoor
