#include "shell/controls/prompts.h"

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
            return true;
        case PromptKind::Warning:
            QMessageBox::warning(parent, caption, message);
            return true;
        case PromptKind::Error:
            QMessageBox::critical(parent, caption, message);
            return true;
        case PromptKind::Question:
            return QMessageBox::question(parent, caption, message,
                                         QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    return false;
}

PromptHandler& Handler() {
    static PromptHandler handler;
    return handler;
}

}  // namespace

PromptHandler SetPromptHandler(PromptHandler handler) {
    PromptHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

bool Prompt(QWidget* parent, PromptKind kind, const QString& message) {
    if (Handler())
        return Handler()(parent, kind, message);
    return ShowMessageBox(parent, kind, message);
}

bool Prompt(QWidget* parent, PromptKind kind, const Text& message) {
    return Prompt(parent, kind, Tr(message));
}

}  // namespace vantrel
