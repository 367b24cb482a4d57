#include "archive/member_prefetch.h"

#include <algorithm>

#include "archive/zlib_stream.h"
#include "platform/win/file_stream.h"

namespace wenmoor {
namespace {

// How far the worker runs ahead: a few members after a start or a wrong
// guess, twice as many after every right one, up to kMostAhead members and
// kMostBytes of inflated data. Like a file system's read-ahead, this costs
// little where members are taken out of order and keeps the worker well
// ahead where they are taken in order. The worker starts no member once
// kMostBytes are held, and none larger than kLargest (those the extractor
// streams), so at most kMostBytes plus two members of kLargest (one being
// inflated, one being written) are in memory.
constexpr int64_t kLargest = int64_t{4} << 20;
constexpr int kFirstAhead = 2;
constexpr int kMostAhead = 32;
constexpr int64_t kMostBytes = int64_t{8} << 20;

}  // namespace

// What the worker works from: a reader of its own (kept by the last user,
// so a Forget never pulls it away from a read in progress) and the members.
struct MemberPrefetch::Plan {
  std::unique_ptr<const PositionalReader> reader;
  std::vector<Member> members;
};

MemberPrefetch::MemberPrefetch() = default;

MemberPrefetch::~MemberPrefetch() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  if (worker_.joinable()) worker_.join();
}

void MemberPrefetch::Follow(std::unique_ptr<const PositionalReader> reader, std::vector<Member> members) {
  if (!reader) return;  // nothing prefetched; the extractor does it all
  auto plan = std::make_shared<Plan>();
  plan->reader = std::move(reader);
  plan->members = std::move(members);
  {
    std::lock_guard lock(mutex_);
    plan_ = std::move(plan);
    Restart(0);
    ahead_ = 0;  // until the first Take shows where the extractor is
  }
  if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
}

bool MemberPrefetch::Following() const {
  std::lock_guard lock(mutex_);
  return plan_ != nullptr;
}

void MemberPrefetch::Forget() {
  std::lock_guard lock(mutex_);
  plan_.reset();
  Restart(0);
}

bool MemberPrefetch::Idle() const {
  std::lock_guard lock(mutex_);
  return busy_ < 0 && !(go_ && HasWork());
}

void MemberPrefetch::Restart(int next) {
  ready_.clear();
  ready_bytes_ = 0;
  next_ = next;
  ahead_ = kFirstAhead;
  ++epoch_;
}

bool MemberPrefetch::HasWork() const {
  return plan_ && next_ < static_cast<int>(plan_->members.size()) && static_cast<int>(ready_.size()) < ahead_ &&
         ready_bytes_ < kMostBytes;
}

std::optional<std::vector<uint8_t>> MemberPrefetch::Take(int index, const Member& member) {
  std::unique_lock lock(mutex_);
  if (!plan_ || index < 0 || index >= static_cast<int>(plan_->members.size())) return std::nullopt;
  if (plan_->members[index] != member) {
    // The caller's view of the archive changed (its list was read again,
    // or its offset moved): start over from it on the next Follow.
    plan_.reset();
    Restart(0);
    return std::nullopt;
  }
  done_.wait(lock, [&] { return busy_ != index; });
  std::optional<std::vector<uint8_t>> out;
  const auto it = ready_.find(index);
  const bool hit = it != ready_.end() && it->second.whole;
  // What lies at or before this member will not be asked for next.
  for (auto e = ready_.begin(); e != ready_.end() && e->first <= index; e = ready_.erase(e)) {
    ready_bytes_ -= static_cast<int64_t>(e->second.bytes.size());
    if (e == it && hit) out = std::move(e->second.bytes);
  }
  const bool on_track = next_ == index + 1 || busy_ == index + 1 || ready_.contains(index + 1);
  if (!on_track) {
    Restart(index + 1);
  } else if (hit) {
    ahead_ = std::min(ahead_ * 2, kMostAhead);
  }
  // The worker is woken when it has room for half its run again, not for
  // every member taken: one wake-up for many members.
  const bool wake = !go_ && HasWork() && static_cast<int>(ready_.size()) <= ahead_ / 2;
  if (wake) go_ = true;
  lock.unlock();
  if (wake) wake_.notify_one();
  return out;
}

MemberPrefetch::Result MemberPrefetch::Inflate(const PositionalReader& reader, const Member& member,
                                               Inflater& inflater, std::vector<uint8_t>& packed) {
  Result result;
  packed.resize(static_cast<size_t>(member.length));
  if (reader.ReadAt(member.start, packed.data(), member.length) != member.length)
    return result;  // cut short: the extractor says so
  result.bytes.resize(static_cast<size_t>(member.size));
  inflater.Reset();
  z_stream& z = inflater.Z();
  z.next_in = packed.data();
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = result.bytes.data();
  z.avail_out = static_cast<uInt>(result.bytes.size());
  inflater.Inflate();
  // Ending with room to spare, or wanting more room than the size, is a
  // damaged member; so is one that does not end within its bytes.
  result.whole = inflater.Ended() && z.avail_out == 0;
  return result;
}

void MemberPrefetch::Work() {
  std::unique_lock lock(mutex_);
  std::optional<Inflater> inflater;
  std::vector<uint8_t> packed;
  for (;;) {
    // Out of work (or of room), the worker sleeps until a Take wakes it.
    while (!stop_ && !(go_ && HasWork())) {
      go_ = false;
      wake_.wait(lock);
    }
    if (stop_) return;
    const std::shared_ptr<Plan> plan = plan_;
    const uint64_t epoch = epoch_;
    const int index = next_++;
    const Member member = plan->members[static_cast<size_t>(index)];
    if (member.length <= 0 || member.size <= 0 || member.size > kLargest) continue;
    busy_ = index;
    lock.unlock();
    Result result;
    try {
      if (!inflater) inflater.emplace();
      result = Inflate(*plan->reader, member, *inflater, packed);
    } catch (...) {
      // Damage that zlib refuses, or no memory: the extractor meets it too
      // and reports it.
      result = Result{};
    }
    lock.lock();
    busy_ = -1;
    if (epoch == epoch_) {
      if (!result.whole) result.bytes = {};
      ready_bytes_ += static_cast<int64_t>(result.bytes.size());
      ready_.emplace(index, std::move(result));
    }
    done_.notify_all();
  }
}

}  // namespace wenmoor
