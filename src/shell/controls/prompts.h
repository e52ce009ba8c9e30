#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace vantrel {

struct Text;

enum class PromptKind { Information, Warning, Error, Question };

// Answers a message box: true for OK/Yes. Tests install their own to answer and record boxes.
using PromptHandler = std::function<bool(QWidget* parent, PromptKind kind, const QString& message)>;

// Replaces the handler; an empty one restores the message boxes. Returns the previous handler.
PromptHandler SetPromptHandler(PromptHandler handler);

bool Prompt(QWidget* parent, PromptKind kind, const QString& message);
bool Prompt(QWidget* parent, PromptKind kind, const Text& message);

}  // namespace vantrel
