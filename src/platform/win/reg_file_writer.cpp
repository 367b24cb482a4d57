#include "platform/win/reg_file_writer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/win/reg_text.h"

namespace wenmoor::platform {

namespace {

constexpr uint64_t kTicks1601To1970 = 116444736000000000ULL;
constexpr uint64_t kTicksPerSecond = 10000000ULL;
constexpr char kHex[] = "0123456789abcdef";

// The text goes out in pieces of about this size when the caller takes it
// piece by piece: a hive with one huge value then needs no second copy of
// it (three, as hex) in memory.
constexpr size_t kPiece = 1u << 20;

// The text being written, handed to `write` whenever a piece is full (or
// kept whole when there is no `write`).
struct Out {
  std::string text;
  const std::function<void(std::string_view)>* write = nullptr;
  KeySections sections = KeySections::Copy;

  void Room() {
    if (write && text.size() >= kPiece) {
      (*write)(text);
      text.clear();
    }
  }
};

// Whether a string-kind value is written as text, as Wine does: a whole
// number of UTF-16 units ending in a NUL (which is not written).
bool IsWritableString(const RegValue& v) {
  if (v.type != REG_SZ && v.type != REG_EXPAND_SZ && v.type != REG_MULTI_SZ) return false;
  if (v.data.size() < 2 || v.data.size() % 2) return false;
  return v.data[v.data.size() - 1] == 0 && v.data[v.data.size() - 2] == 0;
}

// The string of such a value, escaped a piece at a time.
void AppendStringData(Out& out, const std::vector<uint8_t>& data) {
  const size_t units = data.size() / 2 - 1;
  const auto unit = [&](size_t i) { return static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8)); };
  std::u16string piece;
  for (size_t start = 0; start < units; start += kPiece / 2) {
    const size_t end = std::min(units, start + kPiece / 2);
    piece.resize(end - start);
    for (size_t i = start; i < end; ++i) piece[i - start] = unit(i);
    AppendEscaped(out.text, piece, "\"", end < units ? unit(end) : 0);
    out.Room();
  }
}

// The key's path as Wine writes it: names escaped, joined by "\\\\".
void AppendPath(std::string& out, const RegNode& node) {
  std::vector<const RegNode*> chain;
  for (const RegNode* n = &node; n->parent; n = n->parent) chain.push_back(n);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (it != chain.rbegin()) out += "\\\\";
    AppendEscaped(out, Utf8ToUtf16((*it)->name), "[]");
  }
}

void AppendValue(Out& o, const RegNamedValue& v) {
  std::string& out = o.text;
  const size_t line_start = out.size();
  if (v.name.empty()) {
    out += "@=";
  } else {
    out += '"';
    AppendEscaped(out, Utf8ToUtf16(v.name), "\"");
    out += "\"=";
  }
  char buf[32];
  if (IsWritableString(v.value)) {
    if (v.value.type != REG_SZ) {
      snprintf(buf, sizeof buf, "str(%x):", v.value.type);
      out += buf;
    }
    out += '"';
    AppendStringData(o, v.value.data);
    o.text += "\"\n";
    return;
  }
  if (v.value.type == REG_DWORD && v.value.data.size() == 4) {
    const auto& d = v.value.data;
    snprintf(buf, sizeof buf, "dword:%08x\n",
             static_cast<unsigned>(d[0] | (d[1] << 8) | (d[2] << 16)) | (static_cast<unsigned>(d[3]) << 24));
    out += buf;
    return;
  }
  if (v.value.type == REG_BINARY) {
    out += "hex:";
  } else {
    snprintf(buf, sizeof buf, "hex(%x):", v.value.type);
    out += buf;
  }
  // Wine breaks the line once it is longer than 76 characters.
  size_t count = out.size() - line_start;
  const auto& data = v.value.data;
  for (size_t i = 0; i < data.size(); ++i) {
    out += kHex[data[i] >> 4];
    out += kHex[data[i] & 15];
    count += 2;
    if (i + 1 < data.size()) {
      out += ',';
      if (++count > 76) {
        out += "\\\n  ";
        count = 2;
        o.Room();
      }
    }
  }
  out += '\n';
}

// One key's lines; keys without values, class or link that have subkeys
// are left out, as Wine leaves them out.
void AppendKeyLines(Out& o, const RegNode& node) {
  std::string& out = o.text;
  if (!node.values.empty() || node.subkeys.empty() || node.klass || node.link) {
    if (o.sections == KeySections::Copy && !node.section.empty()) {
      // Unchanged since it was read, and read as this function writes it.
      out += '\n';
      out += node.section;
      o.Room();
      return;
    }
    out += "\n[";
    AppendPath(out, node);
    char buf[64];
    const auto seconds = static_cast<uint32_t>((node.modified - kTicks1601To1970) / kTicksPerSecond);
    snprintf(buf, sizeof buf, "] %u\n#time=%x%08x\n", static_cast<unsigned>(seconds),
             static_cast<unsigned>(node.modified >> 32), static_cast<unsigned>(node.modified & 0xFFFFFFFFu));
    out += buf;
    if (node.klass) {
      out += "#class=\"";
      AppendEscaped(out, *node.klass, "\"");
      out += "\"\n";
    }
    if (node.link) out += "#link\n";
    for (const std::string& line : node.extra_lines) {
      out += line;
      out += '\n';
    }
    for (const auto& [fold, v] : node.values) {
      AppendValue(o, v);
      o.Room();
    }
  }
}

// Every key in pre-order (a key, then its subkeys in order), with an
// explicit stack: the tree's depth is not the stack's business.
void AppendKeys(Out& out, const RegNode& root) {
  std::vector<const RegNode*> stack{&root};
  while (!stack.empty()) {
    const RegNode* node = stack.back();
    stack.pop_back();
    AppendKeyLines(out, *node);
    for (auto it = node->subkeys.rbegin(); it != node->subkeys.rend(); ++it) stack.push_back(it->second.get());
  }
}

}  // namespace

namespace {

void Write(const RegHive& hive, Out& o) {
  std::string& out = o.text;
  out.reserve(2 * kPiece);
  out += "WINE REGISTRY Version 2\n";
  // Comment lines first, then a blank line and the option lines (#arch=...),
  // which is where Wine puts them.
  bool any_option = false;
  for (const std::string& line : hive.HeaderLines()) {
    if (line.front() == ';') {
      out += line;
      out += '\n';
    } else {
      any_option = true;
    }
  }
  if (any_option) {
    out += '\n';
    for (const std::string& line : hive.HeaderLines()) {
      if (line.front() != ';') {
        out += line;
        out += '\n';
      }
    }
  }
  AppendKeys(o, hive.Root());
}

}  // namespace

std::string WriteRegFile(const RegHive& hive, KeySections sections) {
  Out o{.text = {}, .write = nullptr, .sections = sections};
  Write(hive, o);
  return std::move(o.text);
}

void WriteRegFile(const RegHive& hive, const std::function<void(std::string_view)>& write) {
  Out o{.text = {}, .write = &write, .sections = KeySections::Copy};
  Write(hive, o);
  if (!o.text.empty()) write(o.text);
}

}  // namespace wenmoor::platform
