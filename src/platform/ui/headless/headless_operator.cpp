/*
 * Drives modal forms and answers message boxes, input queries and folder browsers without a user,
 * taking each answer from the prompter if one is set, otherwise from the answer file, otherwise
 * using the default. Every request is first written to the transcript. Then an answer section is
 * taken by kind and a list of keys, and the chosen answer is written with its source before it
 * takes effect. Answer-file errors raise EAnswerFileError through Fail; when a prompter is set,
 * RunModal and AnswerMessageBox catch them, pass the reason to Refused and ask again. Applied
 * actions and clicks run through AsUserAction.
 */
#include "platform/ui/headless/headless_operator.h"

#include <algorithm>
#include <utility>

#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/choices.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/edits.h"
#include "platform/ui/headless/visible_controls.h"

namespace wenmoor {
namespace {

// Runs what a user's action sets off. The program's own exceptions are
// handled as a message loop handles them; the backend's pass.
template <class F>
void AsUserAction(F&& action) {
  try {
    std::forward<F>(action)();
  } catch (const EUiBackendError&) {
    throw;
  } catch (const std::exception& e) {
    // Any other std::exception goes to the application's handler, and the caller goes on as if the
    // action had returned.
    TApplication::Instance().HandleException(e);
  }
}

// Falls back to the class name for an unnamed control, so the transcript and messages still name
// something.
std::string Label(const TControl& c) { return c.Name().empty() ? c.ClassName() : c.Name(); }

std::string FormTitle(const TCustomForm& form) {
  // A form with an empty caption and the name "Wizard" is titled "Wizard"; with no name either, it
  // is titled by its class name.
  return form.Caption().empty() ? Label(form) : form.Caption();
}

std::vector<std::string> FormKeys(const TCustomForm& form) {
  // The keys a form section is matched against are the form's caption, name and class, then the
  // same three of its front page when FrontPage returns one; empty strings stay in the list.
  std::vector<std::string> keys = {form.Caption(), form.Name(), form.ClassName()};
  if (const TCustomForm* page = FrontPage(form)) {
    keys.push_back(page->Caption());
    keys.push_back(page->Name());
    keys.push_back(page->ClassName());
  }
  return keys;
}

// What the user sees of a form, to tell whether a press moved anything.
struct PageState {
  const TCustomForm* page = nullptr;
  std::string caption;
  // Defaulted equality compares the front-page pointer and the caption, so a different page or a
  // changed caption counts as progress on the same form object.
  bool operator==(const PageState&) const = default;
};

PageState StateOf(const TCustomForm& form) { return {FrontPage(form), form.Caption()}; }

// Results of message-box buttons by the names an answer file uses.
constexpr std::pair<const char*, int> kResultNames[] = {
    {"OK", mrOk},       {"Cancel", mrCancel}, {"Abort", mrAbort},       {"Retry", mrRetry},
    {"Ignore", mrIgnore}, {"Yes", mrYes},     {"No", mrNo},             {"All", mrAll},
    {"NoToAll", mrNoToAll}, {"YesToAll", mrYesToAll}, {"Help", mrNone}};

// Builds the list shown in an error: two buttons give "[Yes] [No]", with captions stripped of
// accelerator marks.
std::string ButtonList(const MessageBoxRequest& r) {
  std::string list;
  for (const MessageBoxButton& b : r.buttons) list += (list.empty() ? "[" : " [") + StripAccelerator(b.caption) + "]";
  return list;
}

// Cuts `text` to at most `n` code points.
std::string CutToChars(const std::string& text, int n) {
  // Counts only lead bytes (those not of the form 10xxxxxx) and cuts just before the lead byte
  // that would be number n+1. For "héllo" with n=2, h and é are counted, so at "l" the count is 2
  // and the result is "hé" (3 bytes); text of n or fewer code points is returned whole.
  int count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == n) return text.substr(0, i);
  }
  return text;
}

}  // namespace

