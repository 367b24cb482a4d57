// How a group describes itself to a dialog (DialogOptions): every option a
// script may set, the icon included, is read from the form text and written
// back unchanged; an icon that is no icon file is refused with its place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/script_fixture.h"
#include "platform/rtl/form_error.h"
#include "platform/rtl/form_reader.h"
#include "platform/rtl/form_writer.h"
#include "script/cmp_TFileContainer.h"

namespace wenmoor {
namespace {

using GroupOptionsTest = testing::ScriptFixture;

// A 16 × 16 icon file: the directory (one image) and a 4-byte image.
const std::vector<uint8_t> kIcon = {0x00, 0x00, 0x01, 0x00, 0x01, 0x00,                          // ICONDIR
                                    0x10, 0x10, 0x00, 0x00, 0x01, 0x00, 0x20, 0x00,              // entry ...
                                    0x04, 0x00, 0x00, 0x00, 0x16, 0x00, 0x00, 0x00,              // size, offset
                                    0xDE, 0xAD, 0xBE, 0xEF};

// Turns each byte into two upper-case hex digits, high half first, so a byte of 0xDE gives "DE";
// an empty vector gives an empty string.
std::string Hex(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (uint8_t b : bytes) {
    // The shift keeps the upper four bits and the mask keeps the lower four, so each index stays
    // within the sixteen digits.
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 15]);
  }
  return hex;
}

// Builds a form text with one group whose icon data is the given hex; the data property sits on
// the sixth line of this text, which is the line the refusal test expects an error on.
std::string Script(const std::string& icon_hex) {
  return "object MainForm: TForm\n"
         "  object Tools: TInstallGroup\n"
         "    DialogOptions.AllowChangeDir = False\n"
         "    DialogOptions.Description.Strings = (\n"
         "      'The tools')\n"
         "    DialogOptions.SmallIcon.Data = {\n"
         "      " + icon_hex + "}\n"
         "    DialogOptions.ShowRegardlessOfInclude = False\n"
         "  end\n"
         "end\n";
}

TEST_F(GroupOptionsTest, EveryOptionIsReadAndWrittenBack) {
  // The form's component list is where FindComponent looks the group up by its script name
  // afterwards.
  ReadRootComponentFromText(Script(Hex(kIcon)), "group.dfm", *form());
  auto* group = dynamic_cast<TInstallGroup*>(form()->FindComponent("Tools"));
  ASSERT_NE(group, nullptr);
  const TInstallGroupDialogOptions& options = *group->DialogOptions();
  EXPECT_FALSE(options.AllowChangeDir());
  // The script never sets AllowExcludeInclude, so this checks that its default is true.
  EXPECT_TRUE(options.AllowExcludeInclude());
  // The single quoted string in the list is expected back with a CRLF line ending.
  EXPECT_EQ(options.Description()->Text(), "The tools\r\n");
  EXPECT_FALSE(options.ShowRegardlessOfInclude());
  EXPECT_EQ(options.SmallIcon()->Data(), kIcon);
  EXPECT_EQ(options.SmallIcon()->Width(), 16);
  EXPECT_EQ(options.SmallIcon()->Height(), 16);

  const std::string written = WriteComponentToText(*form());
  // Checks that the writer uses the same layout as Script: the data on its own line, six spaces
  // in, closed by the brace.
  EXPECT_NE(written.find("DialogOptions.SmallIcon.Data = {\n      " + Hex(kIcon) + "}"), std::string::npos)
      << written;
  // A fresh form, so the copy cannot be confused with the group already loaded into form().
  auto again = CreateUnowned<TForm>();
  ReadRootComponentFromText(written, "written.dfm", *again);
  auto* copy = dynamic_cast<TInstallGroup*>(again->FindComponent("Tools"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->DialogOptions()->SmallIcon()->Data(), kIcon);
  EXPECT_EQ(copy->DialogOptions()->Description()->Text(), "The tools\r\n");
}

TEST_F(GroupOptionsTest, DataThatIsNoIconFileIsRefusedWithItsPlace) {
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
  };
  // Differs from kIcon only in the byte at index 2.
  std::vector<uint8_t> cursor = kIcon;
  cursor[2] = 2;
  std::vector<uint8_t> past_end = kIcon;
  past_end[14] = 5;  // the image would reach one byte beyond the file
  const Case cases[] = {
      {"a bitmap", {'B', 'M', 0, 0, 0, 0, 0, 0}},
      {"a cursor", cursor},
      {"no images", {0, 0, 1, 0, 0, 0}},
      {"an image beyond the end", past_end},
      {"a cut directory", std::vector<uint8_t>(kIcon.begin(), kIcon.begin() + 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A separate form per case, so a partly loaded case leaves nothing behind for the next.
    auto target = CreateUnowned<TForm>();
    try {
      ReadRootComponentFromText(Script(Hex(c.data)), "group.dfm", *target);
      ADD_FAILURE() << "loaded";
    } catch (const EFormError& e) {
      EXPECT_EQ(e.Line(), 6);
      EXPECT_NE(e.Reason().find("Icon image is not valid"), std::string::npos) << e.Reason();
    }
  }
}

}  // namespace
}  // namespace wenmoor
