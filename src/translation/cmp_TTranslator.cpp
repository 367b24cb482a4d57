/*
 * Translates the captions and string properties of components between the languages of a fixed
 * table, using numeric ids (GLIDs) shared by all languages. Each TTranslator owns one TLanguage
 * per row of kLanguages. Each language keeps its text in a TLangFormatStrings, and every change to
 * that text re-parses it into strings and memos. A text is translated by finding it in the source
 * language, taking its GLID and looking that GLID up in the target language; at any miss the text
 * itself is returned. The first translator made becomes the main one, which the free functions at
 * the end use and which localizes the framework's English messages until it is destroyed.
 */
#include "translation/cmp_TTranslator.h"

#include <array>
#include <exception>
#include <utility>

#include "platform/rtl/ansi_strings.h"
#include "platform/rtl/cleanup.h"
#include "platform/rtl/localize.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/choices.h"
#include "platform/ui/edits.h"
#include "platform/ui/forms.h"
#include "platform/ui/labels.h"
#include "platform/win/file_stream.h"
#include "platform/win/user_locale.h"
#include "translation/cmp_TTranslateControls.h"

namespace wenmoor {
namespace {

// One row per supported language; the table decides which TLanguage objects a translator creates,
// their resource and file names, and the font a control gets for the language.
struct LanguageRow {
  TWnmrLanguage ident;
  const char* name;  // file "wnmi<name>.txt", property "lg<name>"
  const char* resource;
  TFontCharset charset;
  const char* face;
  // The smallest point size ApplyLanguageFont leaves a control's font at for this language; a
  // larger size is kept as it is.
  int min_size;
};

// The face names of the far-eastern languages are byte strings in the code
// pages of their languages, used as they are.
constexpr const char* kChineseFace = "\xB7\x73\xB2\xD3\xA9\xFA\xC5";
constexpr const char* kJapaneseFace = "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";
constexpr const char* kKoreanFace = "\xB9\xD9\xC5\xC1";

// Hebrew has its character set but no face of its own: Arial carries the
// Hebrew letters, at the size of the other Western languages.
constexpr std::array<LanguageRow, 21> kLanguages = {{
    {wlChineseSimplified, "ChineseSimplified", "BM_LANG_SIMPCHINESE", GB2312_CHARSET, kChineseFace, 9},
    {wlChineseTraditional, "ChineseTraditional", "BM_LANG_CHINESE_TRADITIONAL", CHINESEBIG5_CHARSET, kChineseFace, 9},
    {wlCzech, "Czech", "BM_LANG_CZECH", EASTEUROPE_CHARSET, "Arial", 8},
    {wlDanish, "Danish", "BM_LANG_DANISH", ANSI_CHARSET, "Arial", 8},
    {wlDutch, "Dutch", "BM_LANG_DUTCH", ANSI_CHARSET, "Arial", 8},
    {wlEnglish, "English", "BM_LANG_ENGLISH", ANSI_CHARSET, "Arial", 8},
    {wlFrench, "French", "BM_LANG_FRENCH", ANSI_CHARSET, "Arial", 8},
    {wlGerman, "German", "BM_LANG_GERMAN", ANSI_CHARSET, "MS Sans Serif", 8},
    {wlGreek, "Greek", "BM_LANG_GREEK", ANSI_CHARSET, "SGreek", 8},
    {wlHebrew, "Hebrew", "BM_LANG_HEBREW", HEBREW_CHARSET, "Arial", 8},
    {wlItalian, "Italian", "BM_LANG_ITALIAN", ANSI_CHARSET, "Arial", 8},
    {wlJapanese, "Japanese", "BM_LANG_JAPANESE", SHIFTJIS_CHARSET, kJapaneseFace, 9},
    {wlKorean, "Korean", "BM_LANG_KOREAN", HANGEUL_CHARSET, kKoreanFace, 9},
    {wlNorwegianBokmal, "NorwegianBokmal", "BM_LANG_NORWEGIAN_BOKMAL", ANSI_CHARSET, "Arial", 8},
    {wlNorwegianNynorsk, "NorwegianNynorsk", "BM_LANG_NORWEGIAN_NYNORSK", ANSI_CHARSET, "Arial", 8},
    {wlPolish, "Polish", "BM_LANG_POLISH", EASTEUROPE_CHARSET, "Arial", 8},
    {wlPortugese, "Portugese", "BM_LANG_PORTUGESE", EASTEUROPE_CHARSET, "Arial", 8},
    {wlRussian, "Russian", "BM_LANG_RUSSIAN", RUSSIAN_CHARSET, "Arial", 8},
    {wlSpanish, "Spanish", "BM_LANG_SPANISH", ANSI_CHARSET, "Arial", 8},
    {wlSwedish, "Swedish", "BM_LANG_SWEDISH", ANSI_CHARSET, "Arial", 8},
    {wlVietnamese, "Vietnamese", "BM_LANG_VIETNAMESE", VIETNAMESE_CHARSET, "Arial", 8},
}};

// Linear search of the table. An ident with no row, wlUser among them, raises Exception, so
// callers must resolve wlUser before reaching here.
const LanguageRow& RowOf(TWnmrLanguage ident) {
  for (const LanguageRow& row : kLanguages)
    if (row.ident == ident) return row;
  throw Exception("Unrecognized language");
}

// Holds the main translator: the first one constructed while the slot is empty, cleared again by
// that translator's destructor.
TTranslator*& MainSlot() {
  static TTranslator* main = nullptr;
  return main;
}

// The localizer that was installed before the main translator took over.
MessageLocalizer& PreviousLocalizer() {
  static MessageLocalizer previous;
  return previous;
}

}  // namespace

// ---------------------------------------------------------------------------
// Tables

TWnmrLanguage LanguageOfLangID(uint16_t lang_id) {
  // Splits a Windows LANGID into its 10-bit primary language and 6-bit sublanguage. For example,
  // 0x0804 gives primary 0x04 and sub 2, so Chinese Simplified, while 0x0404 (sub 1) gives Chinese
  // Traditional. Every primary language not listed, English included, falls back to wlEnglish.
  const unsigned primary = lang_id & 0x3FF;
  const unsigned sub = (lang_id >> 10) & 0x3F;
  switch (primary) {
    case 0x04: return sub == 1 ? wlChineseTraditional : wlChineseSimplified;
    case 0x05: return wlCzech;
    case 0x06: return wlDanish;
    case 0x07: return wlGerman;
    case 0x08: return wlGreek;
    case 0x0A: return wlSpanish;
    case 0x0C: return wlFrench;
    case 0x0D: return wlHebrew;
    case 0x10: return wlItalian;
    case 0x11: return wlJapanese;
    case 0x12: return wlKorean;
    case 0x13: return wlDutch;
    case 0x14: return sub == 1 ? wlNorwegianBokmal : wlNorwegianNynorsk;
    case 0x15: return wlPolish;
    case 0x16: return wlPortugese;
    case 0x19: return wlRussian;
    case 0x1D: return wlSwedish;
    case 0x2A: return wlVietnamese;
    default: return wlEnglish;
  }
}

TFontCharset CharsetOfLanguage(TWnmrLanguage language) { return RowOf(language).charset; }

// Face and minimum size of the language's row; like RowOf, it throws for an ident without a row.
LanguageFontRule FontRuleOfLanguage(TWnmrLanguage language) {
  const LanguageRow& row = RowOf(language);
  return {row.face, row.min_size};
}

// ---------------------------------------------------------------------------
// Elements

TLanguageMemo::TLanguageMemo(int32_t glid, TLanguage* language, int line, const std::vector<std::string>& lines)
    : TLanguageElement(glid, language, line), lines_(std::make_unique<TStringList>()) {
  lines_->SetLines(lines);
}

// ---------------------------------------------------------------------------
// TLangFormatStrings

template <class F>
void TLangFormatStrings::Bulk(F&& work) {
  // Auto-parsing is switched off so that a bulk change, which may reach Changed once per line, is
  // parsed once at the end rather than after every line. If the work throws, parsing is switched
  // back on but not run, so the elements of the last parse stay.
  language_->SetAutoParse(false);
  try {
    work();
  } catch (...) {
    language_->SetAutoParse(true);
    throw;
  }
  language_->SetAutoParse(true);
  language_->Parse();
}

// Every change that reaches Changed re-parses the language at once; inside Bulk the Parse call
// returns early because auto-parsing is off.
void TLangFormatStrings::Changed() {
  TStringList::Changed();
  language_->Parse();
}

void TLangFormatStrings::SetText(std::string_view text) {
  Bulk([&] { TStringList::SetText(text); });
}

void TLangFormatStrings::AddStrings(const TStrings& lines) {
  Bulk([&] {
    // Lines are added one at a time; Bulk keeps that to a single parse at the end.
    for (const std::string& line : lines.Items()) Add(line);
  });
}

// Both indices are checked before anything moves, so an out-of-range index changes nothing. For
// example, with lines [a, b, c], Move(0, 2) erases a to leave [b, c], then inserts it at 2 to give
// [b, c, a].
void TLangFormatStrings::Move(int from, int to) {
  for (int index : {from, to})
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (%d)", index);
  if (from == to) return;
  std::string line = std::move(items_[static_cast<size_t>(from)]);
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, std::move(line));
  Changed();
}

