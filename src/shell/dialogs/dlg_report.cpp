/*
 * Edits the report settings on two tabs: a basic page holding a title and a start offset for each
 * of the yearly, monthly and daily pages, and a CH page that shows one report channel at a time in
 * a single set of controls. Both pages work on the copy dialog's Edited() settings. The basic page
 * loads in its constructor and writes back in Store; the channel page moves one
 * ReportChannelSettings entry between settings and controls through its LoadEntry, SaveEntry,
 * CopyEntry and PasteEntry hooks, and Refresh enables only the fields the chosen source, band box
 * and error mode use.
 */
#include "shell/dialogs/dlg_report.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>

#include "config/config_schema.h"
#include "settings_rules/field_rules.h"
#include "settings_rules/field_texts.h"
#include "shell/controls/input_number.h"
#include "shell/controls/input_string.h"
#include "shell/controls/normal_dialog.h"
#include "shell/controls/shell_text.h"

namespace vantrel {

namespace {

// Months, dates and hours a page may start at.
constexpr std::array<int, 3> kStartCounts{static_cast<int>(schema::kYearOffset.upper + 1),
                                          static_cast<int>(schema::kMonthOffset.upper + 1),
                                          static_cast<int>(schema::kDayOffset.upper + 1)};

// Index 0 is yearly, 1 monthly and 2 daily, the same order as kStartCounts, kStartLabels and
// PageOf.
constexpr std::array<Text, 3> kPageNames{
    {{"年報", "Yearly report"}, {"月報", "Monthly report"}, {"日報", "Daily report"}}};
constexpr std::array<Text, 3> kStartLabels{LabelOf("CFG_REP.COM.YEAR.OFFSET"),
                                           LabelOf("CFG_REP.COM.MON.OFFSET"),
                                           LabelOf("CFG_REP.COM.DAY.OFFSET")};
// The three pages' titles show the same label.
constexpr const Text& kTitleLabel = LabelOf("CFG_REP.COM.YEAR.TITLE");

constexpr const FieldText& kSource = FieldTextOf("CFG_REP.CH.*.CH_TYPE");
constexpr const FieldText& kPeriodMode = FieldTextOf("CFG_REP.CH.*.CH_MODE_MY");
constexpr const FieldText& kDailyMode = FieldTextOf("CFG_REP.CH.*.CH_MODE_D");
constexpr const FieldText& kBand = FieldTextOf("CFG_REP.CH.*.BAND.MODE");
constexpr const FieldText& kErrorMode = FieldTextOf("CFG_REP.CH.*.ERROR.MODE");

// Only 0 and 1 are told apart; any other index, not just 2, yields the daily page, so callers keep
// to 0..2.
ReportPageSettings& PageOf(RecorderSettings& settings, int page) {
    ReportCommonSettings& common = settings.CFG_REP.COM;
    return page == 0 ? common.YEAR : page == 1 ? common.MON : common.DAY;
}

}  // namespace

CReportBasicPage::CReportBasicPage(RecorderSettings& settings, QWidget* parent)
    : CFormPage(parent), settings_(settings) {
    auto* layout = new QVBoxLayout(this);
    for (int page = 0; page < 3; ++page) {
        auto* group = new QGroupBox(Tr(kPageNames[page]), this);
        auto* form = new QFormLayout(group);
        CInputString* title = titles_[page] = new CInputString(group);
        title->SetRule(field_rules::kReportTitleText);
        title->SetMessage(kReportTitleLabel);
        title->SetField(PageOf(settings, page).TITLE);
        CSelectCombo* start = starts_[page] = new CSelectCombo(group);
        // The start list holds upper + 1 entries labelled from 1; an offset bound of 11, for
        // instance, gives twelve items "1".."12".
        for (int n = 1; n <= kStartCounts[page]; ++n)
            start->AddItem(QString::number(n));
        // OFFSET is passed to Select as stored and read back through Stored in Store.
        start->Select(PageOf(settings, page).OFFSET);
        form->addRow(MakeLabel(group, kTitleLabel), title);
        form->addRow(MakeLabel(group, kStartLabels[page]), start);
        layout->addWidget(group);
        Controls().AddText(title);
        Controls().AddOther(start);
    }
}

void CReportBasicPage::Store() {
    for (int page = 0; page < 3; ++page) {
        ReportPageSettings& target = PageOf(settings_, page);
        titles_[page]->GetField(target.TITLE);
        target.OFFSET = static_cast<uint16_t>(starts_[page]->Stored());
    }
}

// Every control is parented to Body(), so this one set of widgets stands for whichever of the
// kReportChannelCount entries is current.
CReportChannelPage::CReportChannelPage(RecorderSettings& settings, QWidget* parent)
    : CTabDialog(kReportChannelCount, parent),
      settings_(settings),
      type_(new CSelectCombo(Body())),
      channel_(new CSelectCombo(Body())),
      modeMy_(new CSelectCombo(Body())),
      modeD_(new CSelectCombo(Body())),
      band_(new QCheckBox(Tr(kBand.label), Body())),
      upper_(new CInputNumberFloat(Body())),
      lower_(new CInputNumberFloat(Body())),
      errorMode_(new CSelectCombo(Body())),
      fixValue_(new CInputNumberFloat(Body())),
      fixChar_(new CInputString(Body())) {
    type_->AddItems(kSource.choices());
    // Channel numbers are labelled 1..kAiCount for every source; unlike the pen page, this list is
    // never rebuilt when the source changes.
    for (int i = 1; i <= kAiCount; ++i)
        channel_->AddItem(QString::number(i));
    modeMy_->AddItems(kPeriodMode.choices());
    modeD_->AddItems(kDailyMode.choices());
    const auto messages = ReportChannelMessages();
    // Upper, lower and fix value share the same symmetric range of plus or minus kValueLimit.
    upper_->SetRange(-schema::kValueLimit, schema::kValueLimit, 0);
    upper_->SetMessage(messages[rep_msg::Upper]);
    lower_->SetRange(-schema::kValueLimit, schema::kValueLimit, 0);
    lower_->SetMessage(messages[rep_msg::Lower]);
    errorMode_->AddItems(kErrorMode.choices());
    fixValue_->SetRange(-schema::kValueLimit, schema::kValueLimit, 0);
    fixValue_->SetMessage(messages[rep_msg::FixValue]);
    fixChar_->SetRule(field_rules::kFixCharText);
    fixChar_->SetMessage(kReportFixCharMessage);

    auto* layout = new QVBoxLayout(Body());
    auto* source = new QFormLayout();
    source->addRow(MakeLabel(Body(), kSource.label), type_);
    source->addRow(MakeLabel(Body(), LabelOf("CFG_REP.CH.*.CH_NO")), channel_);
    layout->addLayout(source);
    auto* sampling = new QGroupBox(Tr(kPeriodMode.group), Body());
    auto* samplingForm = new QFormLayout(sampling);
    samplingForm->addRow(MakeLabel(sampling, kPeriodMode.label), modeMy_);
    samplingForm->addRow(MakeLabel(sampling, kDailyMode.label), modeD_);
    layout->addWidget(sampling);
    auto* range = new QGroupBox(Tr(kBand.group), Body());
    auto* rangeForm = new QFormLayout(range);
    rangeForm->addRow(band_);
    rangeForm->addRow(MakeLabel(range, LabelOf("CFG_REP.CH.*.BAND.UPPER")), upper_);
    rangeForm->addRow(MakeLabel(range, LabelOf("CFG_REP.CH.*.BAND.LOWER")), lower_);
    layout->addWidget(range);
    auto* error = new QGroupBox(Tr(kErrorMode.group), Body());
    auto* errorForm = new QFormLayout(error);
    errorForm->addRow(MakeLabel(error, kErrorMode.label), errorMode_);
    errorForm->addRow(MakeLabel(error, LabelOf("CFG_REP.CH.*.ERROR.FIXVALUE")), fixValue_);
    errorForm->addRow(MakeLabel(error, LabelOf("CFG_REP.CH.*.ERROR.FIXCHAR")), fixChar_);
    layout->addWidget(error);

    for (QWidget* control :
         std::initializer_list<QWidget*>{type_, channel_, modeMy_, modeD_, band_}) {
        Controls().AddOther(control);
    }
    Controls().AddNumber(upper_);
    Controls().AddNumber(lower_);
    Controls().AddOther(errorMode_);
    Controls().AddNumber(fixValue_);
    Controls().AddText(fixChar_);
    // Only the source, the band box and the error mode change what is enabled, so these three
    // signals alone call Refresh.
    connect(type_, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    connect(band_, &QCheckBox::toggled, this, [this] { Refresh(); });
    connect(errorMode_, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    // Start runs last, after every control exists and every signal is connected.
    Start();
}

void CReportChannelPage::Refresh() {
    // The channel number is disabled only for ReportSource::None; upper and lower follow the band
    // box; of the two fix fields at most one is enabled, and any other error mode disables both.
    channel_->setEnabled(static_cast<ReportSource>(type_->Stored()) != ReportSource::None);
    upper_->setEnabled(band_->isChecked());
    lower_->setEnabled(band_->isChecked());
    const auto mode = static_cast<vantrel::ErrorMode>(errorMode_->Stored());
    fixValue_->setEnabled(mode == vantrel::ErrorMode::FixValue);
    fixChar_->setEnabled(mode == vantrel::ErrorMode::FixChar);
}

// Loading selects every control from the entry; the closing Refresh sets the enabled state even
// when no selection changed and so no change signal fired.
void CReportChannelPage::LoadEntry(int entry) {
    const ReportChannelSettings& ch = settings_.CFG_REP.CH[entry];
    type_->Select(static_cast<int>(ch.CH_TYPE));
    channel_->Select(ch.CH_NO);
    modeMy_->Select(static_cast<int>(ch.CH_MODE_MY));
    modeD_->Select(static_cast<int>(ch.CH_MODE_D));
    band_->setChecked(ch.BAND_MODE == OnOff::Enable);
    upper_->SetValue(ch.UPPER);
    lower_->SetValue(ch.LOWER);
    errorMode_->Select(static_cast<int>(ch.ERROR_MODE));
    fixValue_->SetValue(ch.FIXVALUE);
    fixChar_->SetField(ch.FIXCHAR);
    Refresh();
}

// Every control is written back, disabled ones included, so a disabled band limit or fix value
// keeps whatever it last held.
void CReportChannelPage::SaveEntry(int entry) {
    ReportChannelSettings& ch = settings_.CFG_REP.CH[entry];
    ch.CH_TYPE = static_cast<ReportSource>(type_->Stored());
    ch.CH_NO = static_cast<uint16_t>(channel_->Stored());
    ch.CH_MODE_MY = static_cast<PeriodMode>(modeMy_->Stored());
    ch.CH_MODE_D = static_cast<DailyMode>(modeD_->Stored());
    ch.BAND_MODE = band_->isChecked() ? OnOff::Enable : OnOff::Disable;
    ch.UPPER = upper_->Value();
    ch.LOWER = lower_->Value();
    ch.ERROR_MODE = static_cast<vantrel::ErrorMode>(errorMode_->Stored());
    ch.FIXVALUE = fixValue_->Value();
    fixChar_->GetField(ch.FIXCHAR);
}

// Copy and paste move a whole entry between the settings and clip_; they read and write the
// settings, not the controls.
void CReportChannelPage::CopyEntry(int entry) {
    clip_ = settings_.CFG_REP.CH[entry];
}

void CReportChannelPage::PasteEntry(int entry) {
    settings_.CFG_REP.CH[entry] = clip_;
}

// Both pages bind to Edited() rather than to the working copy passed in, and Finish follows once
// both tabs are added.
CDlgReport::CDlgReport(RecorderSettings& working, QWidget* parent)
    : CCopyDialog(working, parent),
      basic_(new CReportBasicPage(Edited(), this)),
      channels_(new CReportChannelPage(Edited(), this)) {
    SetCaption({"帳票", "Report"});
    AddPage(basic_, Tr(kBasicTabText));
    AddPage(channels_, QStringLiteral("CH"));
    Finish();
}

}  // namespace vantrel