const AnswerSection* HeadlessOperator::Take(AnswerKind kind, const std::vector<std::string>& keys) {
  // A prompter takes precedence over the answer file and is not given the keys; it answers
  // whatever the transcript just showed.
  if (prompter_) return prompter_->Ask(kind);
  // With neither source this returns null, so every caller falls back to its default.
  return answers_ ? answers_->Take(kind, keys) : nullptr;
}

std::string HeadlessOperator::SourceName() const {
  if (prompter_) return prompter_->SourceName();
  // With neither source the fixed word "answers" names it.
  return answers_ ? answers_->FileName() : std::string("answers");
}

std::string HeadlessOperator::Source(const AnswerAction& action) const {
  return Format("%s:%d", SourceName(), action.line);
}

void HeadlessOperator::Fail(const AnswerAction& action, const std::string& reason) const {
  // Fail always throws, so code after a Fail call runs only when the check before it passed.
  throw EAnswerFileError(SourceName(), action.line, reason);
}

void HeadlessOperator::RunModal(TCustomForm& form) {
  // A press that leaves the same page up, with no answer used up, is a
  // step of no progress; a run of them means the operator is stuck.
  int idle = 0;
  // Holds the state seen just before the previous press; it is empty on the first step, so the
  // idle check starts from the second.
  std::optional<PageState> before;
  bool answered = false;
  std::string pressed;
  for (int step = 0; !form.ModalDone(); ++step) {
    if (before) {
      // With kMaxIdlePresses 3, three presses in a row that use no answer and leave page and
      // caption unchanged bring idle to 3 on the fourth step, which throws before pressing again.
      if (answered || StateOf(form) != *before) idle = 0;
      else if (++idle >= kMaxIdlePresses)
        throw EUiBackendError(
            "The headless operator is stuck on the form \"%s\": pressing \"%s\" %d times does not leave it "
            "(answer it in WENMOOR_ANSWERS)",
            FormTitle(form), pressed, idle);
    }
    // Bounds the loop even when every press changes something, such as two pages that flip back
    // and forth.
    if (step >= kMaxSteps)
      throw EUiBackendError("The headless operator gave up on the form \"%s\" after %d steps", FormTitle(form), step);
    transcript_.Form(form, "form");
    // Taken before the section is applied and the button pressed, so the next step compares
    // against what was up before this step's actions.
    before = StateOf(form);
    const AnswerSection* section = Take(AnswerKind::Form, FormKeys(form));
    // A section with `every` set does not count as an answer used up, so it does not reset idle.
    answered = section && !section->every;
    TButton* button = nullptr;
    std::string source;
    if (section) {
      try {
        // Non-press actions run first, in section order, each as a user action; the press is
        // resolved only after they have changed the form.
        for (const AnswerAction& action : section->actions)
          if (action.verb != AnswerAction::Verb::Press) AsUserAction([&] { Apply(form, action); });
        // A press marked press_default leaves button null, so the default button is taken below.
        if (const AnswerAction* press = section->Press(); press && !press->press_default) {
          button = ResolvePress(form, *press);
          source = Source(*press);
        }
      } catch (const EAnswerFileError& e) {
        // A person who typed something that does not fit is asked again.
        if (!prompter_) throw;
        prompter_->Refused(e.Reason());
        // The continue skips the press: the same form is transcribed and asked about again with no
        // click in between.
        continue;
      }
    }
    if (!button) {
      // With no section, or a section without a press of its own, the default button decides.
      const DefaultChoice choice = FindDefaultButton(form);
      if (!choice.button)
        throw EUiBackendError("The headless operator finds no button to press on the form \"%s\"", FormTitle(form));
      button = choice.button;
      source = section && section->Press() ? Source(*section->Press()) + ", " + choice.reason : choice.reason;
    }
    // Kept for the stuck message of a later step.
    pressed = StripAccelerator(button->Caption());
    transcript_.Answer(Format("press %s [%s]", Label(*button), pressed), source);
    // ModalDone is checked again after the click, and the loop ends once it is true.
    AsUserAction([&] { button->Click(); });
  }
}