void TLangFormatStrings::SetLines(const std::vector<std::string>& lines) {
  Bulk([&] { TStringList::SetLines(lines); });
}

void TLangFormatStrings::Assign(const TPersistent& source) {
  Bulk([&] { TStringList::Assign(source); });
}

void TLangFormatStrings::LoadFromStream(TStream& stream) {
  // Reads from the current position to the end; the string is then shrunk to the count actually
  // read, in case the stream returns fewer bytes.
  std::string text(static_cast<size_t>(stream.Size() - stream.Position()), '\0');
  text.resize(static_cast<size_t>(stream.Read(text.data(), static_cast<int64_t>(text.size()))));
  std::string_view view(text);
  // A UTF-8 byte order mark is dropped so that it does not become part of the first line's text.
  if (view.starts_with("\xEF\xBB\xBF")) view.remove_prefix(3);
  SetText(view);
}

void TLangFormatStrings::LoadFromFile(std::string_view file_name) {
  TFileStream stream(file_name, fmOpenRead | fmShareDenyWrite);
  try {
    LoadFromStream(stream);
  } catch (const Exception& e) {
    // An error raised while reading or parsing is raised again with the file name in front, so it
    // names the file it came from.
    throw Exception("%s: %s", file_name, e.Message());
  }
}

// ---------------------------------------------------------------------------
// TLanguage

