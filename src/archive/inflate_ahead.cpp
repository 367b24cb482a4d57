#include "archive/inflate_ahead.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <system_error>

#include "archive/archive_errors.h"
#include "archive/block_writer.h"
#include "archive/zlib_stream.h"

namespace wenmoor {

InflateAhead::InflateAhead(int fd) : fd_(fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1) {}

InflateAhead::~InflateAhead() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) ::close(fd_);
}

void InflateAhead::Want(std::span<const Member> members) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (jobs_.size() > kQueued / 2) return;
    for (const Member& m : members) {
      if (fd_ < 0 || jobs_.size() >= kQueued) break;
      if (!Suits(m) || std::any_of(jobs_.begin(), jobs_.end(), [&](const Job& job) { return job.member == m; }))
        continue;
      if (!thread_.joinable()) {
        try {
          thread_ = std::thread([this] { Work(); });
        } catch (const std::system_error&) {
          ::close(fd_);  // no thread to be had: everything is inflated by the extraction
          fd_ = -1;
          break;
        }
      }
      jobs_.emplace_back().member = m;
      wake = idle_;
    }
  }
  if (wake) wake_.notify_one();
}

std::optional<InflateAhead::Output> InflateAhead::Take(const Member& m) {
  std::unique_lock lock(mutex_);
  const auto it = std::find_if(jobs_.begin(), jobs_.end(), [&](const Job& job) { return job.member == m; });
  if (it == jobs_.end()) return std::nullopt;
  // The extraction goes forward: what was asked for before this member and
  // not taken is not wanted any more. A job being worked on is left to the
  // worker, which drops it when done.
  for (auto before = jobs_.begin(); before != it;) {
    if (before->started && !before->done) {
      (before++)->abandoned = true;
    } else {
      before = jobs_.erase(before);
    }
  }
  // (Waited for even when not started yet: with the jobs before it gone the
  // worker takes it next, and a member is then always inflated in the same
  // place, whatever the timing.)
  done_.wait(lock, [&] { return it->done; });
  std::optional<Output> output;
  output.swap(it->output);
  jobs_.erase(it);
  return output;
}

void InflateAhead::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    auto next = jobs_.end();
    idle_ = true;
    wake_.wait(lock, [&] {
      next = std::find_if(jobs_.begin(), jobs_.end(), [](const Job& job) { return !job.started; });
      return stop_ || next != jobs_.end();
    });
    idle_ = false;
    if (stop_) return;
    next->started = true;
    const Member member = next->member;
    lock.unlock();
    std::optional<Output> output = Inflate(member);
    lock.lock();
    if (next->abandoned) {
      jobs_.erase(next);
    } else {
      next->output = std::move(output);
      next->done = true;
      done_.notify_all();
    }
  }
}

// The member as the extraction would inflate it: runs of up to a writer's
// block, each as full as the output allows, ended early only where the
// stream or the member's bytes end; and after the run in which the output
// grows beyond the member's size nothing more, since the extraction stops
// there.
std::optional<InflateAhead::Output> InflateAhead::Inflate(const Member& m) const {
  constexpr size_t kRun = BlockWriter::kBlock;
  try {
    const auto in_size = static_cast<size_t>(m.end - m.start);
    auto in = std::make_unique_for_overwrite<uint8_t[]>(std::max<size_t>(in_size, 1));
    size_t got = 0;
    while (got < in_size) {
      const ssize_t n = ::pread(fd_, in.get() + got, in_size - got, m.start + static_cast<int64_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // a short archive: its bytes end here, as for the extraction
      got += static_cast<size_t>(n);
    }
    Output out;
    out.data = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(m.size) + kRun);
    Inflater inflater;
    z_stream& z = inflater.Z();
    z.next_in = in.get();
    z.avail_in = static_cast<uInt>(got);
    size_t total = 0;
    try {
      for (;;) {
        z.next_out = out.data.get() + total;
        z.avail_out = kRun;
        while (z.avail_out > 0 && !inflater.Ended() && z.avail_in > 0) {
          const uInt in_before = z.avail_in, out_before = z.avail_out;
          inflater.Inflate();
          if (z.avail_in == in_before && z.avail_out == out_before && !inflater.Ended())
            throw EWnmrCompress(archive_msg::kZlib);
        }
        const size_t have = kRun - z.avail_out;
        if (have == 0) break;
        out.runs.push_back(have);
        total += have;
        if (total > static_cast<size_t>(m.size)) break;
      }
    } catch (const EWnmrCompress&) {
      out.damaged = true;
    }
    out.ended = inflater.Ended();
    return out;
  } catch (const std::bad_alloc&) {
  } catch (const EWnmrCompress&) {  // zlib could not start: no memory
  }
  return std::nullopt;
}

}  // namespace wenmoor