TControl& HeadlessOperator::UsableControl(TCustomForm& form, const AnswerAction& action, const char* what) {
  // Looks only among shown controls, by action.target; a missing control and a disabled one each
  // end in Fail, with `what` naming the kind expected.
  TControl* c = FindShownControl(form, action.target);
  if (!c) Fail(action, Format("the form \"%s\" shows no control named %s", FormTitle(form), action.target));
  if (!IsUsableOn(*c, form)) Fail(action, Format("%s %s on the form \"%s\" is disabled", what, action.target, FormTitle(form)));
  return *c;
}

void HeadlessOperator::Apply(TCustomForm& form, const AnswerAction& action) {
  switch (action.verb) {
    case AnswerAction::Verb::Set: {
      TControl& c = UsableControl(form, action, "the edit");
      // The type is checked only after the control is found and usable, so a disabled control of
      // the wrong kind is reported as disabled.
      auto* edit = dynamic_cast<TCustomEdit*>(&c);
      if (!edit) Fail(action, Format("%s is a %s, not an edit or memo", action.target, c.ClassName()));
      if (edit->ReadOnly()) Fail(action, Format("%s is read-only: nobody can type into it", action.target));
      std::string value = action.value;
      // A positive MaxLength cuts the value by code points (MaxLength 3 turns "abcdef" into
      // "abc"); 0 or less means no cut.
      if (edit->MaxLength() > 0) value = CutToChars(value, edit->MaxLength());
      transcript_.Answer(Format("set %s = %s", action.target, Transcript::Quote(value)), Source(action));
      edit->SetText(value);
      return;
    }
    case AnswerAction::Verb::Check: {
      TControl& c = UsableControl(form, action, "the check box");
      auto* box = dynamic_cast<TCheckBox*>(&c);
      if (!box) Fail(action, Format("%s is a %s, not a check box", action.target, c.ClassName()));
      transcript_.Answer(Format("check %s = %s", action.target, action.checked ? "true" : "false"), Source(action));
      box->SetChecked(action.checked);
      return;
    }
    case AnswerAction::Verb::Select: {
      TControl& c = UsableControl(form, action, "the choice");
      auto* radio = dynamic_cast<TCustomRadioGroup*>(&c);
      auto* tabs = dynamic_cast<TTabControl*>(&c);
      if (!radio && !tabs) Fail(action, Format("%s is a %s, not a radio group or tab strip", action.target, c.ClassName()));
      // At least one of the two casts is non-null here, and both kinds expose their entries as
      // TStrings.
      const TStrings& items = radio ? *radio->Items() : *tabs->Tabs();
      // A negative index means selecting by pattern: the first item whose stripped caption matches
      // action.value wins.
      int index = action.index;
      if (index < 0) {
        for (int i = 0; i < items.Count() && index < 0; ++i)
          if (GlobMatch(action.value, StripAccelerator(items[i]))) index = i;
        if (index < 0) Fail(action, Format("%s has no item that matches \"%s\"", action.target, action.value));
      } else if (index >= items.Count()) {
        Fail(action, Format("%s has %d items: there is no item %d", action.target, items.Count(), index));
      }
      transcript_.Answer(Format("select %s = %d (%s)", action.target, index, StripAccelerator(items[index])),
                         Source(action));
      if (radio) radio->SetItemIndex(index);
      else tabs->SelectTab(index);
      return;
    }
    case AnswerAction::Verb::Press:
      return;  // pressed by RunModal, after the other actions
  }
}

