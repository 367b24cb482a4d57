/*
 * Implements the string lists. TStrings keeps its items in a vector and reports every change
 * through OnChange, and a BeginUpdate/EndUpdate bracket gathers the changes inside it into one
 * notification. Name=value access and text conversion are built on top of the items. TStringList
 * adds a case-sensitivity switch and a sorted mode, in which Add inserts at the binary-search
 * position, plus a duplicate policy for that mode.
 */
#include "platform/rtl/strings.h"

#include <algorithm>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace wenmoor {
namespace {
// Keeps an update bracket balanced when a change in the middle throws.
class UpdateScope {
 public:
  // The destructor ends the bracket even when a change throws, so update_count_ does not stay
  // raised and the gathered notification still fires.
  explicit UpdateScope(TStrings& s) : s_(s) { s_.BeginUpdate(); }
  ~UpdateScope() { s_.EndUpdate(); }
  UpdateScope(const UpdateScope&) = delete;
  UpdateScope& operator=(const UpdateScope&) = delete;

 private:
  TStrings& s_;
};
}  // namespace

const std::string& TStrings::Strings(int index) const {
  // Put and Delete check bounds the same way; only Insert also accepts Count, which appends.
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (%d)", index);
  return items_[static_cast<size_t>(index)];
}

void TStrings::Put(int index, std::string s) {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (%d)", index);
  items_[static_cast<size_t>(index)] = std::move(s);
  Changed();
}

int TStrings::Add(std::string s) {
  items_.push_back(std::move(s));
  Changed();
  return Count() - 1;
}

void TStrings::Insert(int index, std::string s) {
  if (index < 0 || index > Count()) throw EListError("List index out of bounds (%d)", index);
  items_.insert(items_.begin() + index, std::move(s));
  Changed();
}

void TStrings::Delete(int index) {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (%d)", index);
  items_.erase(items_.begin() + index);
  Changed();
}

void TStrings::Clear() {
  items_.clear();
  Changed();
}

void TStrings::EndUpdate() {
  // An EndUpdate with no open bracket does nothing. OnChange fires only when the outermost bracket
  // closes and something changed inside it.
  if (update_count_ > 0 && --update_count_ == 0 && changed_in_update_) {
    changed_in_update_ = false;
    OnChange(this);
  }
}

void TStrings::Changed() {
  if (update_count_ > 0) {
    changed_in_update_ = true;
    return;
  }
  OnChange(this);
}

int TStrings::IndexOf(std::string_view s) const {
  // Matches without regard to case and returns the first match.
  for (size_t i = 0; i < items_.size(); ++i)
    if (CompareText(items_[i], s) == 0) return static_cast<int>(i);
  return -1;
}

std::string TStrings::Text() const {
  std::string out;
  for (const auto& s : items_) {
    out += s;
    // Every item, the last one included, ends in CR LF. Text of ["a","b"] is "a\r\nb\r\n", and
    // SetText of that gives back exactly two items.
    out += "\r\n";
  }
  return out;
}

void TStrings::SetText(std::string_view text) {
  // The bracket folds the Clear and every Add into a single OnChange.
  UpdateScope update(*this);
  Clear();
  size_t i = 0;
  while (i < text.size()) {
    size_t j = i;
    while (j < text.size() && text[j] != '\r' && text[j] != '\n') ++j;
    Add(std::string(text.substr(i, j - i)));
    // CR LF, a lone CR and a lone LF each end one line. "a\r\n\r\nb" gives "a", "" and "b", and a
    // final break adds no empty item.
    if (j < text.size() && text[j] == '\r') ++j;
    if (j < text.size() && text[j] == '\n') ++j;
    i = j;
  }
}

std::string TStrings::Names(int index) const {
  const std::string& s = Strings(index);
  size_t eq = s.find('=');
  // An item without '=' has an empty name. Only the first '=' splits, so "k=v=w" has the name "k"
  // and the value "v=w".
  return eq == std::string::npos ? std::string() : s.substr(0, eq);
}

int TStrings::IndexOfName(std::string_view name) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    size_t eq = items_[i].find('=');
    if (eq != std::string::npos && CompareText(std::string_view(items_[i]).substr(0, eq), name) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

std::string TStrings::Values(std::string_view name) const {
  int i = IndexOfName(name);
  return i < 0 ? std::string() : items_[static_cast<size_t>(i)].substr(items_[static_cast<size_t>(i)].find('=') + 1);
}

void TStrings::SetValue(std::string_view name, std::string_view value) {
  int i = IndexOfName(name);
  std::string line = std::string(name) + "=" + std::string(value);
  // An empty value removes the pair instead of storing "name=".
  if (value.empty()) {
    if (i >= 0) Delete(i);
  } else if (i >= 0) {
    Put(i, line);
  } else {
    Add(line);
  }
}

void TStrings::SetLines(const std::vector<std::string>& lines) {
  UpdateScope update(*this);
  Clear();
  for (const auto& l : lines) Add(l);
}

void TStrings::Assign(const TPersistent& source) {
  if (auto* s = dynamic_cast<const TStrings*>(&source)) {
    // Self-assignment must be skipped: SetLines clears this list before reading from the
    // reference, which by then would be empty.
    if (s != this) SetLines(s->items_);
    return;
  }
  TPersistent::Assign(source);
}

int TStringList::Compare(std::string_view a, std::string_view b) const {
  // Case-sensitive order is byte order from std::string_view::compare, reduced to -1, 0 or 1.
  if (case_sensitive_) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
  return CompareText(a, b);
}

bool TStringList::Find(std::string_view s, int& index) const {
  // A lower-bound binary search: an equal item moves hi to the left, so lo ends at the first match
  // or, when there is none, at the insertion point. In ["a","c","c"], looking for "c" gives index
  // 1 and true; looking for "b" gives index 1 and false.
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = Compare(items_[static_cast<size_t>(mid)], s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) found = true;
    }
  }
  index = lo;
  return found;
}

int TStringList::Add(std::string s) {
  if (!sorted_) return TStrings::Add(std::move(s));
  int index = 0;
  if (Find(s, index)) {
    // Any other duplicates_ value falls through and inserts before the first equal item.
    if (duplicates_ == dupIgnore) return index;
    if (duplicates_ == dupError) throw EListError("String list does not allow duplicates");
  }
  items_.insert(items_.begin() + index, std::move(s));
  Changed();
  return index;
}

int TStringList::IndexOf(std::string_view s) const {
  // Unlike TStrings::IndexOf, this follows case_sensitive_.
  if (!sorted_) {
    for (size_t i = 0; i < items_.size(); ++i)
      if (Compare(items_[i], s) == 0) return static_cast<int>(i);
    return -1;
  }
  int index = 0;
  return Find(s, index) ? index : -1;
}

void TStringList::Sort() {
  // stable_sort keeps equal items in their previous order.
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const std::string& a, const std::string& b) { return Compare(a, b) < 0; });
  Changed();
}

void TStringList::SetSorted(bool value) {
  // The list is sorted before the flag is set, so the existing items already satisfy the order
  // Find relies on. Switching the flag off leaves the order as it is.
  if (value && !sorted_) Sort();
  sorted_ = value;
}

WENMOOR_REGISTER_CLASS(TStrings) { c.Lines("Strings", &T::Lines, &T::SetLines); }
WENMOOR_REGISTER_CLASS(TStringList) {}

}  // namespace wenmoor