TLanguage::TLanguage(TTranslator* translator, TWnmrLanguage ident)
    : translator_(translator),
      resource_name_(RowOf(ident).resource),
      file_name_(std::string("wnmi") + RowOf(ident).name + ".txt"),
      font_(std::make_unique<TFont>()),
      ident_(ident),
      strings_(std::make_unique<TLangFormatStrings>(this)) {}

TLanguage::~TLanguage() = default;

void TLanguage::Parse() {
  // While a bulk change is under way, Parse does nothing; Bulk calls it again once auto-parsing is
  // back on.
  if (!auto_parse_) return;
  elements_.clear();
  memos_.clear();
  // Built aside, so that an error leaves the language empty.
  ParsedLanguageText parsed = ParseLanguageText(strings_->Items());
  for (ParsedLanguageString& s : parsed.strings)
    elements_.push_back(std::make_unique<TLanguageString>(s.glid, this, s.line, std::move(s.text)));
  for (const ParsedLanguageMemo& m : parsed.memos)
    memos_.push_back(std::make_unique<TLanguageMemo>(m.glid, this, m.line, m.lines));
}

// Case-insensitive match; the first match wins, so duplicate texts with different GLIDs all
// translate through the first one.
TLanguageString* TLanguage::FindStringByText(std::string_view text) const {
  for (const auto& e : elements_)
    if (AnsiSameText(e->Text(), text)) return e.get();
  return nullptr;
}

TLanguageString* TLanguage::FindStringByGLID(int32_t glid) const {
  for (const auto& e : elements_)
    if (e->GLID() == glid) return e.get();
  return nullptr;
}

// Memos match on their whole text, case and line breaks included, unlike strings, which match
// regardless of case.
TLanguageMemo* TLanguage::FindMemoByText(const TStrings& lines) const {
  const std::string wanted = lines.Text();
  for (const auto& m : memos_)
    if (m->Lines()->Text() == wanted) return m.get();
  return nullptr;
}

