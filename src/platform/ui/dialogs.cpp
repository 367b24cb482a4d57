/*
 * Builds MessageBoxRequest values from the component library's dialog types and from Windows-style
 * MessageBox flags. It hands those, along with input and folder requests, to the application's
 * backend, which is created on first use. The builders only assemble data; MessageDlgRequest with
 * mtCustom also reads the application title. Every show, input and browse call ends in exactly one
 * backend call.
 */
#include "platform/ui/dialogs.h"

#include <array>

#include "platform/ui/application.h"
#include "platform/ui/forms.h"

namespace wenmoor {
namespace {

struct DlgButton {
  const char* caption;
  int result;
};

// In the order of TMsgDlgBtn, which is also the order on the box.
constexpr std::array<DlgButton, 11> kDlgButtons = {{
    {"&Yes", mrYes},
    {"&No", mrNo},
    {"OK", mrOk},
    {"Cancel", mrCancel},
    {"&Abort", mrAbort},
    {"&Retry", mrRetry},
    {"&Ignore", mrIgnore},
    {"&All", mrAll},
    {"N&o to All", mrNoToAll},
    {"Yes to &All", mrYesToAll},
    {"&Help", mrNone},
}};

}  // namespace

MessageBoxRequest MessageDlgRequest(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                    std::optional<TMsgDlgBtn> default_button) {
  MessageBoxRequest r;
  r.text = text;
  // mtCustom keeps TMessageIcon::None and uses the application's title as caption.
  switch (type) {
    case mtWarning:
      r.caption = "Warning";
      r.icon = TMessageIcon::Warning;
      break;
    case mtError:
      r.caption = "Error";
      r.icon = TMessageIcon::Error;
      break;
    case mtInformation:
      r.caption = "Information";
      r.icon = TMessageIcon::Information;
      break;
    case mtConfirmation:
      r.caption = "Confirm";
      r.icon = TMessageIcon::Question;
      break;
    case mtCustom:
      r.caption = TApplication::Instance().Title();
      break;
  }
  // A box without buttons could not be answered: it gets OK.
  if (buttons.Empty()) buttons = {mbOK};
  // A default that is not among the buttons is replaced by OK, else Yes, else mbRetry. When
  // mbRetry is missing too, as with {mbIgnore}, no button matches below and default_button keeps
  // 0, the leftmost.
  if (!default_button || !buttons.Contains(*default_button)) {
    if (buttons.Contains(mbOK)) default_button = mbOK;
    else if (buttons.Contains(mbYes)) default_button = mbYes;
    else default_button = mbRetry;
  }
  // Escape answers the first of Cancel, No and OK that the box has: mbYesNoCancel gives mrCancel
  // and {mbYes, mbNo} gives mrNo. With none of them, as for mbAbortRetryIgnore, it still answers
  // mrCancel.
  std::optional<TMsgDlgBtn> cancel;
  for (TMsgDlgBtn b : {mbCancel, mbNo, mbOK})
    if (buttons.Contains(b)) {
      cancel = b;
      break;
    }
  // The enum value is the table index, so walking the table gives the fixed left-to-right order.
  // The default's index is taken before the push, which makes it its position among the shown
  // buttons, e.g. 1 for Retry in mbAbortRetryIgnore.
  for (size_t i = 0; i < kDlgButtons.size(); ++i) {
    auto b = static_cast<TMsgDlgBtn>(i);
    if (!buttons.Contains(b)) continue;
    if (b == *default_button) r.default_button = r.buttons.size();
    r.buttons.push_back({kDlgButtons[i].caption, kDlgButtons[i].result});
  }
  r.escape_result = cancel ? kDlgButtons[*cancel].result : mrCancel;
  return r;
}

MessageBoxRequest MessageBoxFlagsRequest(const std::string& text, const std::string& caption, unsigned flags) {
  MessageBoxRequest r;
  r.text = text;
  r.caption = caption;
  // Bits 4 to 7 choose the icon; any other value there, including 0, leaves none.
  switch (flags & 0xF0) {
    case MB_ICONHAND:
      r.icon = TMessageIcon::Error;
      break;
    case MB_ICONQUESTION:
      r.icon = TMessageIcon::Question;
      break;
    case MB_ICONEXCLAMATION:
      r.icon = TMessageIcon::Warning;
      break;
    case MB_ICONASTERISK:
      r.icon = TMessageIcon::Information;
      break;
    default:
      break;
  }
  const MessageBoxButton ok{"OK", IDOK}, cancel{"Cancel", IDCANCEL}, abort{"&Abort", IDABORT},
      retry{"&Retry", IDRETRY}, ignore{"&Ignore", IDIGNORE}, yes{"&Yes", IDYES}, no{"&No", IDNO};
  // MB_ABORTRETRYIGNORE and MB_YESNO leave escape_result unset, so Escape and the close box are
  // disabled on those boxes.
  switch (flags & 0xF) {
    case MB_OKCANCEL:
      r.buttons = {ok, cancel};
      r.escape_result = IDCANCEL;
      break;
    case MB_ABORTRETRYIGNORE:
      r.buttons = {abort, retry, ignore};
      break;
    case MB_YESNOCANCEL:
      r.buttons = {yes, no, cancel};
      r.escape_result = IDCANCEL;
      break;
    case MB_YESNO:
      r.buttons = {yes, no};
      break;
    case MB_RETRYCANCEL:
      r.buttons = {retry, cancel};
      r.escape_result = IDCANCEL;
      break;
    default:  // MB_OK, and what Windows takes as MB_OK
      r.buttons = {ok};
      r.escape_result = IDOK;
      break;
  }
  // MB_DEFBUTTONn beyond the last button makes the first the default, as
  // Windows does.
  size_t def = (flags >> 8) & 0xF;
  // Bits 8 to 11 give the index. MB_YESNO | MB_DEFBUTTON2 (0x104) makes No the default, while
  // MB_OKCANCEL | MB_DEFBUTTON3 gives 2, which is past both buttons, so it falls back to 0.
  r.default_button = def < r.buttons.size() ? def : 0;
  return r;
}

int ShowMessageBox(const MessageBoxRequest& request) {
  return TApplication::Instance().Backend().ShowMessageBox(request);
}

int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int) {
  return ShowMessageBox(MessageDlgRequest(text, type, buttons));
}

