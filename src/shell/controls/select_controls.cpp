/*
 * Selection controls for the settings dialogs. CSelectCombo maps between a stored number and an
 * item position through base_. CSelectComboApp lists every channel of one kind as its label
 * followed by the name stored in RecorderSettings. CSelectList numbers the entries of a tab page.
 */
#include "shell/controls/select_controls.h"

#include <QLineEdit>

#include "config/settings_text.h"
#include "shell/controls/shell_text.h"

namespace vantrel {

CSelectCombo::CSelectCombo(QWidget* parent, int base) : QComboBox(parent), base_(base) {}

void CSelectCombo::AddItems(std::span<const Text> items) {
    for (const Text& item : items)
        addItem(Tr(item));
}

void CSelectCombo::Select(int stored) {
    // With base 1, a stored 3 selects position 2, while a stored 0 gives -1 and falls back to item
    // 0.
    const int position = stored - base_;
    setCurrentIndex(position >= 0 && position < count() ? position : 0);
}

CSelectComboEdit::CSelectComboEdit(QWidget* parent, int base) : CSelectCombo(parent, base) {
    setEditable(true);
}

int ChannelCount(ChannelKind kind) {
    switch (kind) {
        case ChannelKind::Ai:
            return kAiCount;
        case ChannelKind::Di:
            return kDiCount;
        case ChannelKind::Oi:
            return kOiCount;
        case ChannelKind::Do:
            return kDoCount;
    }
    // Reached only for a value outside the enum.
    return 0;
}

QString ChannelLabel(ChannelKind kind, int channel) {
    static constexpr const char* kPrefixes[] = {"AI", "DI", "OI", "DO"};
    // The array is indexed by the enum's value, so it must follow ChannelKind's order Ai, Di, Oi,
    // Do. For example, channel 0 of Di gives "DI1".
    return QString::fromLatin1(kPrefixes[static_cast<int>(kind)]) + QString::number(channel + 1);
}

void CSelectComboApp::Fill(ChannelKind kind, const RecorderSettings& settings) {
    // Clearing first keeps each item's position equal to its channel index, which is the stored
    // value.
    clear();
    for (int i = 0; i < ChannelCount(kind); ++i) {
        std::string_view name;
        switch (kind) {
            case ChannelKind::Ai:
                name = TextOf(settings.CFG_AI[i].NAME);
                break;
            case ChannelKind::Di:
                name = TextOf(settings.CFG_DI[i].NAME);
                break;
            case ChannelKind::Oi:
                name = TextOf(settings.CFG_OI[i].NAME);
                break;
            case ChannelKind::Do:
                name = TextOf(settings.CFG_DO[i].NAME);
                break;
        }
        // Two spaces separate label and name, as in "AI1  " followed by the name.
        addItem(ChannelLabel(kind, i) + QStringLiteral("  ") +
                QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }
}

CSelectList::CSelectList(int count, QWidget* parent) : QListWidget(parent) {
    // Rows are 0-based while the labels start at 1.
    for (int i = 1; i <= count; ++i)
        addItem(QString::number(i));
    setCurrentRow(0);
    // Sized to four digits plus a fixed margin.
    setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 24);
}

}  // namespace vantrel
