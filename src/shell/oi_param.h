#pragma once

#include <QWidget>

#include "config/recorder_settings.h"
#include "shell/input_number.h"
#include "shell/select_controls.h"

namespace vantrel {

// One operand of an OI function: the source ("Const", "AI", "DI", "OI"), a channel and a
// constant. "Const" enables only the constant, the other sources only the channel list.
class COiParam : public QWidget {
  public:
    explicit COiParam(QWidget* parent = nullptr);
    void Load(const OiOperand& operand);
    void Save(OiOperand& operand) const;
    bool IsValid() const;

    CSelectCombo* Source() const { return source_; }
    CSelectCombo* Channel() const { return channel_; }
    CInputNumberFloat* Constant() const { return constant_; }

  private:
    void Refresh();

    CSelectCombo* source_;
    CSelectCombo* channel_;
    CInputNumberFloat* constant_;
};

// An operand that is always an AI or OI channel.
class COiParamAiOi : public QWidget {
  public:
    explicit COiParamAiOi(QWidget* parent = nullptr);
    void Load(const OiOperand& operand);
    void Save(OiOperand& operand) const;

    CSelectCombo* Source() const { return source_; }
    CSelectCombo* Channel() const { return channel_; }

  private:
    CSelectCombo* source_;
    CSelectCombo* channel_;
};

}  // namespace vantrel