int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int, TMsgDlgBtn default_button) {
  return ShowMessageBox(MessageDlgRequest(text, type, buttons, default_button));
}

// No icon and a single OK button whose result, mrOk, is also what Escape answers; that result is
// discarded.
void ShowMessage(const std::string& text) {
  MessageBoxRequest r;
  r.caption = TApplication::Instance().Title();
  r.text = text;
  r.buttons = {{"OK", mrOk}};
  r.escape_result = mrOk;
  ShowMessageBox(r);
}

// A cancelled box leaves value untouched, so the default comes back.
std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& default_value) {
  std::string value = default_value;
  InputQuery(caption, prompt, value);
  return value;
}

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  InputQueryRequest r;
  r.caption = caption;
  r.prompt = prompt;
  r.value = value;
  std::optional<std::string> answer = InputQuery(r);
  // value is written only on confirmation, so a cancel keeps the caller's text.
  if (!answer) return false;
  value = *answer;
  return true;
}

std::optional<std::string> InputQuery(const InputQueryRequest& request) {
  return TApplication::Instance().Backend().InputQuery(request);
}

// A plain browser: no create button, no path edit and no create_folder or confirm callback.
std::optional<std::string> BrowseForFolder(const std::string& caption, const std::string& initial_directory) {
  FolderBrowseRequest r;
  r.caption = caption;
  r.initial_directory = initial_directory;
  return BrowseForFolder(r);
}

std::optional<std::string> BrowseForFolder(const FolderBrowseRequest& request) {
  return TApplication::Instance().Backend().BrowseForFolder(request);
}

}  // namespace wenmoor
