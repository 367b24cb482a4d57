/*
 * Draws progress on a terminal by rewriting one line with a carriage return and the erase-to-end
 * escape, and elsewhere prints a line each time the tenth of the work changes. A file-wide pointer
 * records which ProgressLine last drew in place, so a newer one clears it first and
 * ClearProgressLine can erase it before other output. Destruction clears the line too.
 * FormatByteSize renders a byte count with one decimal.
 */
#include "platform/win/progress_line.h"

#include <algorithm>

#include "platform/win/console.h"

namespace wenmoor::platform {
namespace {

constexpr int kBarWidth = 20;

// The line that is drawn in place now (one at a time: a program shows one
// operation's progress).
ProgressLine*& Active() {
  static ProgressLine* active = nullptr;
  return active;
}

}  // namespace

ProgressLine::ProgressLine(std::FILE* out, std::optional<bool> terminal, Plain plain)
    : out_(out), terminal_(terminal.value_or(StandardErrorIsTerminal())), plain_(plain) {}

ProgressLine::~ProgressLine() { Clear(); }

void ProgressLine::Show(const std::string& what, int percent) {
  percent = std::clamp(percent, 0, 100);
  if (terminal_) {
    // Identical calls are skipped, so nothing is rewritten or flushed.
    if (drawn_ && percent == last_percent_ && what == last_what_) return;
    if (Active() && Active() != this) Active()->Clear();
    // Integer division rounds down: 45 percent fills 45 * 20 / 100 = 9 of 20 cells.
    const int filled = percent * kBarWidth / 100;
    std::fprintf(out_, "\r%3d%% [%s%s] %s\x1b[K", percent, std::string(static_cast<size_t>(filled), '#').c_str(),
                 std::string(static_cast<size_t>(kBarWidth - filled), ' ').c_str(), what.c_str());
    std::fflush(out_);
    drawn_ = true;
    Active() = this;
  } else if (plain_ == Plain::Lines) {
    const int tenth = percent / 10;
    // 37 and 39 both give tenth 3, so only the first prints.
    if (tenth == last_tenth_) return;
    last_tenth_ = tenth;
    std::fprintf(out_, "%3d%% %s\n", percent, what.c_str());
    std::fflush(out_);
  }
  last_percent_ = percent;
  last_what_ = what;
}

void ProgressLine::Clear() {
  if (Active() == this) Active() = nullptr;
  if (!drawn_) return;
  std::fprintf(out_, "\r\x1b[K");
  std::fflush(out_);
  drawn_ = false;
}

void ClearProgressLine() {
  if (ProgressLine* line = Active()) line->Clear();
}

std::string FormatByteSize(uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  const char* units[] = {"KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes) / 1024;
  size_t unit = 0;
  // A value that one decimal would show as 1024.0 is the next unit's 1.0.
  while (value >= 1023.95 && unit + 1 < std::size(units)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
  return text;
}

}  // namespace wenmoor::platform
