/*
 * Keeps a dialog's controls in lists by kind for the validity check and in one list of entries for
 * the focus order. Page entries are expanded into their own controls only when the order is built.
 * MoveFocus then steps through that built order from the control that holds the focus.
 */
#include "shell/controls/control_set.h"

#include <QApplication>

#include "shell/controls/input_ip_address.h"
#include "shell/controls/input_number.h"
#include "shell/controls/input_string.h"
#include "shell/controls/shell_text.h"

namespace vantrel {

namespace {

// A field without a message gives an empty text.
QString MessageText(const Text* message) {
    return message ? Tr(*message) : QString();
}

// isVisibleTo the window also excludes controls on hidden tabs or pages, even while the dialog
// itself is not yet shown.
bool Reachable(const QWidget* control) {
    return control->isEnabled() && control->isVisibleTo(control->window());
}

}  // namespace

// Each Add also appends a focus entry, so the focus order follows registration across all kinds,
// while FirstInvalid goes kind by kind.
void CControlSet::AddNumber(CInputNumber* field) {
    numbers_.push_back(field);
    focus_.push_back({field, nullptr});
}

void CControlSet::AddText(CInputString* field) {
    texts_.push_back(field);
    focus_.push_back({field, nullptr});
}

void CControlSet::AddAddress(CInputIPAddress* field) {
    addresses_.push_back(field);
    focus_.push_back({field, nullptr});
}

void CControlSet::AddOther(QWidget* control) {
    focus_.push_back({control, nullptr});
}

void CControlSet::AddPage(const CFocusPage* page) {
    focus_.push_back({nullptr, page});
}

// A default InvalidField, whose field is null and tests false, means every registered field is
// valid.
InvalidField CControlSet::FirstInvalid() const {
    for (CInputNumber* field : numbers_) {
        if (!field->IsValid())
            return {field, MessageText(field->Message())};
    }
    for (CInputString* field : texts_) {
        if (!field->IsValid())
            return {field, MessageText(field->Message())};
    }
    for (CInputIPAddress* field : addresses_) {
        if (field->isEnabled() && !field->IsValid())
            return {field, MessageText(field->Message())};
    }
    return {};
}

// Pages are asked at call time, so enabled and visible states are read as they are now, not as
// they were at registration.
void CControlSet::AppendFocusOrder(std::vector<QWidget*>& order) const {
    for (const FocusEntry& entry : focus_) {
        if (entry.page) {
            entry.page->AppendFocusOrder(order);
        } else if (Reachable(entry.control)) {
            order.push_back(entry.control);
        }
    }
}

bool MoveFocus(const std::vector<QWidget*>& order, bool next) {
    if (order.empty())
        return false;
    const QWidget* focused = QApplication::focusWidget();
    int at = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        // The ancestor test matches a composite control such as the IP address field when one of
        // its parts holds the focus.
        if (order[i] == focused || (focused && order[i]->isAncestorOf(focused))) {
            at = static_cast<int>(i);
            break;
        }
    }
    const int count = static_cast<int>(order.size());
    // With 5 entries and focus at index 4, "next" gives (4+1)%5 = 0; from index 0, "previous"
    // gives (0+4)%5 = 4. With no matching entry, "next" starts at the first control and "previous"
    // at the last.
    const int target = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    order[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

}  // namespace vantrel
