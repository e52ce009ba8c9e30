#pragma once

#include <QString>
#include <QWidget>
#include <vector>

namespace vantrel {

class CInputIPAddress;
class CInputNumber;
class CInputString;

// A nested part of a dialog (a tab page, an exchangeable page) that brings its own controls into
// the focus order.
class CFocusPage {
  public:
    virtual ~CFocusPage() = default;
    // Appends the page's enabled, visible controls in focus order.
    virtual void AppendFocusOrder(std::vector<QWidget*>& order) const = 0;
};

// The first invalid control and its message.
struct InvalidField {
    QWidget* field = nullptr;
    QString message;
    explicit operator bool() const { return field != nullptr; }
};

// Controls of a dialog or page, registered by kind for validation and in focus order.
class CControlSet {
  public:
    void AddNumber(CInputNumber* field);
    void AddText(CInputString* field);
    void AddAddress(CInputIPAddress* field);
    // Lists, check boxes and buttons: focus order only.
    void AddOther(QWidget* control);
    void AddPage(const CFocusPage* page);

    // Number fields in registration order, then text fields, then enabled address fields.
    InvalidField FirstInvalid() const;
    void AppendFocusOrder(std::vector<QWidget*>& order) const;

  private:
    struct FocusEntry {
        QWidget* control = nullptr;
        const CFocusPage* page = nullptr;
    };
    std::vector<CInputNumber*> numbers_;
    std::vector<CInputString*> texts_;
    std::vector<CInputIPAddress*> addresses_;
    std::vector<FocusEntry> focus_;
};

// Moves the focus one step through `order` from the control holding it, wrapping around;
// false when the order is empty.
bool MoveFocus(const std::vector<QWidget*>& order, bool next);

}  // namespace vantrel
