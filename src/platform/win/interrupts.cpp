#include "platform/win/interrupts.h"

#include <signal.h>

#include <atomic>

namespace wenmoor::platform {

namespace {

// Only lock-free atomics are touched by the handler.
std::atomic<int> first_signal{0};
std::atomic<bool> acknowledged{false};
std::atomic<bool> installed{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

extern "C" void NoteInterrupt(int signal_number) {
  int none = 0;
  first_signal.compare_exchange_strong(none, signal_number);
}

}  // namespace

void CatchInterrupts() {
  if (installed.exchange(true)) return;
  struct sigaction action {};
  action.sa_handler = NoteInterrupt;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls resume: the request is acted on at the next
  // point the program looks, not by a read failing half-way.
  action.sa_flags = SA_RESTART;
  for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
}

int PendingInterrupt() { return acknowledged.load() ? 0 : first_signal.load(); }

void AcknowledgeInterrupt() {
  if (first_signal.load() != 0) acknowledged.store(true);
}

int FirstInterrupt() { return first_signal.load(); }

bool ForwardInterrupt(int pid) {
  const int s = first_signal.load();
  return s != 0 && pid > 0 && ::kill(pid, s) == 0;
}

}  // namespace wenmoor::platform
