/*
 * A backend that shows no windows. HeadlessBackend sends modal forms, message boxes, input queries
 * and folder browsers to a HeadlessOperator, which gets its answers from an AnswerFile or from an
 * AnswerPrompter. Non-modal forms go only to the transcript. FromEnvironment builds the backend
 * from environment variables, and FinishRun and the destructor report unused answer sections.
 * NoOperatorBackend throws at the first form or question. RegisterBuiltInBackends adds the
 * "headless", "none" and "console" factories.
 */
#include "platform/ui/headless/headless_backend.h"

#include <algorithm>
#include <iostream>

#include "platform/rtl/sysutils.h"
#include "platform/ui/headless/console_operator.h"
#include "platform/ui/forms.h"
#include "platform/ui/text_metrics.h"
#include "platform/win/progress_line.h"

namespace wenmoor {

// Members initialise in declaration order, so answers_ and transcript_ are set before operator_
// takes their address; a null transcript becomes one writing to standard error, and no answers
// gives the operator a null file.
HeadlessBackend::HeadlessBackend(std::optional<AnswerFile> answers, std::unique_ptr<Transcript> transcript,
                                 TScreenMetrics metrics)
    : answers_(std::move(answers)),
      transcript_(transcript ? std::move(transcript) : std::make_unique<Transcript>(std::cerr)),
      metrics_(metrics),
      operator_(answers_ ? &*answers_ : nullptr, *transcript_) {}

// Neither pointer may be null: both are dereferenced here, and no default transcript is made.
HeadlessBackend::HeadlessBackend(std::unique_ptr<AnswerPrompter> prompter, std::unique_ptr<Transcript> transcript,
                                 TScreenMetrics metrics)
    : prompter_(std::move(prompter)),
      transcript_(std::move(transcript)),
      metrics_(metrics),
      operator_(*prompter_, *transcript_) {}

HeadlessBackend::~HeadlessBackend() {
  // A destructor is noexcept by default, so an escaping exception would call std::terminate.
  try {
    operator_.ReportUnused();
  } catch (...) {
    // A transcript that cannot be written any more must not end the program.
  }
}

void HeadlessBackend::FinishRun() {
  const std::vector<std::string> unused = operator_.ReportUnused();
  // A non-strict run, or one with every section used, ends quietly after the report.
  if (!strict_ || unused.empty()) return;
  std::string text = "The run is strict and the answer file has answers that were never used:";
  for (const std::string& line : unused) text += "\n" + line;
  // The text is passed as an argument to "%s", so a '%' in a reported line is not read as a format
  // directive.
  throw EUiBackendError("%s", text);
}

std::unique_ptr<HeadlessBackend> HeadlessBackend::FromEnvironment(const EnvLookup& env) {
  std::optional<AnswerFile> answers;
  // An empty variable counts as unset; Load throws for a bad file before any backend exists.
  if (std::optional<std::string> path = env("WENMOOR_ANSWERS"); path && !path->empty())
    answers = AnswerFile::Load(*path);
  std::unique_ptr<Transcript> transcript;
  if (std::optional<std::string> path = env("WENMOOR_TRANSCRIPT"); path && !path->empty())
    transcript = Transcript::ToFile(*path);
  auto backend = std::make_unique<HeadlessBackend>(std::move(answers), std::move(transcript));
  // After trimming, any value other than "" or "0" turns strict on: "1" and "yes" do, " 0 " does
  // not.
  const std::string strict = Trim(env("WENMOOR_STRICT").value_or(""));
  if (!strict.empty() && strict != "0") backend->SetStrict(true);
  return backend;
}

int HeadlessBackend::ShowMessageBox(const MessageBoxRequest& request) {
  // Error boxes are also echoed to standard error, after clearing the progress line, but only when
  // the transcript goes to a file; the operator answers the box either way.
  if (request.icon == TMessageIcon::Error && transcript_->ToAFile()) {
    platform::ClearProgressLine();
    std::cerr << (request.caption.empty() ? std::string() : request.caption + ": ") << request.text << std::endl;
  }
  return operator_.AnswerMessageBox(request);
}

void HeadlessBackend::ShowForm(TCustomForm& form) {
  // A modal form is described by the operator at each of its steps.
  if (!form.IsModal()) transcript_->Form(form, "show");
}

TSize HeadlessBackend::MeasureText(const TFont& font, std::string_view text, int wrap_width) {
  // A width of 0 or less measures the text as it stands.
  if (wrap_width <= 0) return ApproxTextExtent(font, text);
  const std::vector<std::string> lines = ApproxWrapText(font, text, wrap_width);
  TSize size;
  for (const std::string& line : lines) size.cx = std::max(size.cx, ApproxTextExtent(font, line).cx);
  // Width is the widest wrapped line; height is the line count, at least 1, times the line height,
  // so 3 lines of height 16 give 48.
  size.cy = static_cast<int>(std::max<size_t>(lines.size(), 1)) * ApproxLineHeight(font);
  return size;
}

namespace {

constexpr const char* kHowToRun =
    "run it on a display, from a terminal (it asks there), or silently with /S "
    "(or the environment variable WENMOOR_UI=headless)";

// Always throws, which lets the overrides below declare a return value they never reach.
[[noreturn]] void NobodyToAsk(const std::string& question) {
  throw EUiBackendError("There is no display and no terminal to ask \"%s\" on, and no silent run was asked for: %s.",
                        question, kHowToRun);
}

}  // namespace

// No answers and a null transcript, so the base writes its transcript to standard error.
NoOperatorBackend::NoOperatorBackend() : HeadlessBackend(std::nullopt, nullptr) {}

void NoOperatorBackend::ShowForm(TCustomForm& form) {
  throw EUiBackendError(
      "There is no display to show \"%s\" on and no terminal to ask on, and no silent run was asked for; "
      "nothing was changed. To install, %s.",
      form.Caption().empty() ? form.Name() : form.Caption(), kHowToRun);
}

void NoOperatorBackend::RunModal(TCustomForm& form) { NobodyToAsk(form.Caption().empty() ? form.Name() : form.Caption()); }
int NoOperatorBackend::ShowMessageBox(const MessageBoxRequest& r) { NobodyToAsk(r.text); }
std::optional<std::string> NoOperatorBackend::InputQuery(const InputQueryRequest& r) { NobodyToAsk(r.prompt); }
std::optional<std::string> NoOperatorBackend::BrowseForFolder(const FolderBrowseRequest& r) { NobodyToAsk(r.caption); }

namespace detail {

// Called by ChooseBackend, so that every program that chooses a backend has
// these, even one linked with only the objects it uses (the uninstaller).
void RegisterBuiltInBackends() {
  // The check on "headless" alone keeps repeated calls from registering the three names again.
  if (IsBackendRegistered("headless")) return;
  RegisterBackend("headless",
                  [](const EnvLookup& env) -> std::unique_ptr<UiBackend> { return HeadlessBackend::FromEnvironment(env); });
  RegisterBackend("none", [](const EnvLookup&) -> std::unique_ptr<UiBackend> {
    return std::make_unique<NoOperatorBackend>();
  });
  RegisterBackend("console", [](const EnvLookup&) -> std::unique_ptr<UiBackend> {
    // The transcript goes to standard output, the same stream the prompter writes to, so the
    // person sees each form where they answer it.
    return std::make_unique<HeadlessBackend>(std::make_unique<ConsolePrompter>(std::cin, std::cout),
                                             std::make_unique<Transcript>(std::cout));
  });
}

}  // namespace detail

}  // namespace wenmoor