TButton* HeadlessOperator::ResolvePress(TCustomForm& form, const AnswerAction& action) {
  if (action.target_is_pattern) {
    // Searches from the last shown control back, so when several usable buttons match the pattern,
    // the one latest in ShownControls order is pressed.
    std::vector<TControl*> shown = ShownControls(form);
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
      auto* b = dynamic_cast<TButton*>(*it);
      if (b && IsUsableOn(*b, form) && GlobMatch(action.target, StripAccelerator(b->Caption()))) return b;
    }
    Fail(action, Format("the form \"%s\" shows no usable button captioned \"%s\"", FormTitle(form), action.target));
  }
  // A plain target names a control, which must be shown, usable and a TButton.
  TControl& c = UsableControl(form, action, "the button");
  auto* b = dynamic_cast<TButton*>(&c);
  if (!b) Fail(action, Format("%s is a %s, not a button", action.target, c.ClassName()));
  return b;
}

int HeadlessOperator::AnswerMessageBox(const MessageBoxRequest& r) {
  // Loops only while a prompter refuses answers; without a prompter the first EAnswerFileError
  // propagates.
  for (;;) {
    try {
      return AnswerMessageBoxOnce(r);
    } catch (const EAnswerFileError& e) {
      if (!prompter_) throw;
      prompter_->Refused(e.Reason());
    }
  }
}

int HeadlessOperator::AnswerMessageBoxOnce(const MessageBoxRequest& r) {
  transcript_.MessageBox(r);
  if (r.buttons.empty()) {
    // A box without buttons gets the escape result, or mrOk when none is set, and no answer
    // section is taken.
    const int result = r.escape_result.value_or(mrOk);
    transcript_.Answer("close", "a box without buttons");
    return result;
  }
  // A default_button out of range falls back to the first button.
  size_t index = r.default_button < r.buttons.size() ? r.default_button : 0;
  std::string source = "default button";
  const AnswerSection* s = Take(AnswerKind::Message, {r.id, r.text, r.caption});
  if (const AnswerAction* press = s ? s->Press() : nullptr; press && !press->press_default) {
    std::optional<size_t> found;
    // Buttons are tried in order, and the first that matches stops the search.
    for (size_t i = 0; i < r.buttons.size() && !found; ++i) {
      const std::string caption = StripAccelerator(r.buttons[i].caption);
      // A pattern matches captions only, never result names.
      if (press->target_is_pattern) {
        if (GlobMatch(press->target, caption)) found = i;
        continue;
      }
      // A plain target first matches as a result name: "Yes" picks a button whose result is mrYes
      // whatever its caption, and "Help" maps to mrNone.
      for (const auto& [name, result] : kResultNames)
        if (SameText(press->target, name) && r.buttons[i].result == result) found = i;
      // Otherwise the target is compared with the stripped caption.
      if (!found && SameText(press->target, caption)) found = i;
    }
    if (!found) Fail(*press, Format("the box \"%s\" has no button %s (it has %s)", r.text, press->target, ButtonList(r)));
    index = *found;
    source = Source(*press);
  } else if (s) {
    // A section that only asks for the default still shows its line as the source.
    source = Format("%s:%d, default button", SourceName(), s->line);
  }
  transcript_.Answer("press " + StripAccelerator(r.buttons[index].caption), source);
  return r.buttons[index].result;
}

std::optional<std::string> HeadlessOperator::AnswerInput(const InputQueryRequest& r) {
  transcript_.Input(r);
  std::string value = r.value;
  bool cancel = false;
  std::string source = "default";
  if (const AnswerSection* s = Take(AnswerKind::Input, {r.id, r.caption, r.prompt})) {
    source = Format("%s:%d", SourceName(), s->line);
    for (const AnswerAction& a : s->actions) {
      // The last Set gives the value, and the last Press decides: Cancel cancels, any other target
      // means OK.
      if (a.verb == AnswerAction::Verb::Set) value = a.value;
      else if (a.verb == AnswerAction::Verb::Press) cancel = SameText(a.target, "Cancel");
    }
  }
  transcript_.Answer(cancel ? std::string("press Cancel") : "press OK with " + Transcript::Quote(value), source);
  if (cancel) return std::nullopt;
  return value;
}

