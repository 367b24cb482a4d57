/*
 * Checks that ParseFormText turns form text into a tree of FormObject values: headers with names,
 * classes and positions, nested children and collection items, dotted property paths, every kind
 * of value, and the nesting limit. Each test parses a literal text and inspects the tree it
 * returns, with 1-based line and column numbers into that text. A bad text must raise EFormError
 * carrying the line, column and reason of the first offending token.
 */
#include "platform/rtl/form_parser.h"

#include <gtest/gtest.h>

namespace wenmoor {
namespace {

using K = FormValue::Kind;

TEST(FormParser, ReadsHeadersNestingAndPaths) {
  FormObject root = ParseFormText(
      "object MainForm: TForm\n"
      "  Information.CompanyName = 'x'\n"
      "  object TTimer\n"
      "  end\n"
      "  INHERITED Install1: TInstall\n"
      "    inline Frame1: TFrame\n"
      "    end\n"
      "  End\n"
      "end\n",
      "p.dfm");
  EXPECT_EQ(root.header, FormObject::Header::Object);
  EXPECT_EQ(root.name, "MainForm");
  EXPECT_EQ(root.class_name, "TForm");
  ASSERT_EQ(root.properties.size(), 1u);
  const FormProperty& p = root.properties[0];
  EXPECT_EQ(p.path, "Information.CompanyName");
  // Each part of a dotted path keeps its own column: the path starts at column 3, 'Information'
  // fills 3 to 13 and the dot is at 14, so 'CompanyName' starts at 15.
  EXPECT_EQ(p.PartPos(0).column, p.pos.column);
  EXPECT_EQ(p.PartPos(1).column, 15);

  ASSERT_EQ(root.children.size(), 2u);
  // A header with a single word after 'object' is read as a class name, and the name is left
  // empty.
  EXPECT_EQ(root.children[0].name, "");
  EXPECT_EQ(root.children[0].class_name, "TTimer");
  // Keywords are matched without regard to case, so INHERITED and End open and close like their
  // lowercase forms.
  EXPECT_EQ(root.children[1].header, FormObject::Header::Inherited);
  EXPECT_EQ(root.children[1].name, "Install1");
  EXPECT_EQ(root.children[1].pos.line, 5);
  // In '  INHERITED Install1: TInstall' the keyword fills columns 3 to 11, the name 13 to 20 and
  // the colon 21, so the class begins at 23.
  EXPECT_EQ(root.children[1].class_pos.column, 23);
  ASSERT_EQ(root.children[1].children.size(), 1u);
  EXPECT_EQ(root.children[1].children[0].header, FormObject::Header::Inline);
}

TEST(FormParser, ReadsEveryKindOfValue) {
  FormObject root = ParseFormText(
      "object F: TForm\n"
      "  S = 'a'#13#10'b' +\n"
      "    'c'\n"
      "  I = -$1F\n"
      "  R = 1.5E3\n"
      "  Id = Form1.Button1\n"
      "  Set = [itFull, itDefault]\n"
      "  Empty = []\n"
      "  List = ( 'a' 12 x ( 1 ) )\n"
      "  Coll = <\n"
      "    item\n"
      "      A = 1\n"
      "    end\n"
      "    item\n"
      "    end>\n"
      "  Bin = {\n"
      "    0A0b\n"
      "    0C}\n"
      "end\n",
      "v.dfm");
  const auto& props = root.properties;
  ASSERT_EQ(props.size(), 9u);
  EXPECT_EQ(props[0].value.kind, K::String);
  // Quoted parts, the #13#10 character codes and a '+' continued onto the next line join into one
  // string: 'a', CR, LF, 'b', 'c'.
  EXPECT_EQ(props[0].value.text, "a\r\nbc");
  EXPECT_EQ(props[1].value.kind, K::Integer);
  // $1F is 31, negated by the leading minus; the hex flag records how the number was written.
  EXPECT_EQ(props[1].value.integer, -31);
  EXPECT_TRUE(props[1].value.hex);
  EXPECT_EQ(props[2].value.kind, K::Float);
  EXPECT_DOUBLE_EQ(props[2].value.real, 1500);
  EXPECT_EQ(props[3].value.kind, K::Ident);
  // A dotted name after '=' is kept as one identifier, dots included.
  EXPECT_EQ(props[3].value.text, "Form1.Button1");
  EXPECT_EQ(props[4].value.kind, K::Set);
  ASSERT_EQ(props[4].value.items.size(), 2u);
  EXPECT_EQ(props[4].value.items[1].text, "itDefault");
  // Set elements keep their own places: '[' is at column 9 and itFull fills 10 to 15, so after the
  // comma and blank itDefault starts at 18.
  EXPECT_EQ(props[4].value.items[1].pos.column, 18);
  EXPECT_EQ(props[5].value.kind, K::Set);
  EXPECT_TRUE(props[5].value.items.empty());
  const FormValue& list = props[6].value;
  ASSERT_EQ(list.kind, K::List);
  // List items are separated by blanks alone: 'a', 12, x and the nested ( 1 ) make four.
  ASSERT_EQ(list.items.size(), 4u);
  EXPECT_EQ(list.items[1].integer, 12);
  EXPECT_EQ(list.items[2].kind, K::Ident);
  EXPECT_EQ(list.items[3].kind, K::List);
  const FormValue& coll = props[7].value;
  ASSERT_EQ(coll.kind, K::Collection);
  ASSERT_EQ(coll.collection.size(), 2u);
  ASSERT_EQ(coll.collection[0].properties.size(), 1u);
  EXPECT_EQ(coll.collection[0].properties[0].path, "A");
  EXPECT_TRUE(coll.collection[1].properties.empty());
  EXPECT_EQ(props[8].value.kind, K::Binary);
  // Binary digits are read in pairs across line breaks and in either case: 0A, 0b and 0C give
  // three bytes.
  EXPECT_EQ(props[8].value.bytes, (std::vector<uint8_t>{0x0A, 0x0B, 0x0C}));
}

TEST(FormParser, NestedListsOfPropertiesStayApart) {
  // Objects and collection items nest within one another; each keeps its
  // own properties, in the order of the text.
  FormObject root = ParseFormText(
      "object F: TForm\n"
      "  A = 1\n"
      "  Coll = <\n"
      "    item\n"
      "      B = 2\n"
      "      Inner = < item C = 3 D = 4 end item end >\n"
      "      E = 5\n"
      "    end>\n"
      "  G = 6\n"
      "  object X: TButton\n"
      "    H = 7\n"
      "    object Y: TButton\n"
      "    end\n"
      "  end\n"
      "  object Z: TButton\n"
      "    I = 8\n"
      "  end\n"
      "end\n",
      "n.dfm");
  // Prints each property as path=integer; collection values print 0, as Coll=0 and Inner=0 show,
  // so for them only their place in the order is checked.
  const auto paths = [](const std::vector<FormProperty>& props) {
    std::vector<std::string> out;
    for (const FormProperty& p : props) out.push_back(p.path + "=" + std::to_string(p.value.integer));
    return out;
  };
  using Paths = std::vector<std::string>;
  EXPECT_EQ(paths(root.properties), (Paths{"A=1", "Coll=0", "G=6"}));
  const FormValue::Item& item = root.properties[1].value.collection.at(0);
  EXPECT_EQ(paths(item.properties), (Paths{"B=2", "Inner=0", "E=5"}));
  // This collection sits on one line: properties and items need no line breaks between them.
  const auto& inner = item.properties[1].value.collection;
  ASSERT_EQ(inner.size(), 2u);
  EXPECT_EQ(paths(inner[0].properties), (Paths{"C=3", "D=4"}));
  EXPECT_TRUE(inner[1].properties.empty());
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(paths(root.children[0].properties), (Paths{"H=7"}));
  EXPECT_TRUE(root.children[0].children.at(0).properties.empty());
  EXPECT_EQ(paths(root.children[1].properties), (Paths{"I=8"}));
}

TEST(FormParser, BoundsNesting) {
  auto lists = [](int depth) {
    return "object F: TForm\n  L = " + std::string(static_cast<size_t>(depth), '(') +
           std::string(static_cast<size_t>(depth), ')') + "\nend\n";
  };
  // The root is level 1 and its property's value level 2: 255 lists fit.
  EXPECT_NO_THROW(ParseFormText(lists(FormParser::kMaxDepth - 1), "n.dfm"));
  // Both the first depth past the limit and a far larger one fail the same way, at the first '('
  // past the limit.
  for (int depth : {FormParser::kMaxDepth, 100000}) {
    SCOPED_TRACE(depth);
    try {
      ParseFormText(lists(depth), "n.dfm");
      ADD_FAILURE() << "parsed";
    } catch (const EFormError& e) {
      EXPECT_EQ(e.Reason(), "Nesting deeper than 256 levels");
      EXPECT_EQ(e.Line(), 2);
      // '  L = ' takes columns 1 to 6, so the first '(' is at column 7 and the nth at 6 + n.
      EXPECT_EQ(e.Column(), 6 + FormParser::kMaxDepth);  // the 256th '('
    }
  }
}

TEST(FormParser, RefusesBadSyntaxAtItsPlace) {
  struct Case {
    const char* text;
    int line, column;
    const char* reason;
  };
  const Case cases[] = {
      {"object : TForm\nend", 1, 8, "Expected a component name or class name but found ':'"},
      {"object F: 'x'\nend", 1, 11, "Expected a class name but found a string"},
      {"object F: TForm\n  12 = 3\nend", 2, 3, "Expected a property, an object or 'end' but found '12'"},
      {"object F: TForm\n  A. = 3\nend", 2, 6, "Expected a property name after '.' but found '='"},
      {"object F: TForm\n  A = \nend", 3, 1, "Expected a value but found 'end'"},
      {"object F: TForm\n  A = )\nend", 2, 7, "Expected a value but found ')'"},
      {"object F: TForm\n  A = [1]\nend", 2, 8, "Expected a set element but found '1'"},
      {"object F: TForm\n  A = x.'s'\nend", 2, 9, "Expected a name after '.' but found a string"},
      {"object F: TForm\n  A = < item B = 1\n", 3, 1, "Missing 'end' of the item opened at line 2"},
      {"object F: TForm\n  A = < item 1 end >\nend", 2, 14, "Expected a property or 'end' but found '1'"},
      {"object F: TForm\n  A = <\n", 3, 1, "Missing '>' of the collection opened at line 2"},
      {"object F: TForm\nend\nobject G: TForm\nend", 3, 1, "Unexpected 'object' after the end of the root object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseFormText(c.text, "s.dfm");
      // ADD_FAILURE rather than FAIL lets the loop go on to the remaining cases after one that
      // parses.
      ADD_FAILURE() << "parsed";
    } catch (const EFormError& e) {
      EXPECT_EQ(e.Line(), c.line);
      EXPECT_EQ(e.Column(), c.column);
      EXPECT_EQ(e.Reason(), c.reason);
    }
  }
}

}  // namespace
}  // namespace wenmoor