TLanguageMemo* TLanguage::FindMemoByGLID(int32_t glid) const {
  for (const auto& m : memos_)
    if (m->GLID() == glid) return m.get();
  return nullptr;
}

// ---------------------------------------------------------------------------
// TTranslator

TTranslator::TTranslator(TComponent* owner) : TComponent(owner) {
  // Every table row gets a language here, so LanguageByIdent finds every ident except wlUser.
  for (const LanguageRow& row : kLanguages) languages_.push_back(std::make_unique<TLanguage>(this, row.ident));
  // Only a translator made while no main one exists takes over the message localizer. The lambda
  // looks up the main translator at call time and treats every message as English.
  if (!MainSlot()) {
    MainSlot() = this;
    PreviousLocalizer() = SetMessageLocalizer([](std::string_view english) {
      TTranslator* main = MainTranslator();
      return main ? main->TranslateString(wlEnglish, english) : std::string(english);
    });
  }
}

TTranslator::~TTranslator() {
  if (MainSlot() == this) {
    MainSlot() = nullptr;
    // Restores the localizer saved at construction; a translator that never became main leaves it
    // untouched.
    SetMessageLocalizer(std::move(PreviousLocalizer()));
  }
}

// OnLanguageChange fires on every call, even when the language stays the same.
void TTranslator::SetTranslateIntoLanguage(TWnmrLanguage language) {
  translate_into_ = language;
  OnLanguageChange(this);
}

TLanguage* TTranslator::LanguageByIdent(TWnmrLanguage ident) const {
  for (const auto& l : languages_)
    if (l->LanguageIdent() == ident) return l.get();
  return nullptr;
}

// Maps the user's default LANGID through LanguageOfLangID. Any std::exception on the way yields
// null, which callers treat as no language, so texts stay untranslated.
TLanguage* TTranslator::SystemLanguage() const {
  try {
    return LanguageByIdent(LanguageOfLangID(platform::GetUserDefaultLangID()));
  } catch (const std::exception&) {
    return nullptr;
  }
}

// wlUser stands for the user's system language; every other ident selects its own TLanguage.
TLanguage* TTranslator::Resolve(TWnmrLanguage ident) const {
  return ident == wlUser ? SystemLanguage() : LanguageByIdent(ident);
}

TLanguage* TTranslator::TargetLanguage() const { return Resolve(translate_into_); }

// Two lookups: the text is found in the source language to get its GLID, then that GLID in the
// target. A missing source language, an unknown text or a GLID absent from the target each return
// the text unchanged.
std::string TTranslator::TranslateString(TWnmrLanguage source, std::string_view text) const {
  const TLanguage* from = Resolve(source);
  if (!from) return std::string(text);
  const TLanguageString* found = from->FindStringByText(text);
  if (!found) return std::string(text);
  return TranslateGLID(found->GLID(), text);
}

std::string TTranslator::TranslateGLID(int32_t glid, std::string_view text) const {
  const TLanguage* to = TargetLanguage();
  const TLanguageString* found = to ? to->FindStringByGLID(glid) : nullptr;
  return found ? found->Text() : std::string(text);
}

void TTranslator::TranslateLines(TWnmrLanguage source, const TStrings& lines, TStrings& result) const {
  // result starts as a copy of lines, so it holds the original whenever the memo or its
  // translation is not found.
  result.Assign(lines);
  const TLanguage* from = Resolve(source);
  const TLanguageMemo* memo = from ? from->FindMemoByText(lines) : nullptr;
  if (!memo) return;
  const TLanguage* to = TargetLanguage();
  if (const TLanguageMemo* translated = to ? to->FindMemoByGLID(memo->GLID()) : nullptr)
    result.Assign(*translated->Lines());
}