std::optional<std::string> HeadlessOperator::AnswerFolder(const FolderBrowseRequest& r) {
  // The browser is answered in rounds, as a user goes on in it: a press of
  // Create or an OK that is refused leaves it open, and it is answered
  // again from where it stands. A section answers at most one round of a
  // showing, so that no answer repeats for ever; a round that finds no
  // answer after a refusal, or after a Create that made nothing, is
  // cancelled (the default would only repeat what failed).
  std::string current = r.initial_directory;  // the folder the browser stands on
  // Sections already used in this showing; a repeat from Take counts as no answer, compared by
  // pointer.
  std::vector<const AnswerSection*> used;
  // Set after a refused OK or a Create that made nothing, and cleared by a Create that made a
  // folder.
  bool stuck = false;
  for (;;) {
    FolderBrowseRequest shown = r;
    shown.initial_directory = current;
    transcript_.Folder(shown);
    const AnswerSection* s = Take(AnswerKind::Folder, {r.id, r.caption});
    if (s && std::find(used.begin(), used.end(), s) != used.end()) s = nullptr;
    if (s) used.push_back(s);
    if (!s && stuck) {
      transcript_.Answer("press Cancel", "no answer left for the browser");
      return std::nullopt;
    }
    std::string path = current;
    std::string press = "OK";
    std::string source = "default";
    if (s) {
      source = Format("%s:%d", SourceName(), s->line);
      for (const AnswerAction& a : s->actions) {
        // The last Set gives the path and the last non-default Press gives the button; a default
        // press keeps "OK".
        if (a.verb == AnswerAction::Verb::Set) path = a.value;
        else if (a.verb == AnswerAction::Verb::Press && !a.press_default) press = a.target;
      }
    }
    if (SameText(press, "Cancel")) {
      transcript_.Answer("press Cancel", source);
      return std::nullopt;
    }
    if (SameText(press, "Create")) {
      // s is non-null here, since press differs from "OK" only when a section set it.
      const AnswerAction* action = s->Press();
      if (!r.show_create_button || !r.create_folder) Fail(*action, "the folder browser has no Create button");
      // With the edit box the path set is typed into it; without it, the
      // path set is the folder selected.
      const std::string selected = r.show_path_edit ? current : path;
      // With the edit box, current "C:/Data" and a Set of "New" give selected "C:/Data" and typed
      // "New"; a Set equal to current types nothing. Without the edit box, the set path is
      // selected and nothing is typed.
      const std::string typed = r.show_path_edit && path != current ? path : std::string();
      transcript_.Answer("press Create" + (typed.empty() ? std::string() : " with " + Transcript::Quote(typed)),
                         source);
      const std::optional<std::string> made = r.create_folder(selected, typed);
      stuck = !made;
      // The made folder becomes where the browser stands in the next round.
      if (made) current = *made;
      continue;
    }
    // A browser with nothing selected cannot be confirmed.
    if (path.empty()) {
      transcript_.Answer("press Cancel", source + ", no folder to choose");
      return std::nullopt;
    }
    transcript_.Answer("press OK with " + Transcript::Quote(path), source);
    // With no confirm callback, any non-empty path is accepted.
    if (!r.confirm || r.confirm(path)) return path;
    stuck = true;
    // Without the edit box, the browser stays on the folder it stood on.
    if (r.show_path_edit) current = path;  // the refused path stays typed
  }
}

std::vector<std::string> HeadlessOperator::ReportUnused() {
  std::vector<std::string> notes;
  // An operator fed by a prompter has no file, so it reports nothing.
  if (!answers_) return notes;
  for (const AnswerSection* s : answers_->Unused())
    notes.push_back(Format("answer file %s:%d: the %s section \"%s\" was never used", answers_->FileName(), s->line,
                           AnswerKindName(s->kind), s->pattern));
  // Notes are built and returned on every call but written to the transcript only on the first.
  if (!reported_unused_)
    for (const std::string& note : notes) transcript_.Line(note);
  reported_unused_ = true;
  return notes;
}

}  // namespace wenmoor
