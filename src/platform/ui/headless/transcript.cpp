/*
 * Writes the headless operator's transcript as plain text lines to a stream or to an appended
 * file. Each request kind gets a "===" header line and indented detail lines, and each answer gets
 * a "->" line; all output goes through Line, which flushes after every line. Form walks the
 * controls ShownControls returns and prints each by its kind, adding flags for default, cancel,
 * focused, disabled and read-only.
 */
#include "platform/ui/headless/transcript.h"

#include <ostream>

#include "platform/rtl/format.h"
#include "platform/ui/choices.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/edits.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/headless/visible_controls.h"
#include "platform/ui/labels.h"

namespace wenmoor {
namespace {

// Gives "edName: TEdit", or only the class name when the component is unnamed.
std::string NameAndClass(const TComponent& c) {
  return c.Name().empty() ? c.ClassName() : c.Name() + ": " + c.ClassName();
}

std::string Label(const TControl& c) { return c.Name().empty() ? c.ClassName() : c.Name(); }

std::string Flags(const TControl& c, const TCustomForm& form) {
  std::string flags;
  // Flags are joined in parentheses, so a default, focused button gives " (default, focused)";
  // with no flags the result is empty and the line ends at the value.
  auto add = [&](const char* f) { flags += flags.empty() ? std::string(" (") + f : std::string(", ") + f; };
  if (auto* b = dynamic_cast<const TButton*>(&c)) {
    if (b->Default()) add("default");
    if (b->Cancel()) add("cancel");
  }
  if (form.ActiveControl() == &c) add("focused");
  if (!IsUsableOn(c, form)) add("disabled");
  if (auto* e = dynamic_cast<const TCustomEdit*>(&c); e && e->ReadOnly()) add("read-only");
  return flags.empty() ? flags : flags + ")";
}

const char* IconName(TMessageIcon icon) {
  switch (icon) {
    case TMessageIcon::Information:
      return "information";
    case TMessageIcon::Warning:
      return "warning";
    case TMessageIcon::Error:
      return "error";
    case TMessageIcon::Question:
      return "question";
    case TMessageIcon::None:
      break;
  }
  // TMessageIcon::None, and any value not listed, reads "no icon".
  return "no icon";
}

}  // namespace

std::unique_ptr<Transcript> Transcript::ToFile(const std::string& path) {
  // Built through the private default constructor so that out_ is pointed at file_ only after the
  // file has opened.
  std::unique_ptr<Transcript> t(new Transcript());
  // Appends to an existing transcript; binary mode writes '\n' without conversion.
  t->file_.open(path, std::ios::out | std::ios::app | std::ios::binary);
  if (!t->file_) throw EUiBackendError("Cannot open the transcript file \"%s\"", path);
  t->out_ = &t->file_;
  return t;
}

std::string Transcript::Quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);  // a huge caption is not copied over and over as it grows
  out += '"';
  // Works byte by byte, so the bytes of multi-byte characters pass unchanged; a"b becomes "a\"b"
  // with the outer quotes.
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out.push_back(c);
        break;
    }
  }
  out += '"';
  return out;
}

void Transcript::Line(std::string_view text) { Line({text}); }

void Transcript::Line(std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) *out_ << piece;
  *out_ << '\n';
  out_->flush();
}