void TTranslator::TranslateProperties(TWnmrLanguage source, TComponent& component) {
  for (const TPropInfo* p : component.ClassType().Properties()) {
    // Skipped: non-string properties, properties with no setter, the component's Name, and blank
    // values.
    if (p->kind != TTypeKind::String || !p->set_string || SameText(p->name, "NAME")) continue;
    const std::string value = p->get_string(component);
    if (IsBlank(value)) continue;
    // Only a text that changes is set: setters of other string properties
    // (paths, names of files) need not run again for their own value.
    std::string translated = TranslateString(source, value);
    if (translated != value) p->set_string(component, translated);
  }
  if (auto* memo = dynamic_cast<TCustomMemo*>(&component)) {
    TStringList result;
    TranslateLines(source, *memo->Lines(), result);
    // The lines are assigned back only when they differ, sparing the memo a change that alters
    // nothing.
    if (!(result == *memo->Lines())) memo->Lines()->Assign(result);
  } else if (auto* group = dynamic_cast<TCustomRadioGroup*>(&component)) {
    TStrings* items = group->Items();
    for (int i = 0; i < items->Count(); ++i) {
      std::string translated = TranslateString(source, items->Strings(i));
      if (translated != items->Strings(i)) items->Put(i, std::move(translated));
    }
  }
}

TWnmrLanguage TTranslator::TranslateComponent(TWnmrLanguage source, TComponent* component) {
  // A null component returns the source language unchanged.
  if (!component) return source;
  // A label does not size itself to each intermediate text; it takes the
  // size of its final caption when its automatic sizing comes back.
  auto* label = dynamic_cast<TCustomLabel*>(component);
  const bool auto_size = label && label->AutoSize();
  if (label) label->SetAutoSize(false);
  WithCleanup(
      [&] {
        // GLIDOf chooses the path. A positive id translates the caption directly by that id, and
        // the component is treated as a TControl. A negative id leaves the component's own texts
        // as they are. Zero translates its string properties by text. Children are visited in
        // every case except child forms.
        const int32_t glid = GLIDOf(*component);
        if (glid != 0) {
          if (glid > 0) {
            auto& control = static_cast<TControl&>(*component);
            control.SetCaption(TranslateGLID(glid, control.Caption()));
          }
        } else {
          TranslateProperties(source, *component);
        }
        for (int i = 0; i < component->ComponentCount(); ++i) {
          TComponent* child = component->Components(i);
          if (!dynamic_cast<TCustomForm*>(child)) TranslateComponent(source, child);
        }
      },
      [&] {
        if (label) label->SetAutoSize(auto_size);
      });

  const TLanguage* target = TargetLanguage();
  // The language reported is the target only when it exists and has text; otherwise it stays the
  // source, which the caller can pass as the source of a later call.
  const TWnmrLanguage result = (!target || target->Strings()->Empty()) ? source : translate_into_;
  // A windowed control is laid out again once its texts have changed.
  if (auto* win = dynamic_cast<TWinControl*>(component)) win->Realign();
  return result;
}

TWnmrLanguage TTranslator::TranslateComponentInto(TWnmrLanguage source, TWnmrLanguage target,
                                                  TComponent* component) {
  // The target is swapped in only for this call; WithCleanup restores it even when translation
  // throws.
  const TWnmrLanguage previous = std::exchange(translate_into_, target);
  TWnmrLanguage result = source;
  WithCleanup([&] { result = TranslateComponent(source, component); }, [&] { translate_into_ = previous; });
  return result;
}

void TTranslator::SetControlFont(TControl* control, bool force) {
  if (!control) return;
  const TLanguage* language = TargetLanguage();
  if (!language) return;
  // A target with no text of its own is given the English font instead, unless force asks for the
  // target's font.
  if (language->Strings()->Empty() && !force) language = LanguageByIdent(wlEnglish);
  ApplyLanguageFont(control, *language);
}

void TTranslator::SetControlFontIn(TWnmrLanguage language, TControl* control, bool force) {
  const TWnmrLanguage previous = std::exchange(translate_into_, language);
  WithCleanup([&] { SetControlFont(control, force); }, [&] { translate_into_ = previous; });
}

// ---------------------------------------------------------------------------
// Fonts and the main translator

