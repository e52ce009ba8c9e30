/*
 * Picks the English or Japanese form of a Text by the current language, and turns faults into
 * their messages.
 */
#include "shell/controls/shell_text.h"

#include "shell/controls/language.h"

namespace vantrel {

QString Tr(const Text& text) {
    return QString::fromUtf8(IsEnglish() ? text.en : text.ja);
}

QString FaultText(const FaultResult& fault) {
    return fault ? QString::fromStdString(fault->message) : QString();
}

}  // namespace vantrel