void Transcript::Form(const TCustomForm& form, std::string_view kind) {
  // In pieces: the caption, which a script may make as long as it likes, is
  // quoted once and not copied into a line besides.
  std::string tail = " (" + NameAndClass(form);
  // Adds the front page when FrontPage returns one.
  if (const TCustomForm* page = FrontPage(form)) tail += ", page " + NameAndClass(*page);
  Line({"=== ", kind, " ", Quote(form.Caption()), tail, ")"});
  for (const TControl* c : ShownControls(form)) {
    const std::string name = Label(*c);
    const std::string flags = Flags(*c, form);
    // The first matching cast decides how a control is shown: memos are tested before edits, and a
    // control of none of these kinds prints nothing.
    if (auto* l = dynamic_cast<const TCustomLabel*>(c)) {
      // A label with no display text prints no line.
      if (!l->DisplayText().empty()) Line(Format("  label %s: %s%s", name, Quote(l->DisplayText()), flags));
    } else if (auto* b = dynamic_cast<const TButton*>(c)) {
      Line(Format("  button %s: [%s]%s", name, StripAccelerator(b->Caption()), flags));
    } else if (auto* m = dynamic_cast<const TCustomMemo*>(c)) {
      Line(Format("  memo %s:%s", name, flags));
      // Each memo line is printed raw after "    | ", not quoted.
      for (const std::string& line : m->Lines()->Items()) Line("    | " + line);
    } else if (auto* e = dynamic_cast<const TCustomEdit*>(c)) {
      Line(Format("  edit %s: %s%s", name, Quote(e->Text()), flags));
    } else if (auto* cb = dynamic_cast<const TCheckBox*>(c)) {
      // cbChecked shows [x], cbGrayed shows [-] and any other state shows [ ].
      const char* box = cb->State() == cbChecked ? "[x]" : cb->State() == cbGrayed ? "[-]" : "[ ]";
      Line(Format("  check %s: %s %s%s", name, box, StripAccelerator(cb->Caption()), flags));
    } else if (auto* rg = dynamic_cast<const TCustomRadioGroup*>(c)) {
      Line(Format("  radio %s: %s%s", name, Quote(StripAccelerator(rg->Caption())), flags));
      for (int i = 0; i < rg->Items()->Count(); ++i)
        Line(Format("    %s %d: %s", i == rg->ItemIndex() ? "(*)" : "( )", i, StripAccelerator(rg->Items()->Strings(i))));
    } else if (auto* p = dynamic_cast<const TProgressBar*>(c)) {
      // %% prints a literal percent sign after the value.
      Line(Format("  progress %s: %d%%%s", name, p->Percent(), flags));
    } else if (auto* t = dynamic_cast<const TTabControl*>(c)) {
      // A strip with no tabs is left out entirely.
      if (t->Tabs()->Count() == 0) continue;
      std::string tabs;
      for (int i = 0; i < t->Tabs()->Count(); ++i) {
        const std::string tab = StripAccelerator(t->Tabs()->Strings(i));
        // Tabs A, B and C with TabIndex 1 give "A | [B] | C".
        tabs += (i ? " | " : "") + (i == t->TabIndex() ? "[" + tab + "]" : tab);
      }
      Line(Format("  tabs %s: %s%s", name, tabs, flags));
    } else if (auto* g = dynamic_cast<const TCustomGroupBox*>(c)) {
      if (!g->Caption().empty()) Line(Format("  group %s: %s", name, Quote(StripAccelerator(g->Caption()))));
    } else if (auto* pn = dynamic_cast<const TCustomPanel*>(c)) {
      // Panel captions are quoted as they are, without stripping accelerator marks.
      if (!pn->Caption().empty()) Line(Format("  panel %s: %s", name, Quote(pn->Caption())));
    }
  }
}

void Transcript::MessageBox(const MessageBoxRequest& r) {
  Line(Format("=== message %s (%s%s)", Quote(r.caption), IconName(r.icon), r.id.empty() ? "" : ", id " + r.id));
  Line("  " + Quote(r.text));
  std::string buttons;
  for (size_t i = 0; i < r.buttons.size(); ++i)
    buttons += Format("%s[%s]%s", i ? " " : "", StripAccelerator(r.buttons[i].caption), i == r.default_button ? "*" : "");
  Line("  buttons: " + buttons);
}

void Transcript::Input(const InputQueryRequest& r) {
  Line(Format("=== input %s%s", Quote(r.caption), r.id.empty() ? "" : " (id " + r.id + ")"));
  Line("  prompt: " + Quote(r.prompt));
  Line("  value: " + Quote(r.value));
}

void Transcript::Folder(const FolderBrowseRequest& r) {
  Line(Format("=== folder %s%s", Quote(r.caption), r.id.empty() ? "" : " (id " + r.id + ")"));
  Line("  initial: " + Quote(r.initial_directory));
}

void Transcript::Answer(std::string_view what, std::string_view source) { Line(Format("-> %s (%s)", what, source)); }

}  // namespace wenmoor
