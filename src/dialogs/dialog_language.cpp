#include "dialogs/dialog_language.h"

#include "platform/ui/control.h"
#include "platform/ui/labels.h"

namespace wenmoor {

namespace {

// The form's layout was made for its English texts in the dialogs' own
// font; another language's texts or its larger type may need more lines.
void GrowLabelsToTheirTexts(TComponent& form) {
  for (int i = 0; i < form.ComponentCount(); ++i)
    if (auto* label = dynamic_cast<TCustomLabel*>(form.Components(i))) label->GrowToText();
}

}  // namespace

TWnmrLanguage ApplyDialogLanguage(TComponent& form, const DialogLanguageSettings& settings, TWnmrLanguage current) {
  if (!MainTranslator()) return current;
  if (settings.auto_set_font) {
    if (auto* control = dynamic_cast<TControl*>(&form)) {
      if (settings.override_main_translator) SetFormFontIn(settings.translate_into_language, control);
      else SetFormFont(control);
    }
  }
  const TWnmrLanguage now = !settings.auto_translate ? current
                            : settings.override_main_translator
                                ? TranslateFormInto(current, settings.translate_into_language, &form)
                                : TranslateForm(current, &form);
  GrowLabelsToTheirTexts(form);
  return now;
}

}  // namespace wenmoor
