// The headless operator: the silent user who answers every modal form and
// box of a run, from an answer file where it has an answer and otherwise
// with the default (the button Enter would press, the default button of a
// box, the text or folder offered).
//
// A modal form is answered step by step until its modal loop ends: show
// the form in the transcript, apply the matching answer section (or none),
// press a button. Exceptions of the program's event handlers go to
// TApplication::HandleException, as in a real message loop. The operator
// gives up (EUiBackendError) rather than loop for ever: when a form offers
// no button to press, or when three presses in a row leave the same page
// of the same form up without any answer being used.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/backend.h"
#include "platform/ui/buttons.h"
#include "platform/ui/forms.h"
#include "platform/ui/headless/answer_file.h"
#include "platform/ui/headless/transcript.h"

namespace wenmoor {

// A person who answers instead of the answer file: asked after the
// transcript has shown a form or box, in the answer file's own words (so
// that one set of rules carries out both).
class AnswerPrompter {
 public:
  virtual ~AnswerPrompter() = default;
  // The answer to what was just shown: a section of `kind` (its press, if
  // any, last), or null for the default button. Raises EUiBackendError
  // when nobody can answer any more.
  virtual const AnswerSection* Ask(AnswerKind kind) = 0;
  // An answer that did not fit the form or box; it is asked again.
  virtual void Refused(const std::string& reason) = 0;
  // The name of the answers' source in the transcript ("terminal").
  virtual std::string SourceName() const = 0;
};

class HeadlessOperator {
 public:
  // `answers` may be null (defaults only); both must outlive the operator.
  HeadlessOperator(AnswerFile* answers, Transcript& transcript) : answers_(answers), transcript_(transcript) {}
  // Answers from a person; `prompter` must outlive the operator.
  HeadlessOperator(AnswerPrompter& prompter, Transcript& transcript)
      : answers_(nullptr), prompter_(&prompter), transcript_(transcript) {}

  static constexpr int kMaxIdlePresses = 3;
  static constexpr int kMaxSteps = 10000;

  void RunModal(TCustomForm& form);
  int AnswerMessageBox(const MessageBoxRequest& request);
  std::optional<std::string> AnswerInput(const InputQueryRequest& request);
  std::optional<std::string> AnswerFolder(const FolderBrowseRequest& request);
  // Notes the answer sections that were never used in the transcript (the
  // first time only) and answers those notes.
  std::vector<std::string> ReportUnused();

 private:
  void Apply(TCustomForm& form, const AnswerAction& action);
  TButton* ResolvePress(TCustomForm& form, const AnswerAction& action);
  TControl& UsableControl(TCustomForm& form, const AnswerAction& action, const char* what);
  int AnswerMessageBoxOnce(const MessageBoxRequest& request);
  const AnswerSection* Take(AnswerKind kind, const std::vector<std::string>& keys);
  std::string SourceName() const;
  std::string Source(const AnswerAction& action) const;
  [[noreturn]] void Fail(const AnswerAction& action, const std::string& reason) const;

  AnswerFile* answers_;
  AnswerPrompter* prompter_ = nullptr;
  Transcript& transcript_;
  bool reported_unused_ = false;
};

}  // namespace wenmoor
