/*
 * Looks up a settings field's texts by its exact schema path and joins the field's group, label
 * and part into one line for the chosen language.
 */
#include "settings_rules/field_texts.h"

namespace vantrel {

namespace {

bool IsEmpty(const Text& text) {
    return *text.ja == '\0' && *text.en == '\0';
}

}  // namespace

const FieldText* FindFieldText(std::string_view path) {
    for (const FieldText& entry : field_texts::kTable) {
        if (entry.path == path)
            return &entry;
    }
    return nullptr;
}

std::string FullLabel(const FieldText& field, UiLanguage language) {
    if (IsEmpty(field.label))
        return {};
    std::string text;
    if (!IsEmpty(field.group)) {
        text = InLanguage(field.group, language);
        // English joins the group with a colon and Japanese with a space only, as in "Sampling
        // method: Daily report".
        text += language == UiLanguage::English ? ": " : " ";
    }
    text += InLanguage(field.label, language);
    if (!IsEmpty(field.part)) {
        text += ' ';
        text += InLanguage(field.part, language);
    }
    return text;
}

}  // namespace vantrel
