/*
 * Deflates archive members on worker threads ahead of the thread that writes them, and hands each
 * member's output back in archive order. Work takes the next index, opens its source and runs
 * DeflateSource, whose blocks Put stores in the member's job, either in memory or in a temporary
 * spill file. Claim tells the caller whether a worker has the member, and Drain then replays its
 * blocks and any error. jobs_ and the counters next_, caller_at_, held_ and spilled_ are shared
 * under mutex_; work_ wakes workers and made_ wakes the caller. The caller claims indices in
 * increasing order and drains only what it claimed.
 */
#include "archive/member_deflate_pool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <optional>

#include "archive/archive_errors.h"
#include "archive/zlib_stream.h"

namespace wenmoor {
namespace {

// Reads `count` bytes unless the file ends (or fails) first, as a stream's
// Read does; -1 for a failure before any byte.
int64_t ReadFull(int fd, uint8_t* buffer, int64_t count) {
  // Bytes already got are returned even when a later read fails or finds the end; 0 or -1 comes
  // back only when this call read nothing.
  int64_t got = 0;
  while (got < count) {
    const ssize_t n = ::read(fd, buffer + got, static_cast<size_t>(count - got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return got > 0 ? got : n;
    got += n;
  }
  return got;
}

// Repeats `io` (pread or pwrite) until all `count` bytes at `at` are done.
template <class Io, class Data>
bool WholeAt(Io io, int fd, Data* data, int64_t count, int64_t at) {
  while (count > 0) {
    const ssize_t n = io(fd, data, static_cast<size_t>(count), at);
    if (n < 0 && errno == EINTR) continue;
    // A zero transfer counts as a failure too, so reading past the end of the spill file ends the
    // loop instead of spinning.
    if (n <= 0) return false;
    data += n;
    count -= n;
    at += n;
  }
  return true;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

bool Earlier(const struct timespec& a, const struct timespec& b) {
  // Seconds first, then nanoseconds; equal times are not earlier, which is what makes Claim refuse
  // a file changed within the tick it was read.
  return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

}  // namespace

void DeflateSource(Deflater& deflater, std::vector<uint8_t>& in, std::vector<uint8_t>& out,
                   const std::function<int64_t(uint8_t*, int64_t)>& read,
                   const std::function<void(const DeflatedBlock&)>& emit) {
  // One zlib stream per member, with the archive's fixed parameters.
  deflater.Reset();
  in.resize(static_cast<size_t>(kDeflateBlock));
  out.resize(static_cast<size_t>(kDeflateBlock));
  z_stream& z = deflater.Z();
  int64_t bytes_read = 0;
  bool source_ended = false;
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(kDeflateBlock);
  for (;;) {
    // Input is refilled only once zlib has consumed it all; after the source ends, deflate keeps
    // being called with Z_FINISH and no input until the stream ends.
    if (z.avail_in == 0 && !source_ended) {
      const int64_t n = read(in.data(), kDeflateBlock);
      source_ended = n <= 0;
      bytes_read += std::max<int64_t>(n, 0);
      z.next_in = in.data();
      z.avail_in = static_cast<uInt>(std::max<int64_t>(n, 0));
    }
    const int rc = deflater.Deflate(source_ended ? Z_FINISH : Z_NO_FLUSH);
    // A filled output buffer becomes a full block; e.g. 204800 bytes of output give three full
    // blocks and a last one of 8192 bytes.
    if (z.avail_out == 0) {
      emit({out.data(), kDeflateBlock, bytes_read, true});
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(kDeflateBlock);
    }
    if (rc == Z_STREAM_END) break;
  }
  // The last block is always emitted and never full, with size 0 when the output ended exactly on
  // a block boundary.
  emit({out.data(), kDeflateBlock - z.avail_out, bytes_read, false});
}

int MemberDeflatePool::Workers(int threads) {
  // An explicit count of 1 means no workers; e.g. threads 4 gives 4, threads 1 gives 0, and
  // threads 0 on 8 cores gives 8.
  if (threads > 0) return threads > 1 ? threads : 0;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 1 ? static_cast<int>(cores) : 0;
}

MemberDeflatePool::MemberDeflatePool(std::vector<std::string> host_paths, TCompressionLevel level, int threads,
                                     int first)
    : host_paths_(std::move(host_paths)), level_(level), next_(first), caller_at_(first) {
  // No more workers than members left; e.g. 3 members from `first` on 8 cores gives 3 workers and
  // most_held_ of 12 MB, while no workers still allows 4 MB.
  const int workers = std::min(Workers(threads), static_cast<int>(host_paths_.size()) - first);
  most_held_ = kHeldPerWorker * std::max(workers, 1);
  for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
}

MemberDeflatePool::~MemberDeflatePool() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  work_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

bool MemberDeflatePool::HasWork() const {
  return next_ < static_cast<int>(host_paths_.size()) && next_ - caller_at_ < kMostAhead && held_ < most_held_ &&
         spilled_ < kMostSpilled;
}

int MemberDeflatePool::IndexOf(const std::string& host_path) const {
  std::lock_guard lock(mutex_);
  for (int i = caller_at_; i < static_cast<int>(host_paths_.size()); ++i)
    if (host_paths_[static_cast<size_t>(i)] == host_path) return i;
  return -1;
}

void MemberDeflatePool::Erase(std::map<int, std::unique_ptr<Job>>::iterator it) {
  // The job's memory and its unread spill bytes leave the totals before the job and its spill file
  // go.
  held_ -= it->second->held;
  spilled_ -= it->second->spill_written - it->second->spill_read;
  jobs_.erase(it);
}

void MemberDeflatePool::DropBefore(int index) {
  for (auto it = jobs_.begin(); it != jobs_.end() && it->first < index;) {
    Job& job = *it->second;
    // Only jobs no worker is still touching are erased here; one still opening or deflating is
    // only flagged, since its worker holds a reference to it.
    if (job.done || job.state == Job::State::NotOpened) {
      const auto gone = it++;
      Erase(gone);
      continue;
    }
    // The worker erases it when it next looks.
    job.dropped = true;
    ++it;
  }
}

void MemberDeflatePool::WakeIfUseful(std::unique_lock<std::mutex>& lock) {
  // Idle workers are woken once there is room for half a run again, not
  // for every member taken: one wake-up for many small members.
  const bool wake = room_waiters_ > 0 || (idle_workers_ > 0 && HasWork() && next_ - caller_at_ <= kMostAhead / 2 &&
                                          held_ <= most_held_ / 2 && spilled_ <= kMostSpilled / 2);
  lock.unlock();
  if (wake) work_.notify_all();
}

bool MemberDeflatePool::Claim(int index, bool recheck) {
  std::unique_lock lock(mutex_);
  if (index < caller_at_) return false;
  caller_at_ = index;
  DropBefore(index);
  if (index >= next_) {
    // The workers are behind: the caller takes this one, they go on after it.
    next_ = index + 1;
    WakeIfUseful(lock);
    return false;
  }
  const auto it = jobs_.find(index);
  if (it == jobs_.end()) return false;
  Job& job = *it->second;
  // Waits until the worker has opened the source or given up on it.
  made_.wait(lock, [&] { return job.state != Job::State::Opening; });
  bool mine = job.state == Job::State::Open;
  if (mine && recheck) {
    struct stat now {};
    // The source must still stat as the file the worker opened, with a change time strictly before
    // the worker's first read; otherwise the caller makes the member itself.
    mine = ::stat(host_paths_[static_cast<size_t>(index)].c_str(), &now) == 0 && SameFile(now, job.opened) &&
           Earlier(job.opened.st_ctim, job.read_from);
  }
  if (mine) return true;
  // A refused job is erased if nothing runs on it, else flagged so that its worker stops at its
  // next Put.
  if (job.done || job.state == Job::State::NotOpened) Erase(it);
  else job.dropped = true;
  WakeIfUseful(lock);
  return false;
}

void MemberDeflatePool::Drain(int index, const std::function<void(const DeflatedBlock&)>& emit,
                              const std::function<void()>& idle) {
  std::unique_lock lock(mutex_);
  Job& job = *jobs_.at(index);
  std::vector<uint8_t> spilled;
  for (;;) {
    if (job.first < job.blocks.size()) {
      // Once every block is taken the vector is cleared, so it does not keep growing over a long
      // member.
      Block block = std::move(job.blocks[job.first++]);
      if (job.first == job.blocks.size()) {
        job.blocks.clear();
        job.first = 0;
      }
      const auto in_memory = static_cast<int64_t>(block.data.size());
      // The counters drop before emit, so a worker waiting for room can go on while the caller
      // writes.
      job.held -= in_memory;
      held_ -= in_memory;
      int64_t spilled_at = -1;
      // A block that is empty but of nonzero size lies in the spill file at spill_read, since
      // blocks are spilled and read back in the same order.
      if (block.size > 0 && block.data.empty()) {
        spilled_at = job.spill_read;
        job.spill_read += block.size;
        spilled_ -= block.size;
      }
      // WakeIfUseful also releases the lock, so the spill read and emit run while workers keep
      // adding blocks.
      WakeIfUseful(lock);
      const uint8_t* data = block.data.data();
      if (spilled_at >= 0) {
        spilled.resize(static_cast<size_t>(block.size));
        if (!WholeAt(::pread, fileno(job.spill.get()), spilled.data(), block.size, spilled_at))
          throw EWnmrCompress(archive_msg::kZlib);
        data = spilled.data();
      }
      emit({data, block.size, block.bytes_read, block.full});
      lock.lock();
      continue;
    }
    if (job.done) {
      const std::exception_ptr error = job.error;
      Erase(jobs_.find(index));
      // Moving caller_at_ past the member lets workers run further ahead; the error was copied out
      // before the job is erased.
      caller_at_ = index + 1;
      WakeIfUseful(lock);
      if (error) std::rethrow_exception(error);
      return;
    }
    if (!made_.wait_for(lock, std::chrono::milliseconds(20),
                        [&] { return job.done || job.first < job.blocks.size(); })) {
      // A large member takes a while: the caller's window stays alive and
      // its Cancel is seen.
      lock.unlock();
      idle();
      lock.lock();
    }
  }
}

void MemberDeflatePool::Put(Job& job, const DeflatedBlock& made) {
  Block block{{}, made.size, made.bytes_read, made.full};
  std::unique_lock lock(mutex_);
  if (stop_) throw Stopped{};
  if (job.dropped) throw Dropped{};
  // Over either this member's limit or the pool's total; e.g. with one worker, the block that
  // would take a member past 4 MB is spilled.
  const bool over = job.held + made.size > kHeldPerMember || held_ + made.size > most_held_;
  const bool spill = over && made.size > 0 && !job.spill_failed;
  if (spill) {
    lock.unlock();
    // Only this worker writes the member's file; the caller reads a block
    // of it only after the block is listed (under the mutex).
    if (!job.spill) job.spill.reset(std::tmpfile());
    const bool written =
        job.spill && WholeAt(::pwrite, fileno(job.spill.get()), made.data, made.size, job.spill_written);
    lock.lock();
    // Stop and drop are checked again, since either may have come while the lock was released for
    // the write.
    if (stop_) throw Stopped{};
    if (job.dropped) throw Dropped{};
    if (written) {
      job.spill_written += made.size;
      spilled_ += made.size;
      job.blocks.push_back(std::move(block));
      made_.notify_all();
      return;
    }
    // After a failed spill the member never tries again and waits for room instead.
    job.spill_failed = true;
  }
  if (over) {
    // Nowhere to spill: the member waits for the caller to take its output.
    ++room_waiters_;
    work_.wait(lock, [&] {
      // job.held == 0 lets a block in even when it alone exceeds the member limit, so the worker
      // cannot wait on an empty job forever.
      return stop_ || job.dropped || job.held == 0 || job.held + made.size <= kHeldPerMember;
    });
    --room_waiters_;
    if (stop_) throw Stopped{};
    if (job.dropped) throw Dropped{};
  }
  block.data.assign(made.data, made.data + made.size);
  job.held += made.size;
  held_ += made.size;
  job.blocks.push_back(std::move(block));
  made_.notify_all();
}

void MemberDeflatePool::Work() {
  std::optional<Deflater> deflater;
  std::vector<uint8_t> in, out;
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_workers_;
    work_.wait(lock, [&] { return stop_ || HasWork(); });
    --idle_workers_;
    if (stop_) return;
    const int index = next_++;
    // The job is made in state Opening before the open, so a Claim for it waits instead of making
    // the member itself.
    Job& job = *jobs_.emplace(index, std::make_unique<Job>()).first->second;
    const std::string& path = host_paths_[static_cast<size_t>(index)];
    lock.unlock();
    int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Only a plain file is read here: anything else (a directory opens
    // too) is the caller's to open, and to refuse as it always did.
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
      ::close(fd);
      fd = -1;
    }
    // The kernel stamps file times from the coarse clock: a change after
    // this moment gives a change time no earlier than it.
    struct timespec read_from {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &read_from);
    lock.lock();
    job.opened = st;
    job.read_from = read_from;
    job.state = fd < 0 ? Job::State::NotOpened : Job::State::Open;
    made_.notify_all();
    // A source not opened stays as NotOpened for Claim to erase, unless it was already dropped.
    if (fd < 0) {
      if (job.dropped) Erase(jobs_.find(index));
      continue;
    }
    lock.unlock();
    std::exception_ptr error;
    bool stopped = false, dropped = false;
    try {
      // One Deflater per worker, made for its first member and reset by DeflateSource for each
      // one.
      if (!deflater) deflater.emplace(level_);
      DeflateSource(
          *deflater, in, out, [fd](uint8_t* buffer, int64_t count) { return ReadFull(fd, buffer, count); },
          [&](const DeflatedBlock& block) { Put(job, block); });
    } catch (const Stopped&) {
      stopped = true;
    } catch (const Dropped&) {
      dropped = true;
    } catch (...) {
      error = std::current_exception();
    }
    ::close(fd);
    lock.lock();
    if (stopped) return;
    if (dropped || job.dropped) {
      Erase(jobs_.find(index));
      // Erasing frees held memory, so workers waiting for room or for work are woken.
      work_.notify_all();
      continue;
    }
    job.error = error;
    job.done = true;
    made_.notify_all();
  }
}

}  // namespace wenmoor
