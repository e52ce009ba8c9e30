/*
 * Hosts the settings hub: it snapshots the current configuration into an owned RecorderSettings,
 * and each of its five buttons runs a modal sub-dialog over that copy. Cancel compares the copy
 * with the current record, check values recomputed, and asks before discarding a change.
 */
#include "shell/dialogs/dlg_setting.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include "config/config_base.h"
#include "shell/controls/prompts.h"
#include "shell/controls/select_controls.h"
#include "shell/controls/shell_text.h"
#include "shell/dialogs/dlg_channel.h"
#include "shell/dialogs/dlg_connection.h"
#include "shell/dialogs/dlg_http.h"
#include "shell/dialogs/dlg_report.h"
#include "shell/dialogs/dlg_trend.h"
#include "shell/dialogs/settings_copy.h"

namespace vantrel {

namespace {

// Lays the given buttons out in one row inside a titled group box.
QGroupBox* Group(QWidget* parent, const QString& title, std::initializer_list<QWidget*> buttons) {
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QHBoxLayout(group);
    for (QWidget* button : buttons)
        layout->addWidget(button);
    return group;
}

}  // namespace

CDlgSetting::CDlgSetting(CConfigBase& config, QWidget* parent)
    : CNormalDialog(parent),
      config_(config),
      copy_(std::make_unique<RecorderSettings>()),
      connection_(new CInputButton(Tr({"接続", "Connection"}), this)),
      channel_(new CInputButton(Tr({"チャネル", "Channel"}), this)),
      trend_(new CInputButton(Tr({"トレンド", "Trend"}), this)),
      report_(new CInputButton(Tr({"帳票", "Report"}), this)),
      http_(new CInputButton(QStringLiteral("HTTP"), this)) {
    // The copy is filled before any button can open a sub-dialog, and config.Current() is only
    // read here, never written.
    CopySettings(*copy_, *config.Current());
    SetCaption({"設定", "Setting"});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Group(this, QStringLiteral("I/O"), {connection_, channel_}));
    layout->addWidget(Group(this, Tr({"記録", "Record"}), {trend_, report_}));
    layout->addWidget(Group(this, QStringLiteral("Web"), {http_}));
    auto* buttons = MakeOkCancel(this);
    layout->addWidget(buttons);
    for (QWidget* button : {connection_, channel_, trend_, report_, http_}) {
        Controls().AddOther(button);
    }
    Controls().AddOther(buttons);

    // Each slot builds its dialog on the stack and ignores the exec result; the sub-dialogs
    // themselves write into the copy on OK.
    connect(connection_, &QPushButton::clicked, this, [this] { OpenConnection(); });
    connect(channel_, &QPushButton::clicked, this, [this] { OpenChannel(); });
    connect(trend_, &QPushButton::clicked, this, [this] { OpenTrend(); });
    connect(report_, &QPushButton::clicked, this, [this] { OpenReport(); });
    connect(http_, &QPushButton::clicked, this, [this] { OpenHttp(); });
    setMinimumWidth(280);
}

CDlgSetting::~CDlgSetting() = default;

bool CDlgSetting::Changed() {
    // Recomputing the check values modifies the copy before the comparison, which is why Changed
    // is not const.
    ComputeCheckValues(*copy_);
    return !SameSettings(*copy_, *config_.Current());
}

void CDlgSetting::reject() {
    // An unchanged copy closes at once; a changed one closes only when Prompt returns true,
    // otherwise the dialog stays open.
    if (Changed() && !Prompt(this, PromptKind::Question, kDiscardQuestion))
        return;
    QDialog::reject();
}

void CDlgSetting::OpenConnection() {
    // The dialog lives only for the exec call and is destroyed when the slot returns.
    CDlgConnection dialog(*copy_, this);
    dialog.exec();
}

void CDlgSetting::OpenChannel() {
    CDlgChannel dialog(*copy_, this);
    dialog.exec();
}

void CDlgSetting::OpenTrend() {
    CDlgTrend dialog(*copy_, this);
    dialog.exec();
}

void CDlgSetting::OpenReport() {
    CDlgReport dialog(*copy_, this);
    dialog.exec();
}

void CDlgSetting::OpenHttp() {
    CDlgHttp dialog(*copy_, this);
    dialog.exec();
}

}  // namespace vantrel
