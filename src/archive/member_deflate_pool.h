// Deflates the members that come next in a Compress on worker threads, one
// worker per core, while the calling thread writes the member before them
// into the archive. Every member is a zlib stream of its own, so a member
// deflated on a worker is byte for byte the member the calling thread
// would have made: the same parameters, and the same feeding (blocks of
// kDeflateBlock in and out, which matters for the stored blocks of level 0).
//
// The calling thread stays the only one that writes the archive and fires
// events. It takes the members in archive order: Claim tells whether a
// worker has the member's source open (else the caller opens and deflates
// it itself, and so reports a missing or unreadable source exactly as
// before), Drain hands over its output block by block as the worker makes
// it, each with the source bytes read up to then, so that the progress
// reports are the ones the caller would have made. A failure after the
// source opened (a read or zlib error) is rethrown by Drain on the calling
// thread, after the blocks made before it, as the caller would have met it.
//
// Memory: a member's output is held in memory up to kHeldPerMember, and
// all members' output together up to kHeldPerWorker times the workers;
// beyond that a worker spills the member's further output to an anonymous
// temporary file, from which Drain reads it back, so that a large member
// never stops the other cores. Only when no temporary file can be written
// does the worker wait for the caller to take the member's output. Workers
// also run at most kMostAhead members ahead of the caller, and start none
// while kMostSpilled bytes wait in temporary files.
//
// A pool may also serve several Compress calls, one member each, as a
// build makes them (TWnmrCompress::CompressAhead): the caller then finds a
// member by its source (IndexOf) and may skip members; those skipped are
// dropped. Between two calls anything may happen to a source, so such a
// caller claims a member only when the file is still the one the worker
// opened (same file, size, modification and change times), and only when
// its change time is older than the moment the worker began to read it:
// file times have the coarse clock's grain (a few milliseconds), so a file
// rewritten within the same tick as it was read would otherwise look
// unchanged.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <sys/stat.h>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "archive/archive_types.h"

namespace wenmoor {

class Deflater;
class TStream;

constexpr int64_t kDeflateBlock = 65536;

// One output block of a member: `full` blocks (kDeflateBlock bytes) are
// each followed by a progress report; the last, shorter one is not.
struct DeflatedBlock {
  const uint8_t* data;
  int64_t size;
  int64_t bytes_read;  // source bytes read when the block was made
  bool full;
};

// Deflates all of `read` (a source that returns <= 0 at its end) into one
// zlib stream with `deflater` (reset for it), handing every block to `emit`;
// `in` and `out` are the caller's blocks, kept from member to member. The
// one loop that both the caller and the workers run.
void DeflateSource(Deflater& deflater, std::vector<uint8_t>& in, std::vector<uint8_t>& out,
                   const std::function<int64_t(uint8_t*, int64_t)>& read,
                   const std::function<void(const DeflatedBlock&)>& emit);

class MemberDeflatePool {
 public:
  static constexpr int64_t kHeldPerMember = int64_t{4} << 20;
  static constexpr int64_t kHeldPerWorker = int64_t{4} << 20;
  static constexpr int kMostAhead = 256;
  static constexpr int64_t kMostSpilled = int64_t{512} << 20;

  // The workers for the number of cores (or `threads` when > 0); none for
  // one core. `host_paths[i]`: the file of member i on the host, empty for
  // one the caller must open itself; the members from `first` on are made.
  MemberDeflatePool(std::vector<std::string> host_paths, TCompressionLevel level, int threads, int first);
  // Stops the workers and waits for them; output not taken is dropped.
  ~MemberDeflatePool();
  MemberDeflatePool(const MemberDeflatePool&) = delete;
  MemberDeflatePool& operator=(const MemberDeflatePool&) = delete;

  // The number of workers a pool of `threads` (0: every core) runs; 0 for
  // one thread (the caller deflates everything).
  static int Workers(int threads);

  // Whether a worker deflates member `index` from its opened source; false:
  // the caller deflates it. Members are claimed in increasing order; those
  // passed over are dropped. `recheck`: only when the source is unchanged
  // since the worker opened it.
  bool Claim(int index, bool recheck = false);
  // The first member from the caller's place on whose host path is
  // `host_path`; -1 for none.
  int IndexOf(const std::string& host_path) const;
  TCompressionLevel Level() const { return level_; }
  // Hands the output of a member that Claim gave to a worker to `emit`, in
  // order; calls `idle` every few milliseconds while waiting for it.
  void Drain(int index, const std::function<void(const DeflatedBlock&)>& emit, const std::function<void()>& idle);

 private:
  struct Block {
    std::vector<uint8_t> data;  // empty when the block is in the spill file
    int64_t size = 0;
    int64_t bytes_read = 0;
    bool full = false;
  };
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  struct Job {
    enum class State : uint8_t { Opening, Open, NotOpened } state = State::Opening;
    std::vector<Block> blocks;  // made and not yet taken, from `first`
    size_t first = 0;
    int64_t held = 0;           // bytes of `blocks` in memory
    std::unique_ptr<std::FILE, FileCloser> spill;
    int64_t spill_written = 0, spill_read = 0;
    bool spill_failed = false;  // no temporary file: the rest stays in memory
    bool done = false;
    bool dropped = false;       // the caller passed it over: the worker stops
    std::exception_ptr error;
    struct stat opened {};      // the source as the worker opened it
    struct timespec read_from {};  // the coarse clock before the first read
  };
  struct Stopped {};
  struct Dropped {};
  // Drops the members before `index` (under mutex_).
  void DropBefore(int index);
  void Erase(std::map<int, std::unique_ptr<Job>>::iterator it);  // under mutex_

  void Work();
  bool HasWork() const;  // under mutex_
  // Unlocks `lock` (on mutex_) and wakes the workers if they have enough to do.
  void WakeIfUseful(std::unique_lock<std::mutex>& lock);
  // Adds a block that a worker made to `job`, in memory or spilled.
  void Put(Job& job, const DeflatedBlock& block);

  const std::vector<std::string> host_paths_;
  const TCompressionLevel level_;
  mutable std::mutex mutex_;
  std::condition_variable work_;   // workers: a member to take, room, or stop
  std::condition_variable made_;   // the caller: a block made or a state changed
  std::map<int, std::unique_ptr<Job>> jobs_;  // claimed by workers, not yet drained
  int next_ = 0;        // the member the next worker takes
  int caller_at_ = 0;   // the member the caller is at
  int64_t held_ = 0;    // over all jobs
  int64_t spilled_ = 0; // in temporary files, not yet read back
  int idle_workers_ = 0;  // waiting for a member to take
  int room_waiters_ = 0;  // waiting for the caller to take their output
  int64_t most_held_ = 0;
  bool stop_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace wenmoor
