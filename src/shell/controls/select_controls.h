#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <span>

#include "config/recorder_settings.h"

namespace vantrel {

struct Text;

// Push button that takes part in the dialogs' focus order.
class CInputButton : public QPushButton {
  public:
    using QPushButton::QPushButton;
};

// Drop-down list whose stored number is the item position plus a base value.
class CSelectCombo : public QComboBox {
  public:
    explicit CSelectCombo(QWidget* parent = nullptr, int base = 0);

    void AddItem(const QString& text) { addItem(text); }
    // Both-language items, in the current language.
    void AddItems(std::span<const Text> items);
    // A number outside the list selects the first item.
    void Select(int stored);
    int Stored() const { return currentIndex() + base_; }
    int Base() const { return base_; }

  private:
    int base_;
};

// Drop-down list with an editable text part.
class CSelectComboEdit : public CSelectCombo {
  public:
    explicit CSelectComboEdit(QWidget* parent = nullptr, int base = 0);
};

enum class ChannelKind { Ai, Di, Oi, Do };

// The channels of one kind, "AI%d  " followed by the channel's name; stored as the 0-based
// channel.
class CSelectComboApp : public CSelectCombo {
  public:
    explicit CSelectComboApp(QWidget* parent = nullptr) : CSelectCombo(parent, 0) {}
    void Fill(ChannelKind kind, const RecorderSettings& settings);
};

// "AI1" for channel 0 of kind AI.
QString ChannelLabel(ChannelKind kind, int channel);
int ChannelCount(ChannelKind kind);

// Channel numbers "1".."count" selecting the entry edited on a page.
class CSelectList : public QListWidget {
  public:
    CSelectList(int count, QWidget* parent = nullptr);
    int Current() const { return currentRow(); }
};

// Tab strip showing one page at a time.
class CSelectTab : public QTabWidget {
  public:
    using QTabWidget::QTabWidget;
};

}  // namespace vantrel
