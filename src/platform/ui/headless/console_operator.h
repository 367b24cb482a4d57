// The console operator: for a machine without a display, a person at the
// terminal answers every form and box. Each is shown as the transcript
// shows it (its texts, its controls, its buttons with the default marked);
// the person types answers in the words of an answer file:
//
//   Next                   presses the button whose caption begins so
//   (an empty line)        presses the default button
//   set edDestDir = D:\X   types into an edit; then another line
//   check D4CB = false     ticks or clears a check box
//   select RG = 1          picks an item
//   press ProceedBtn       presses a button by name
//
// An answer that does not fit is refused with its reason and asked again.
// The end of input (Ctrl-D) stops the run.
#pragma once

#include <istream>
#include <list>
#include <memory>
#include <ostream>
#include <string>

#include "platform/ui/headless/answer_file.h"
#include "platform/ui/headless/headless_operator.h"

namespace wenmoor {

class ConsolePrompter : public AnswerPrompter {
 public:
  // Both streams must outlive the prompter.
  ConsolePrompter(std::istream& in, std::ostream& out) : in_(in), out_(out) {}

  const AnswerSection* Ask(AnswerKind kind) override;
  void Refused(const std::string& reason) override;
  std::string SourceName() const override { return "terminal"; }

 private:
  std::istream& in_;
  std::ostream& out_;
  // Every answer given, so that each keeps its own address (the operator
  // tells the answers to one folder browser apart by it).
  std::list<AnswerFile> given_;
  bool hinted_ = false;
  int line_ = 0;
};

}  // namespace wenmoor
