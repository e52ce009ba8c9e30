#pragma once

#include <QWidget>
#include <utility>

#include "config/config_schema.h"
#include "config/recorder_settings.h"
#include "settings_rules/oi_function_layouts.h"
#include "shell/controls/control_set.h"
#include "shell/controls/input_number.h"
#include "shell/controls/select_controls.h"

namespace vantrel {

struct Text;

// A control of an OI function page bound to one operand slot.
class COiSlotControl : public QWidget {
  public:
    using QWidget::QWidget;
    virtual void Load(const OiOperand& operand) = 0;
    // Writes what the control edits; an invalid entry leaves the operand as it is.
    virtual void Save(OiOperand& operand) const = 0;
    virtual bool IsValid() const { return true; }
    // Registers the inner controls for validation and focus order.
    virtual void Register(CControlSet& controls) = 0;
    // The inner control that takes the focus when the slot is reported invalid.
    virtual QWidget* FocusTarget() const = 0;
    // The message reported when the slot is invalid (kept by reference).
    virtual void SetMessage(const Text& message) = 0;
    void SetMessage(const Text&&) = delete;
};

// One operand of an OI function: the source ("Const", "AI", "DI", "OI"), a channel and a
// constant. "Const" enables only the constant, the other sources only the channel list.
class COiParam : public COiSlotControl {
  public:
    explicit COiParam(QWidget* parent = nullptr);
    void Load(const OiOperand& operand) override;
    void Save(OiOperand& operand) const override;
    bool IsValid() const override;
    void Register(CControlSet& controls) override;
    QWidget* FocusTarget() const override { return constant_; }
    void SetMessage(const Text& message) override { constant_->SetMessage(message); }

    CSelectCombo* Source() const { return source_; }
    CSelectCombo* Channel() const { return channel_; }
    CInputNumberFloat* Constant() const { return constant_; }

  private:
    void Refresh();

    CSelectCombo* source_;
    CSelectCombo* channel_;
    CInputNumberFloat* constant_;
};

// An operand that is always an AI or OI channel; any other stored source shows no choice and is
// invalid until the user picks one.
class COiParamAiOi : public COiSlotControl {
  public:
    explicit COiParamAiOi(QWidget* parent = nullptr);
    void Load(const OiOperand& operand) override;
    void Save(OiOperand& operand) const override;
    bool IsValid() const override;
    void Register(CControlSet& controls) override;
    QWidget* FocusTarget() const override { return source_; }
    void SetMessage(const Text&) override {}

    CSelectCombo* Source() const { return source_; }
    CSelectCombo* Channel() const { return channel_; }

  private:
    CSelectCombo* source_;
    CSelectCombo* channel_;
};

// A constant operand chosen from a list; each item stands for a value (its position when no
// values are given). A stored value that is not in the list selects the first item. A slot that
// holds a channel shows `channelValue`, the value its function then takes, when there is one.
class COiConstChoice : public COiSlotControl {
  public:
    // field is a row of a function page layout, which lives as long as the program.
    explicit COiConstChoice(const OiPageField& field, QWidget* parent = nullptr);
    void Load(const OiOperand& operand) override;
    void Save(OiOperand& operand) const override;
    void Register(CControlSet& controls) override { controls.AddOther(list_); }
    QWidget* FocusTarget() const override { return list_; }
    void SetMessage(const Text&) override {}

    CSelectCombo* List() const { return list_; }

  private:
    const OiPageField& field_;
    CSelectCombo* list_;
};

// A constant operand typed into a number field (CInputNumberInt or CInputNumberFloat) within a
// range. A stored value outside the range leaves the field empty, so that it is reported instead
// of being replaced silently.
template <typename Field>
class COiConstNumber : public COiSlotControl {
  public:
    using Value = decltype(std::declval<const Field&>().Value());

    COiConstNumber(Value minimum, Value maximum, QWidget* parent = nullptr);
    void Load(const OiOperand& operand) override;
    void Save(OiOperand& operand) const override;
    bool IsValid() const override { return field_->IsValid(); }
    void Register(CControlSet& controls) override { controls.AddNumber(field_); }
    QWidget* FocusTarget() const override { return field_; }
    void SetMessage(const Text& message) override { field_->SetMessage(message); }

    Field* Number() const { return field_; }

  private:
    Value minimum_;
    Value maximum_;
    Field* field_;
};

extern template class COiConstNumber<CInputNumberInt>;
extern template class COiConstNumber<CInputNumberFloat>;
using COiConstInteger = COiConstNumber<CInputNumberInt>;
using COiConstFloat = COiConstNumber<CInputNumberFloat>;

}  // namespace vantrel
