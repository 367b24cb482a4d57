/*
 * Builds the FormObject tree from the lexer's tokens by recursive descent, looking one token ahead
 * in tok_. ParseRoot reads the root's head, then its children up to its 'end', and then requires
 * the end of the text. An object's head takes the header word, the name, the class and every
 * property that comes before the first child. Properties of all levels are pushed onto the shared
 * gathered_ and moved out above a recorded base. A depth count bounds the recursion at kMaxDepth.
 */
#include "platform/rtl/form_parser.h"

#include <iterator>
#include <utility>

namespace wenmoor {

// "Font.Name" returns "Font" and leaves "Name". Without a dot, substr(0, npos) returns the whole
// text and dotted becomes empty.
std::string_view TakeFirstPart(std::string_view& dotted) {
  const size_t dot = dotted.find('.');
  const std::string_view first = dotted.substr(0, dot);
  dotted = dot == std::string_view::npos ? std::string_view() : dotted.substr(dot + 1);
  return first;
}

bool IsObjectHeaderWord(const FormToken& token) {
  return token.IsWord("object") || token.IsWord("inherited") || token.IsWord("inline");
}

FormParser::FormParser(std::string_view text, std::string file_name) : lexer_(text, std::move(file_name)) {}

FormObject ParseFormText(std::string_view text, const std::string& file_name) {
  return FormParser(text, file_name).ParseRoot();
}

// Reports at the current token, for example "Expected '=' but found 'end'".
void FormParser::FailHere(std::string_view expected) const {
  lexer_.Fail(tok_.pos, Format("Expected %s but found %s", expected, DescribeToken(tok_)));
}

// The root is at depth 1. A child object is one deeper than its parent and a property value one
// deeper than its object. Each list element or collection item property adds one more, so a root
// property's value is at depth 2.
void FormParser::CheckDepth(int depth) const {
  if (depth > kMaxDepth) lexer_.Fail(tok_.pos, Format("Nesting deeper than %d levels", kMaxDepth));
}

void FormParser::Expect(char c, std::string_view what) {
  if (!tok_.IsSymbol(c)) FailHere(what);
  Advance();
}

// Moves the name out of tok_ before advancing, since the next token is read into the same storage.
std::string FormParser::ExpectIdent(std::string_view what) {
  if (tok_.kind != FormTokenKind::Ident) FailHere(what);
  std::string name = std::move(tok_.text);
  Advance();
  return name;
}

// Moves the properties from base onward into out and erases them, leaving gathered_ as it was when
// base was recorded.
void FormParser::TakeGathered(size_t base, std::vector<FormProperty>& out) {
  const auto first = gathered_.begin() + static_cast<std::ptrdiff_t>(base);
  out.assign(std::make_move_iterator(first), std::make_move_iterator(gathered_.end()));
  gathered_.erase(first, gathered_.end());
}

FormObject FormParser::ParseRoot() {
  FormObject root = ParseRootHead();
  while (std::optional<FormObject> child = NextRootChild(root)) root.children.push_back(std::move(*child));
  return root;
}

FormObject FormParser::ParseRootHead() {
  // Loads the first token; the root may start with any of the three header words.
  Advance();
  if (!IsObjectHeaderWord(tok_)) FailHere("'object'");
  return ParseHead(1);
}

std::optional<FormObject> FormParser::NextRootChild(const FormObject& root) {
  std::optional<FormObject> child = NextChild(root, 1);
  // When NextChild returns nothing it has already consumed the root's 'end', so any token left
  // over is an error.
  if (!child && tok_.kind != FormTokenKind::EndOfText)
    lexer_.Fail(tok_.pos, Format("Unexpected %s after the end of the root object", DescribeToken(tok_)));
  return child;
}

FormObject FormParser::ParseObject(int depth) {
  FormObject obj = ParseHead(depth);
  while (std::optional<FormObject> child = NextChild(obj, depth)) obj.children.push_back(std::move(*child));
  return obj;
}

FormObject FormParser::ParseHead(int depth) {
  CheckDepth(depth);
  FormObject obj;
  obj.pos = tok_.pos;
  if (tok_.IsWord("inherited")) obj.header = FormObject::Header::Inherited;
  else if (tok_.IsWord("inline")) obj.header = FormObject::Header::Inline;
  Advance();

  // "Name: TClass" or just "TClass".
  FormPos first_pos = tok_.pos;
  std::string first = ExpectIdent("a component name or class name");
  if (tok_.IsSymbol(':')) {
    Advance();
    obj.name = std::move(first);
    obj.name_pos = first_pos;
    obj.class_pos = tok_.pos;
    obj.class_name = ExpectIdent("a class name");
  } else {
    obj.class_name = std::move(first);
    obj.class_pos = first_pos;
    obj.name_pos = first_pos;
  }

  const size_t base = gathered_.size();
  // Properties stop at 'end', at a header word or at any token that is not an identifier.
  // Collection items parsed inside these properties push onto gathered_ above this base and take
  // their own entries back first.
  while (tok_.kind == FormTokenKind::Ident && !tok_.IsWord("end") && !IsObjectHeaderWord(tok_))
    gathered_.push_back(ParseProperty(depth));
  TakeGathered(base, obj.properties);
  return obj;
}

std::optional<FormObject> FormParser::NextChild(const FormObject& obj, int depth) {
  // The end of the text inside an object is reported with the object's name, or its class when it
  // has no name, and the line of its header.
  if (tok_.kind == FormTokenKind::EndOfText) {
    lexer_.Fail(tok_.pos, Format("Missing 'end' of object %s opened at line %d",
                                 obj.name.empty() ? obj.class_name : obj.name, obj.pos.line));
  }
  if (tok_.IsWord("end")) {
    Advance();
    return std::nullopt;
  }
  if (IsObjectHeaderWord(tok_)) return ParseObject(depth + 1);
  // The head took every property that came before the first child.
  if (tok_.kind == FormTokenKind::Ident)
    lexer_.Fail(tok_.pos, Format("Property %s follows child objects; properties come first", tok_.text));
  FailHere("a property, an object or 'end'");
}

FormProperty FormParser::ParseProperty(int depth) {
  FormProperty prop;
  prop.pos = tok_.pos;
  // Each part after the first records its position in later_pos, so "Font.Name" gives one entry,
  // pointing at Name.
  prop.path = ExpectIdent("a property name");
  while (tok_.IsSymbol('.')) {
    Advance();
    prop.later_pos.push_back(tok_.pos);
    prop.path += '.';
    prop.path += ExpectIdent("a property name after '.'");
  }
  Expect('=', "'='");
  prop.value = ParseValue(depth + 1);
  return prop;
}

FormValue FormParser::ParseValue(int depth) {
  CheckDepth(depth);
  FormValue v;
  v.pos = tok_.pos;
  switch (tok_.kind) {
    case FormTokenKind::String:
      v.kind = FormValue::Kind::String;
      v.text = std::move(tok_.text);
      Advance();
      // 'a' + 'b': long strings are split over lines this way.
      while (tok_.IsSymbol('+')) {
        Advance();
        if (tok_.kind != FormTokenKind::String) FailHere("a string after '+'");
        v.text += tok_.text;
        Advance();
      }
      return v;
    case FormTokenKind::Integer:
      v.kind = FormValue::Kind::Integer;
      v.integer = tok_.integer;
      v.hex = tok_.hex;
      Advance();
      return v;
    case FormTokenKind::Float:
      v.kind = FormValue::Kind::Float;
      v.real = tok_.real;
      Advance();
      return v;
    case FormTokenKind::Ident:
      // "A =" followed by the object's end is a missing value, not a name.
      if (tok_.IsWord("end")) FailHere("a value");
      v.kind = FormValue::Kind::Ident;
      v.text = std::move(tok_.text);
      Advance();
      while (tok_.IsSymbol('.')) {
        Advance();
        v.text += '.';
        v.text += ExpectIdent("a name after '.'");
      }
      return v;
    case FormTokenKind::Binary:
      v.kind = FormValue::Kind::Binary;
      v.bytes = std::move(tok_.bytes);
      Advance();
      return v;
    // Symbols and the end of the text fall through to the bracketed forms below; anything else
    // there is reported as a missing value.
    case FormTokenKind::Symbol:
    case FormTokenKind::EndOfText:
      break;
  }
  // A set holds identifiers separated by commas. "[]" is empty, and a trailing comma fails at
  // ExpectIdent.
  if (tok_.IsSymbol('[')) {
    v.kind = FormValue::Kind::Set;
    Advance();
    if (tok_.IsSymbol(']')) {
      Advance();
      return v;
    }
    for (;;) {
      FormValue item;
      item.kind = FormValue::Kind::Ident;
      item.pos = tok_.pos;
      item.text = ExpectIdent("a set element");
      v.items.push_back(std::move(item));
      if (tok_.IsSymbol(']')) break;
      Expect(',', "',' or ']'");
    }
    Advance();
    return v;
  }
  // List items are separated only by white space and may be any value, nested lists included, each
  // one level deeper.
  if (tok_.IsSymbol('(')) {
    v.kind = FormValue::Kind::List;
    Advance();
    while (!tok_.IsSymbol(')')) {
      if (tok_.kind == FormTokenKind::EndOfText)
        lexer_.Fail(tok_.pos, Format("Missing ')' of the list opened at line %d", v.pos.line));
      v.items.push_back(ParseValue(depth + 1));
    }
    Advance();
    return v;
  }
  if (tok_.IsSymbol('<')) {
    ParseCollection(v, depth);
    return v;
  }
  FailHere("a value");
}

// Reads < item ... end item ... end >, moving each item's properties out of gathered_ before the
// next item starts. Tokens are consumed up to and including the '>'.
void FormParser::ParseCollection(FormValue& v, int depth) {
  v.kind = FormValue::Kind::Collection;
  Advance();  // '<'
  while (!tok_.IsSymbol('>')) {
    if (tok_.kind == FormTokenKind::EndOfText)
      lexer_.Fail(tok_.pos, Format("Missing '>' of the collection opened at line %d", v.pos.line));
    if (!tok_.IsWord("item")) FailHere("'item' or '>'");
    FormValue::Item item;
    item.pos = tok_.pos;
    Advance();
    const size_t base = gathered_.size();
    for (;;) {
      if (tok_.kind == FormTokenKind::EndOfText)
        lexer_.Fail(tok_.pos, Format("Missing 'end' of the item opened at line %d", item.pos.line));
      if (tok_.IsWord("end")) break;
      if (tok_.kind != FormTokenKind::Ident) FailHere("a property or 'end'");
      gathered_.push_back(ParseProperty(depth + 1));
    }
    TakeGathered(base, item.properties);
    Advance();  // 'end'
    v.collection.push_back(std::move(item));
  }
  Advance();  // '>'
}

}  // namespace wenmoor