void ApplyLanguageFont(TControl* control, const TLanguage& language) {
  if (!control) return;
  TFont font;
  // An overriding font is copied whole. Otherwise the control keeps its font and only the charset,
  // face and minimum size change. For example, a size 8 font in Japanese becomes size 9, while a
  // size 12 font stays 12.
  if (language.FontOverride()) {
    font.Assign(*language.Font());
  } else {
    const LanguageFontRule rule = FontRuleOfLanguage(language.LanguageIdent());
    font.Assign(*control->Font());
    font.SetCharSet(CharsetOfLanguage(language.LanguageIdent()));
    font.SetName(rule.face);
    if (font.Size() < rule.min_size) font.SetSize(rule.min_size);
  }
  control->SetFont(font);
  // Child controls get the same treatment, each starting from its own current font.
  if (auto* win = dynamic_cast<TWinControl*>(control))
    for (int i = 0; i < win->ControlCount(); ++i) ApplyLanguageFont(win->Controls(i), language);
}

TTranslator* MainTranslator() { return MainSlot(); }

// These free functions do nothing, or return current unchanged, when no main translator exists.
void SetFormFont(TControl* form) {
  if (TTranslator* t = MainTranslator()) t->SetControlFont(form, false);
}

void SetFormFontIn(TWnmrLanguage language, TControl* form) {
  if (TTranslator* t = MainTranslator()) t->SetControlFontIn(language, form, false);
}

TWnmrLanguage TranslateForm(TWnmrLanguage current, TComponent* form) {
  TTranslator* t = MainTranslator();
  return t ? t->TranslateComponent(current, form) : current;
}

TWnmrLanguage TranslateFormInto(TWnmrLanguage current, TWnmrLanguage target, TComponent* form) {
  TTranslator* t = MainTranslator();
  return t ? t->TranslateComponentInto(current, target, form) : current;
}

// ---------------------------------------------------------------------------
// Published properties

WENMOOR_REGISTER_CLASS(TLangFormatStrings) { c.Lines("Strings", &T::StoredLines, &T::SetLines); }

WENMOOR_REGISTER_CLASS(TLanguage) {
  c.Object("Font", &T::Font);
  // FontOverride defaults to false, so a script writes it only to replace the computed font with
  // the language's own Font.
  c.Prop("FontOverride", &T::FontOverride, &T::SetFontOverride).Default(false);
  c.Prop("LanguageIdent", &T::LanguageIdent);
  c.Object("Strings", &T::Strings);
}

WENMOOR_REGISTER_CLASS(TTranslator) {
  // Each lg property exposes the language of one table row, so a script sets a language's text
  // through, for example, lgGerman.Strings.
  c.Object("lgChineseSimplified", &T::template Lg<wlChineseSimplified>);
  c.Object("lgChineseTraditional", &T::template Lg<wlChineseTraditional>);
  c.Object("lgCzech", &T::template Lg<wlCzech>);
  c.Object("lgDanish", &T::template Lg<wlDanish>);
  c.Object("lgDutch", &T::template Lg<wlDutch>);
  c.Object("lgEnglish", &T::template Lg<wlEnglish>);
  c.Object("lgFrench", &T::template Lg<wlFrench>);
  c.Object("lgGerman", &T::template Lg<wlGerman>);
  c.Object("lgGreek", &T::template Lg<wlGreek>);
  c.Object("lgHebrew", &T::template Lg<wlHebrew>);
  c.Object("lgItalian", &T::template Lg<wlItalian>);
  c.Object("lgJapanese", &T::template Lg<wlJapanese>);
  c.Object("lgKorean", &T::template Lg<wlKorean>);
  c.Object("lgNorwegianBokmal", &T::template Lg<wlNorwegianBokmal>);
  c.Object("lgNorwegianNynorsk", &T::template Lg<wlNorwegianNynorsk>);
  c.Object("lgPolish", &T::template Lg<wlPolish>);
  c.Object("lgPortugese", &T::template Lg<wlPortugese>);
  c.Object("lgRussian", &T::template Lg<wlRussian>);
  c.Object("lgSpanish", &T::template Lg<wlSpanish>);
  c.Object("lgSwedish", &T::template Lg<wlSwedish>);
  c.Object("lgVietnamese", &T::template Lg<wlVietnamese>);
  // The default wlUser, which the writer leaves out, makes texts translate into the user's system
  // language.
  c.Prop("TranslateIntoLanguage", &T::TranslateIntoLanguage, &T::SetTranslateIntoLanguage).Default(wlUser);
}

}  // namespace wenmoor
