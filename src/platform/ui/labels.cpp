/*
 * Implements the label control: property setters store a new value and report a change only when
 * it differs. AdjustSize fits the bounds to the display text when AutoSize is on, and GrowToText
 * only heightens a word-wrapped label that has AutoSize off. The focus control is tracked through
 * free notifications so that Notification can clear it. The registrations publish TLabel's
 * properties with their defaults.
 */
#include "platform/ui/labels.h"

#include "platform/ui/backend.h"

namespace wenmoor {

TCustomLabel::TCustomLabel(TComponent* owner) : TControl(owner) {
  // Starts at 65 by 17 until it is sized otherwise.
  SetDefaultSize(65, 17);
  SetDefaultColor(clBtnFace, true);
}

void TCustomLabel::SetAlignment(TAlignment a) {
  // Each setter returns early on an unchanged value, so no change notice or resize fires for it.
  if (a == alignment_) return;
  alignment_ = a;
  Changed(TControlChange::Appearance);
}

void TCustomLabel::SetAutoSize(bool v) {
  if (v == auto_size_) return;
  auto_size_ = v;
  // Turning AutoSize on resizes at once; turning it off leaves the bounds as they are.
  AdjustSize();
}

void TCustomLabel::SetWordWrap(bool v) {
  if (v == word_wrap_) return;
  word_wrap_ = v;
  Changed(TControlChange::Appearance);
  // Wrapping changes both the look and the measured size.
  AdjustSize();
}

void TCustomLabel::SetLayout(TTextLayout l) {
  if (l == layout_) return;
  layout_ = l;
  Changed(TControlChange::Appearance);
}

void TCustomLabel::SetTransparent(bool v) {
  if (v == transparent_) return;
  transparent_ = v;
  Changed(TControlChange::Appearance);
}

void TCustomLabel::SetShowAccelChar(bool v) {
  if (v == show_accel_char_) return;
  show_accel_char_ = v;
  Changed(TControlChange::Text);
  AdjustSize();
}

void TCustomLabel::SetFocusControl(TWinControl* c) {
  if (c == focus_control_) return;
  // Drops the free notification on the old control before switching, then asks the new one to
  // notify this label when it is freed.
  if (focus_control_) focus_control_->RemoveFreeNotification(this);
  focus_control_ = c;
  if (c) c->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* c, TOperation operation) {
  TControl::Notification(c, operation);
  // Clears the pointer when the focus control is removed, so the label does not keep a pointer to
  // a freed control.
  if (operation == opRemove && c == focus_control_) focus_control_ = nullptr;
}

std::string TCustomLabel::DisplayText() const { return show_accel_char_ ? StripAccelerator(Caption()) : Caption(); }

void TCustomLabel::AdjustSize() {
  if (!auto_size_ || IsLoading() || IsDestroying()) return;
  // An empty caption still has the height of a line, as the component
  // library measures it with a blank.
  std::string text = DisplayText();
  if (text.empty()) text.push_back(' ');
  // A wrap width of 0 measures the text unwrapped.
  const TSize size = TextExtent(*Font(), text, word_wrap_ ? Width() : 0);
  const int width = word_wrap_ ? Width() : size.cx;
  // Right-justified labels keep their right edge: Left 100, Width 65 and text 40 wide give a left
  // of 125, so the right edge stays at 165.
  const int left = alignment_ == taRightJustify ? Left() + Width() - width : Left();
  SetBounds(left, Top(), width, size.cy);
}

void TCustomLabel::GrowToText() {
  if (auto_size_ || !word_wrap_ || IsLoading() || IsDestroying()) return;
  const std::string text = DisplayText();
  if (text.empty()) return;
  const int needed = TextExtent(*Font(), text, Width()).cy;
  // Only grows: a label already tall enough keeps its height.
  if (needed > Height()) SetBounds(Left(), Top(), Width(), needed);
}

WENMOOR_REGISTER_CLASS(TCustomLabel) {}

WENMOOR_REGISTER_CLASS(TLabel) {
  // Default() gives each property its default value.
  c.Prop("Alignment", &T::Alignment, &T::SetAlignment).Default(taLeftJustify);
  c.Prop("AutoSize", &T::AutoSize, &T::SetAutoSize).Default(true);
  c.Prop("Caption", &T::Caption, &T::SetCaption);
  c.Prop("FocusControl", &T::FocusControl, &T::SetFocusControl);
  c.Prop("Layout", &T::Layout, &T::SetLayout).Default(tlTop);
  c.Prop("ShowAccelChar", &T::ShowAccelChar, &T::SetShowAccelChar).Default(true);
  c.Prop("Transparent", &T::Transparent, &T::SetTransparent).Default(false);
  c.Prop("WordWrap", &T::WordWrap, &T::SetWordWrap).Default(false);
}

}  // namespace wenmoor
