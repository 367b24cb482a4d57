// Language lines as a script stores them and as files hold them: parsing on
// every change, loading, and the German texts shipped with the framework.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/shipped_language.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/form_error.h"
#include "platform/rtl/form_reader.h"
#include "platform/rtl/form_writer.h"
#include "platform/rtl/stream.h"
#include "platform/ui/buttons.h"
#include "platform/ui/forms.h"
#include "support/temp_prefix.h"
#include "translation/cmp_TTranslateControls.h"
#include "translation/cmp_TTranslator.h"

namespace wenmoor {
namespace {

// Collects the GLID of each parsed text in the order Elements() holds them, so one comparison
// checks both which texts were parsed and their order. Memos are kept apart from these, so the
// "#9;" memo below never shows up here.
std::vector<int32_t> Glids(const TLanguage& l) {
  std::vector<int32_t> out;
  for (const auto& e : l.Elements()) out.push_back(e->GLID());
  return out;
}

// "#9;" opens a memo with GLID 9, and the lines up to a lone "#" are its body. Until that "#"
// arrives, the memo is absent from Memos() while the plain text "1;eins" is already parsed.
TEST(LanguageLinesTest, ElementsFollowEveryChangeOfTheLines) {
  auto translator = CreateUnowned<TTranslator>();
  TLanguage& l = *translator->Lg<wlGerman>();
  TLangFormatStrings& s = *l.Strings();
  s.Add("1;eins");
  s.Add("#9;");
  EXPECT_EQ(Glids(l), (std::vector<int32_t>{1}));
  EXPECT_TRUE(l.Memos().empty()) << "an open memo is not there yet";
  s.Add("Zeile");
  s.Add("#");
  ASSERT_EQ(l.Memos().size(), 1u);
  EXPECT_EQ(l.FindMemoByGLID(9)->Lines()->Lines(), std::vector<std::string>{"Zeile"});
  s.Insert(0, "2;zwei");
  EXPECT_EQ(Glids(l), (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(l.FindStringByGLID(1)->Line(), 1);
  // A deleted text is gone at once, and the lines after it move up.
  s.Delete(0);
  EXPECT_EQ(l.FindStringByText("zwei"), nullptr);
  EXPECT_EQ(l.FindStringByGLID(1)->Line(), 0);
  EXPECT_EQ(l.FindMemoByGLID(9)->Line(), 1);
  // So is a text replaced in place.
  s.Put(0, "1;Eins");
  EXPECT_EQ(l.FindStringByGLID(1)->Text(), "Eins");
  EXPECT_EQ(l.FindStringByGLID(1)->Language(), &l);
  // After the delete and put, the four lines are "1;Eins", "#9;", "Zeile", "#". Moving index 0 to
  // 3 puts the text last. Index 4 is out of range, so the second move throws and the count stays
  // 4.
  s.Move(0, 3);
  EXPECT_EQ(l.FindStringByGLID(1)->Line(), 3);
  EXPECT_THROW(s.Move(0, 4), EListError);
  EXPECT_EQ(s.Count(), 4);
  s.AddStrings(TStringList{"#8", "acht", "#"});
  EXPECT_EQ(l.FindMemoByGLID(8)->Line(), 4);
  s.Clear();
  EXPECT_TRUE(l.Elements().empty());
  EXPECT_TRUE(l.Memos().empty());

  // While AutoParse is off nothing is parsed; Parse then does it.
  l.SetAutoParse(false);
  s.Add("5;fünf");
  EXPECT_TRUE(l.Elements().empty());
  l.SetAutoParse(true);
  l.Parse();
  EXPECT_EQ(Glids(l), (std::vector<int32_t>{5}));
}

// "x" is memo text inside the open memo #3, so it parses. "zwei" lands at index 4, after the memo
// is closed, and has no GLID. The message counts that index from zero. The bad line is still
// stored (count 5), but every element and memo is dropped.
TEST(LanguageLinesTest, ABadLineEmptiesTheLanguageButKeepsItsLines) {
  auto translator = CreateUnowned<TTranslator>();
  TLanguage& l = *translator->Lg<wlGerman>();
  l.Strings()->SetLines({"1;eins", "#3;", "x", "#"});
  ASSERT_EQ(l.Elements().size(), 1u);
  try {
    l.Strings()->Add("zwei");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "The 4'th string (zwei) does not have the proper format of GLID;Text or .GLID;");
  }
  EXPECT_EQ(l.Strings()->Count(), 5);
  EXPECT_TRUE(l.Elements().empty());
  EXPECT_TRUE(l.Memos().empty());

  // A failed bulk change leaves AutoParse on; the next change parses again.
  TStringList bad{"#"};
  EXPECT_THROW(l.Strings()->Assign(bad), Exception);
  EXPECT_TRUE(l.AutoParse());
  l.Strings()->SetLines({"7;sieben"});
  EXPECT_EQ(Glids(l), (std::vector<int32_t>{7}));
}

TEST(LanguageLinesTest, LoadedFromFilesWithTheFileNamedInErrors) {
  test::TempPrefix prefix;
  prefix.WriteFile("C:\\lang\\wnmiGerman.txt", "\xEF\xBB\xBF* Deutsch\r\n6;Abbrechen\r\n#2\r\nZeile\r\n#\r\n");
  prefix.WriteFile("C:\\lang\\bad.txt", "6;Abbrechen\n#\n");
  auto translator = CreateUnowned<TTranslator>();
  TLanguage& l = *translator->Lg<wlGerman>();
  l.Strings()->LoadFromFile("C:\\lang\\" + l.FileName());
  EXPECT_EQ(l.Strings()->Strings(0), "* Deutsch") << "the byte order mark is no text";
  EXPECT_EQ(l.FindStringByGLID(6)->Text(), "Abbrechen");
  EXPECT_NE(l.FindMemoByGLID(2), nullptr);
  try {
    l.Strings()->LoadFromFile("C:\\lang\\bad.txt");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "C:\\lang\\bad.txt: Found the end of memo marker # at line 1. Was not in a memo however");
  }
  EXPECT_THROW(l.Strings()->LoadFromFile("C:\\lang\\missing.txt"), EFOpenError);
}

// A form script whose translator holds English and German lines and a German font override and
// targets German. CancelBtn carries GLID 6, so translating it swaps its caption for German text 6.
constexpr const char* kScript = R"(object MainForm: TForm
  Caption = 'Setup'
  object MainTranslator: TTranslator
    lgEnglish.Strings.Strings = (
      '5;Next >'
      '6;Cancel')
    lgGerman.Font.Name = 'Tahoma'
    lgGerman.FontOverride = True
    lgGerman.Strings.Strings = (
      '* Deutsch'
      '5;Weiter >'
      '6;Abbrechen')
    TranslateIntoLanguage = wlGerman
  end
  object CancelBtn: TTranslateBitBtn
    Caption = 'Cancel'
    GLID = 6
  end
end
)";

// The German lines are parsed while the script is read. Reading the script also makes this
// translator the one MainTranslator() returns. TranslateForm returns the target language, and the
// button gets "Abbrechen". Writing back omits the read-only LanguageIdent and any language with no
// lines. Reading the written text again yields the same German lines and target.
TEST(LanguageLinesTest, AScriptCarriesTheLanguagesAndIsWrittenBackTheSame) {
  ComponentPtr<> form = ReadComponentFromText(kScript, "main.dfm");
  auto* translator = dynamic_cast<TTranslator*>(form->FindComponent("MainTranslator"));
  ASSERT_NE(translator, nullptr);
  EXPECT_EQ(MainTranslator(), translator);
  EXPECT_EQ(translator->TranslateIntoLanguage(), wlGerman);
  const TLanguage& german = *translator->Lg<wlGerman>();
  EXPECT_EQ(Glids(german), (std::vector<int32_t>{5, 6})) << "parsed as the lines were read";
  EXPECT_TRUE(german.FontOverride());
  EXPECT_EQ(german.Font()->Name(), "Tahoma");
  EXPECT_EQ(TranslateForm(wlEnglish, form.get()), wlGerman);
  EXPECT_EQ(static_cast<TControl*>(form->FindComponent("CancelBtn"))->Caption(), "Abbrechen");

  const std::string written = WriteComponentToText(*ReadComponentFromText(kScript, "main.dfm"));
  EXPECT_NE(written.find("lgGerman.Strings.Strings = ("), std::string::npos) << written;
  EXPECT_EQ(written.find("LanguageIdent"), std::string::npos) << "read-only";
  EXPECT_EQ(written.find("lgFrench.Strings"), std::string::npos) << "a language without lines has none written";
  ComponentPtr<> again = ReadComponentFromText(written, "again.dfm");
  auto* t2 = dynamic_cast<TTranslator*>(again->FindComponent("MainTranslator"));
  EXPECT_EQ(t2->Lg<wlGerman>()->Strings()->Lines(), german.Strings()->Lines());
  EXPECT_EQ(t2->TranslateIntoLanguage(), wlGerman);
}

// The 13 characters replaced are exactly "'6;Abbrechen'", which leaves "Abbrechen" with no GLID at
// index 2 of the German lines ("* Deutsch" is index 0). The form error adds the script name and a
// line number to the language message.
TEST(LanguageLinesTest, ABadLineInAScriptNamesTheFileAndLine) {
  std::string text = kScript;
  text.replace(text.find("'6;Abbrechen'"), 13, "'Abbrechen'");
  try {
    ReadComponentFromText(text, "main.dfm");
    FAIL() << "no error";
  } catch (const EFormError& e) {
    EXPECT_NE(std::string(e.what()).find("main.dfm"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("The 2'th string (Abbrechen)"), std::string::npos) << e.what();
    EXPECT_GT(e.Line(), 0);
  }
}

// Every English text must have a German one with a different text and the same placeholders. The
// equal element counts show German has no extra texts.
TEST(ShippedLanguagesTest, GermanCoversEveryEnglishTextAndTranslatesAWizardPage) {
  auto translator = CreateUnowned<TTranslator>();
  TLanguage& english = *translator->Lg<wlEnglish>();
  TLanguage& german = *translator->Lg<wlGerman>();
  english.Strings()->SetLines(test::ShippedLines(english.FileName()));
  german.Strings()->SetLines(test::ShippedLines(german.FileName()));
  // The texts of the standard dialogs' controls.
  for (int32_t glid : {2, 3, 4, 5, 6, 8, 10, 11, 12, 14, 15, 16, 26, 38, 45, 46, 47, 48, 49, 52, 60, 72, 85, 86, 87, 88})
    EXPECT_NE(english.FindStringByGLID(glid), nullptr) << glid;
  for (const auto& e : english.Elements()) {
    const TLanguageString* de = german.FindStringByGLID(e->GLID());
    ASSERT_NE(de, nullptr) << e->GLID();
    EXPECT_NE(de->Text(), e->Text()) << e->GLID();
    // Placeholders survive the translation in number and kind.
    auto marks = [](const std::string& s) {
      std::string m;
      // Keeps the character after each '%'. "Please insert disk #%d" gives "d", and "%%" gives "%"
      // and skips the second sign, so a "%%" in the text is not read as a placeholder.
      for (size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '%') m += s[++i];
      return m;
    };
    EXPECT_EQ(marks(de->Text()), marks(e->Text())) << e->GLID();
  }
  EXPECT_EQ(english.Elements().size(), german.Elements().size());

  // The page and the "&Browse" button have no GLID, yet both are translated, so they are matched
  // by their English text. The label and the Next button are matched by GLID 85 and 5.
  auto page = CreateUnowned<TForm>();
  page->SetCaption("Choose Destination Location");
  auto* label = Create<TTranslateLabel>(page.get());
  label->SetCaption("Which directory do you want to install this program into?");
  label->SetGLID(85);
  auto* next = Create<TTranslateBitBtn>(page.get());
  next->SetCaption("Next >");
  next->SetGLID(5);
  auto* browse = Create<TBitBtn>(page.get());
  browse->SetCaption("&Browse");
  translator->SetTranslateIntoLanguage(wlGerman);
  EXPECT_EQ(translator->TranslateComponent(wlEnglish, page.get()), wlGerman);
  EXPECT_EQ(page->Caption(), "Zielverzeichnis wählen");
  EXPECT_EQ(label->Caption(), "In welches Verzeichnis soll dieses Programm installiert werden?");
  EXPECT_EQ(next->Caption(), "Weiter >");
  EXPECT_EQ(browse->Caption(), "&Durchsuchen");
  // IException formats its arguments into the translated text. EAIUserAbort keeps the English
  // text.
  EXPECT_EQ(IException("Please insert disk #%d", 2).Message(), "Bitte legen Sie Diskette Nr. 2 ein");
  // The user's abort keeps its text in every language; other errors of the
  // script objects speak German.
  EXPECT_EQ(EAIUserAbort().Message(), "Installation aborted by the user");
  EXPECT_EQ(IException("Could not reboot windows. Please manually reboot windows.").Message(),
            "Windows konnte nicht neu gestartet werden. Bitte starten Sie Windows von Hand neu.");
}

}  // namespace
}  // namespace wenmoor
