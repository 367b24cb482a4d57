// Inflates the members that come next in an archive on a second thread,
// while the extractor writes the member before them to disk. An
// installation extracts its members one by one, in the order the builder
// stored them, and spends most of each member in the file system: the
// inflating, a sixth of the work for small files, overlaps with that.
//
// What the worker delivers is only ever a member that inflated whole, to
// exactly its size, with its zlib stream ending inside its bytes. Anything
// else (damage, a member cut short, an empty member, one too large to be
// held in memory, a wrong guess about what comes next) is left to the
// extractor, which inflates the member itself and so reports every failure
// exactly where it did before.
//
// The worker reads the archive through a reader of its own, at positions
// (PositionalReader), so the extractor's reads are not disturbed. The owner
// calls Forget whenever its input changes; results from before are never
// handed out after it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace wenmoor {

class Inflater;
class PositionalReader;

class MemberPrefetch {
 public:
  // A member's zlib stream: `length` bytes at `start` of the input file,
  // inflating to `size` bytes.
  struct Member {
    int64_t start = 0;
    int64_t length = 0;
    int64_t size = 0;
    bool operator==(const Member&) const = default;
  };
  MemberPrefetch();
  ~MemberPrefetch();
  MemberPrefetch(const MemberPrefetch&) = delete;
  MemberPrefetch& operator=(const MemberPrefetch&) = delete;

  // Starts over on the file that `reader` reads, whose members in archive
  // order are `members`; a member of length 0 (one the caller cannot place)
  // is never prefetched. Nothing is inflated until the first Take.
  void Follow(std::unique_ptr<const PositionalReader> reader, std::vector<Member> members);
  bool Following() const;
  // The inflated bytes of member `index`, which the caller knows as
  // `member`, when the worker has them (waiting if it is inflating them
  // right now). Empty: the caller inflates the member itself. Either way
  // the worker goes on with the members after `index`.
  std::optional<std::vector<uint8_t>> Take(int index, const Member& member);
  // Drops the file and all results: the input changed.
  void Forget();
  // Whether the worker has done all it will do before the next Take.
  bool Idle() const;

 private:
  struct Result {
    bool whole = false;
    std::vector<uint8_t> bytes;  // empty unless whole
  };
  struct Plan;
  // Inflates `member`; `whole` only for a complete, sound member.
  static Result Inflate(const PositionalReader& reader, const Member& member, Inflater& inflater,
                        std::vector<uint8_t>& packed);
  void Work();
  bool HasWork() const;  // under mutex_
  void Restart(int next);  // under mutex_

  mutable std::mutex mutex_;
  std::condition_variable wake_;  // the worker: work, or stop
  std::condition_variable done_;  // a Take waiting for the member in hand
  std::shared_ptr<Plan> plan_;    // the worker keeps it alive while it reads
  std::map<int, Result> ready_;   // inflated members, by index
  int64_t ready_bytes_ = 0;
  int next_ = 0;      // the member the worker takes next
  int busy_ = -1;     // the member the worker is inflating
  int ahead_ = 0;     // how many members it may hold ready now
  uint64_t epoch_ = 0;  // moved on by every restart: older results are dropped
  bool go_ = false;     // the worker was woken and works while it has work
  bool stop_ = false;
  std::thread worker_;  // started with the first Follow
};

}  // namespace wenmoor
