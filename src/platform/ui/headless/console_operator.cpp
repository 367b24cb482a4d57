/*
 * Turns what a person types at the terminal into a one-section answer file. Ask prints a hint
 * once, then reads lines under a `[kind "*"]` header. A bare caption becomes a press action, and
 * reading stops at an empty line or a press. The text goes through AnswerFile::Parse, numbered so
 * that errors name the line among all lines typed. A parse error is reported through Refused and
 * the question is asked again. Each parsed answer stays in given_, and the returned section points
 * into it.
 */
#include "platform/ui/headless/console_operator.h"

#include <iostream>

#include "platform/rtl/sysutils.h"

namespace wenmoor {
namespace {

// The first word up to a blank or tab, lowercased, decides: "Press OK" is an action line,
// "pressOK" is not.
bool IsActionLine(const std::string& line) {
  const std::string word = LowerCase(line.substr(0, line.find_first_of(" \t")));
  return word == "set" || word == "check" || word == "select" || word == "press";
}

const char* Hint(AnswerKind kind) {
  switch (kind) {
    case AnswerKind::Form:
      return "Type the caption of a button to press it (Enter: the default button), or first\n"
             "\"set NAME = text\", \"check NAME = true\", \"select NAME = 1\" for the controls listed.";
    case AnswerKind::Message:
      return "Type the caption of a button to press it (Enter: the default button).";
    case AnswerKind::Input:
      return "Type \"set text = ...\" to change the text, \"Cancel\" to cancel; Enter confirms.";
    case AnswerKind::Folder:
      return "Type \"set path = C:\\...\" to choose a folder, \"Cancel\" to cancel; Enter confirms.";
  }
  return "";
}

}  // namespace

const AnswerSection* ConsolePrompter::Ask(AnswerKind kind) {
  if (!hinted_) out_ << Hint(kind) << "\n";
  hinted_ = true;
  // The answer's lines keep the numbers they have among all the lines typed.
  const int header_line = line_;
  // The "*" pattern matches every key, so this section answers whatever is being asked.
  std::string text = Format("[%s \"*\"]\n", AnswerKindName(kind));
  for (;;) {
    out_ << "> " << std::flush;
    std::string line;
    if (!std::getline(in_, line))
      throw EUiBackendError("The terminal closed before the question was answered; the run stops");
    // Counts every line read, refused answers included; the header gets header_line, so on the
    // first question it is 0 and the first typed line is 1.
    ++line_;
    line = Trim(line);
    if (line.empty()) break;
    if (!IsActionLine(line)) {
      // The input box and the folder browser know their buttons by name
      // (OK, Cancel, Create); elsewhere a caption presses the first button
      // whose caption begins so.
      if ((kind == AnswerKind::Input || kind == AnswerKind::Folder) && line.find(' ') == std::string::npos) {
        line = "press " + line;
      } else {
        std::string quoted;
        // Escapes quotes and backslashes so the caption survives Quoted: typing Say "hi" gives
        // press "Say \"hi\"*".
        for (char c : line) {
          if (c == '"' || c == '\\') quoted += '\\';
          quoted += c;
        }
        line = "press \"" + quoted + "*\"";
      }
    }
    text += line + "\n";
    // Stops after a press, because Parse refuses anything that follows one.
    if (LowerCase(line.substr(0, 5)) == "press") break;
  }
  try {
    given_.push_back(AnswerFile::Parse(text, SourceName(), header_line));
  } catch (const EAnswerFileError& e) {
    Refused(e.Reason());
    // Asks afresh; the hint is not repeated, and line_ keeps counting.
    return Ask(kind);
  }
  const AnswerFile& answer = given_.back();
  // The header line always yields one section, which lives in given_ as long as the prompter does.
  return answer.Sections().empty() ? nullptr : &answer.Sections().front();
}

void ConsolePrompter::Refused(const std::string& reason) {
  out_ << "That cannot be done: " << reason << ". Please answer again.\n" << std::flush;
}

}  // namespace wenmoor
