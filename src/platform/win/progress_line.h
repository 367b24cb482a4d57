// Progress of a long operation on standard error, for programs that run
// without windows. On a terminal it is one line redrawn in place
//
//     45% [#########           ] Installing b.bin
//
// and anywhere else (a file, a pipe, a log) a plain line each time another
// tenth of the work is done, so that a log shows the run went on without
// filling up with one line per block.
//
// Other output to standard error must not land in the middle of a line
// drawn in place: whoever writes there first calls ClearProgressLine().
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace wenmoor::platform {

class ProgressLine {
 public:
  enum class Plain { Lines, Nothing };
  // `terminal`: whether `out` is a terminal (default: asked of standard
  // error); `plain`: what to write when it is not.
  explicit ProgressLine(std::FILE* out = stderr, std::optional<bool> terminal = std::nullopt,
                        Plain plain = Plain::Lines);
  // Takes a line drawn in place away.
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // `percent` (clamped to 0..100) of the work is done; `what` says what is
  // going on now.
  void Show(const std::string& what, int percent);
  // Takes a line drawn in place away (a later Show draws it again).
  void Clear();

 private:
  std::FILE* out_;
  bool terminal_;
  Plain plain_;
  bool drawn_ = false;
  int last_percent_ = -1;
  int last_tenth_ = -1;
  std::string last_what_;
};

// Takes away the line that the ProgressLine alive in this process has drawn
// in place, if any.
void ClearProgressLine();

// A size for people: "512 bytes", "97.7 KB", "3.4 MB", "1.2 GB".
std::string FormatByteSize(uint64_t bytes);

}  // namespace wenmoor::platform
