// Inflating the members that come next, on a thread of its own.
//
// An installation extracts the members of an archive one call at a time, in
// the archive's order, and spends most of each member on the file system:
// making the file, writing it, dating it, recording it. Inflating is
// computation on bytes that stay the same while the archive stays open (it
// is checked to be the same, unchanged file before every member), so the
// members that follow are inflated meanwhile, on another core.
//
// The extraction then takes a member's output from here run by run, each
// run exactly as it would have inflated it itself (runs of up to 64 KB,
// ended where the stream or its input ends), followed by how inflating
// ended. It reports, checks and writes those runs as its own, so its
// progress reports, size checks, cancel points and errors come in the same
// order and at the same places.
//
// Only members that lie on a single disk and are small (a megabyte at most,
// inflated or not) are inflated ahead, and only a few at a time; the others
// are inflated by the extraction itself, as is a member asked for out of
// turn. The archive is read through a duplicate of the extraction's file
// descriptor with pread(), so the two never move each other's position.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace wenmoor {

class InflateAhead {
 public:
  // A member by its place in the archive file.
  struct Member {
    int index = -1;     // in the archive's list
    int64_t start = 0;  // its first byte in the file
    int64_t end = 0;    // one past its last byte
    int64_t size = 0;   // its size inflated, as the list gives it
    bool operator==(const Member&) const = default;
  };
  struct Output {
    std::unique_ptr<uint8_t[]> data;
    std::vector<size_t> runs;  // lengths of the runs in `data`, in order
    bool ended = false;        // the zlib stream ended
    bool damaged = false;      // inflating failed after the runs
  };

  static constexpr int64_t kLargest = 1 << 20;  // inflated or not
  static constexpr size_t kQueued = 16;         // members queued at most

  // Reads the archive open as `fd` (duplicated here).
  explicit InflateAhead(int fd);
  ~InflateAhead();  // stops and joins the thread
  InflateAhead(const InflateAhead&) = delete;
  InflateAhead& operator=(const InflateAhead&) = delete;

  static bool Suits(const Member& m) {
    return m.start >= 0 && m.end >= m.start && m.end - m.start <= kLargest && m.size >= 0 && m.size <= kLargest;
  }
  // Queues each of `members` to be inflated, in order, unless it is queued
  // already, does not suit, or the queue is full. Nothing is queued while
  // the queue is more than half full: waking the worker costs the caller
  // more than inflating a small member, so it is woken for a batch.
  void Want(std::span<const Member> members);
  // The output of `m` when it was queued (waiting while it is made), and
  // forgets it with every member queued before it; nullopt when it was not
  // queued, or could not be inflated here (no memory): the caller inflates
  // it then.
  std::optional<Output> Take(const Member& m);

 private:
  struct Job {
    Member member;
    bool started = false;    // the worker has it
    bool done = false;       // `output` is there
    bool abandoned = false;  // no longer wanted: the worker drops it when done
    std::optional<Output> output;
  };
  void Work();
  std::optional<Output> Inflate(const Member& m) const;

  int fd_ = -1;
  std::mutex mutex_;
  std::condition_variable wake_;  // the worker: a job, or stop
  std::condition_variable done_;  // the taker: a job done
  std::list<Job> jobs_;  // in the order asked for; a list, so that the worker's job stays put
  bool stop_ = false;
  bool idle_ = false;  // the worker waits for a job: a new one must wake it
  std::thread thread_;
};

}  // namespace wenmoor
