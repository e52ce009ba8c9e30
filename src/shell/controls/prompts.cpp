/*
 * Routes every message box through one replaceable handler. Prompt calls the installed handler
 * when there is one, and otherwise shows a QMessageBox of the given kind. The handler is a
 * function-local static, so it exists on first use regardless of initialisation order.
 */
#include "shell/controls/prompts.h"

#include <QAbstractButton>
#include <QMessageBox>

#include "shell/controls/shell_text.h"

namespace vantrel {

namespace {

const char* const kBoxCaption = "Vantrel";

bool ShowMessageBox(QWidget* parent, PromptKind kind, const QString& message) {
    const QString caption = QString::fromLatin1(kBoxCaption);
    switch (kind) {
        case PromptKind::Information:
            QMessageBox::information(parent, caption, message);
            // Information, warning and error boxes have only OK, so they answer true.
            return true;
        case PromptKind::Warning:
            QMessageBox::warning(parent, caption, message);
            return true;
        case PromptKind::Error:
            QMessageBox::critical(parent, caption, message);
            return true;
        case PromptKind::Question: {
            QMessageBox box(QMessageBox::Question, caption, message,
                            QMessageBox::Yes | QMessageBox::No, parent);
            // Qt's own button words come in English unless its translations are installed.
            box.button(QMessageBox::Yes)->setText(Tr(kYesText));
            box.button(QMessageBox::No)->setText(Tr(kNoText));
            // Any close other than Yes, including Escape, counts as No.
            return box.exec() == QMessageBox::Yes;
        }
    }
    // Reached only for a value outside the enum.
    return false;
}

PromptHandler& Handler() {
    static PromptHandler handler;
    return handler;
}

}  // namespace

PromptHandler SetPromptHandler(PromptHandler handler) {
    // The moved-from static is overwritten on the next line.
    PromptHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

bool Prompt(QWidget* parent, PromptKind kind, const QString& message) {
    // An empty std::function tests false, so clearing the handler brings back the real boxes.
    if (Handler())
        return Handler()(parent, kind, message);
    return ShowMessageBox(parent, kind, message);
}

bool Prompt(QWidget* parent, PromptKind kind, const Text& message) {
    return Prompt(parent, kind, Tr(message));
}

}  // namespace vantrel
