#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "config/recorder_settings.h"
#include "shell/controls/language.h"
#include "shell/controls/prompts.h"

namespace vantrel::test {

// Records every message box and answers it with a preset answer.
class PromptRecorder {
  public:
    struct Box {
        PromptKind kind;
        QString message;
    };

    explicit PromptRecorder(bool answer = true) : answer_(answer) {
        previous_ = SetPromptHandler([this](QWidget*, PromptKind kind, const QString& message) {
            boxes.push_back({kind, message});
            return answer_;
        });
    }
    ~PromptRecorder() { SetPromptHandler(std::move(previous_)); }
    PromptRecorder(const PromptRecorder&) = delete;
    PromptRecorder& operator=(const PromptRecorder&) = delete;

    void SetAnswer(bool answer) { answer_ = answer; }
    QString Last() const { return boxes.empty() ? QString() : boxes.back().message; }

    std::vector<Box> boxes;

  private:
    bool answer_;
    PromptHandler previous_;
};

// Types text key by key, as QTest::keyClicks does, for any characters (not only ASCII).
inline void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        const int key = c.unicode() < 128 ? static_cast<int>(c.toUpper().unicode())
                                          : static_cast<int>(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Runs `action` with the modal widget as soon as one is shown (polled from the event loop that
// the modal dialog runs).
inline void WhenModal(std::function<void(QWidget*)> action) {
    auto* timer = new QTimer();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action = std::move(action)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
}

// A default settings record for a dialog under test, with the texts in English; Japanese, the
// default language, again afterwards.
class EnglishSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetLanguage(QStringLiteral("en"));
        SetDefaults(*working_);
    }
    void TearDown() override { SetLanguage(QStringLiteral("ja")); }

    std::unique_ptr<RecorderSettings> working_ = std::make_unique<RecorderSettings>();
};

}  // namespace vantrel::test
