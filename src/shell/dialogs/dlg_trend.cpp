/*
 * Edits recording and pen settings on two tabs over the copy dialog's Edited() settings. The basic
 * page loads CFG_REC in its constructor and writes it back in Store; its interval list depends on
 * the speed, so FillIntervals rebuilds it from AllowedIntervals whenever the speed changes, and
 * Refresh enables the samples, interval, hour and week controls according to the division mode and
 * chosen span. The pen page shows one pen at a time, rebuilds its channel list to fit the chosen
 * source, moves entries through its LoadEntry, SaveEntry, CopyEntry and PasteEntry hooks, and
 * checks the typed range in CheckRules.
 */
#include "shell/dialogs/dlg_trend.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <algorithm>

#include "config/config_schema.h"
#include "settings_rules/channel_rules.h"
#include "settings_rules/field_rules.h"
#include "settings_rules/field_texts.h"
#include "settings_rules/trend_intervals.h"
#include "shell/controls/color_select.h"
#include "shell/controls/input_number.h"
#include "shell/controls/language.h"
#include "shell/controls/normal_dialog.h"
#include "shell/controls/shell_text.h"

namespace vantrel {

namespace {

// Hours offered run from 0 to the schema's upper bound inclusive, so this is the item count.
constexpr auto kHours = static_cast<int>(schema::kHour.upper + 1);

constexpr const FieldText& kAutoStart = FieldTextOf("CFG_REC.ASTART");
constexpr const FieldText& kSpeed = FieldTextOf("CFG_REC.SPEED");
constexpr const FieldText& kStoringMode = FieldTextOf("CFG_REC.NORMAL.MODE");
constexpr const FieldText& kInterval = FieldTextOf("CFG_REC.NORMAL.TRANS");
constexpr const FieldText& kWeek = FieldTextOf("CFG_REC.NORMAL.WEEK");
constexpr const FieldText& kTriggerMode = FieldTextOf("CFG_REC.TRIG.MODE");
constexpr const FieldText& kPenSource = FieldTextOf("CFG_PEN.PEN.*.CH_TYPE");

// "<text> (<lower>-<upper>)" with the field's accepted range.
QLabel* RangeLabelled(QWidget* parent, const Text& text, Range range) {
    return new QLabel(Tr(text) + QLatin1Char(' ') + QString::fromStdString(RangeLabel(range)),
                      parent);
}

}  // namespace

CTrendBasicPage::CTrendBasicPage(RecorderSettings& settings, QWidget* parent)
    : CFormPage(parent),
      settings_(settings),
      autoStart_(new CSelectCombo(this)),
      speed_(new CSelectCombo(this)),
      mode_(new CSelectCombo(this)),
      samples_(new CInputNumberUint(this)),
      interval_(new CSelectCombo(this)),
      hour_(new CSelectCombo(this)),
      week_(new CSelectCombo(this)),
      trigMode_(new CSelectCombo(this)),
      pre_(new CInputNumberUint(this)),
      post_(new CInputNumberUint(this)) {
    const RecSettings& rec = settings.CFG_REC;
    autoStart_->AddItems(kAutoStart.choices());
    autoStart_->Select(static_cast<int>(rec.ASTART));
    speed_->AddItems(kSpeed.choices());
    speed_->Select(static_cast<int>(rec.SPEED));
    mode_->AddItems(kStoringMode.choices());
    mode_->Select(static_cast<int>(rec.MODE));
    samples_->SetRule(field_rules::kSamples);
    samples_->SetValue(rec.SAMPLES);
    samples_->SetMessage(TrendBasicMessages()[trend_msg::Samples]);
    for (int hour = 0; hour < kHours; ++hour)
        hour_->AddItem(QString::number(hour));
    hour_->Select(static_cast<int>(rec.HOUR));
    week_->AddItems(kWeek.choices());
    week_->Select(static_cast<int>(rec.WEEK));
    trigMode_->AddItems(kTriggerMode.choices());
    trigMode_->Select(static_cast<int>(rec.TRIG_MODE));
    pre_->SetRule(field_rules::kPreTrigger);
    pre_->SetValue(rec.PRE);
    pre_->SetMessage(TrendBasicMessages()[trend_msg::Pre]);
    post_->SetRule(field_rules::kPostTrigger);
    post_->SetValue(rec.PST);
    post_->SetMessage(TrendBasicMessages()[trend_msg::Post]);
    // FillIntervals runs after speed_ is selected, because the allowed intervals are read from it;
    // the stored TRANS is the span to keep.
    FillIntervals(rec.TRANS);

    auto* layout = new QVBoxLayout(this);
    auto* common = new QGroupBox(Tr({"共通", "Common"}), this);
    auto* commonForm = new QFormLayout(common);
    commonForm->addRow(MakeLabel(this, kAutoStart.label), autoStart_);
    commonForm->addRow(MakeLabel(this, kSpeed.label), speed_);
    layout->addWidget(common);
    auto* normal = new QGroupBox(Tr({"通常記録", "Normal recording"}), this);
    auto* normalForm = new QFormLayout(normal);
    normalForm->addRow(MakeLabel(this, kStoringMode.label), mode_);
    normalForm->addRow(MakeLabel(this, LabelOf("CFG_REC.NORMAL.SAMPLES")), samples_);
    normalForm->addRow(MakeLabel(this, kInterval.label), interval_);
    normalForm->addRow(MakeLabel(this, LabelOf("CFG_REC.NORMAL.HOUR")), hour_);
    normalForm->addRow(MakeLabel(this, kWeek.label), week_);
    layout->addWidget(normal);
    auto* trigger = new QGroupBox(Tr({"トリガ記録", "Trigger recording"}), this);
    auto* triggerForm = new QFormLayout(trigger);
    triggerForm->addRow(MakeLabel(this, kTriggerMode.label), trigMode_);
    // The label shows the same range object the control's rule carries, so text and check agree.
    triggerForm->addRow(
        RangeLabelled(this, LabelOf("CFG_REC.TRIG.PRE"), field_rules::kPreTrigger.range), pre_);
    triggerForm->addRow(
        RangeLabelled(this, LabelOf("CFG_REC.TRIG.PST"), field_rules::kPostTrigger.range), post_);
    layout->addWidget(trigger);

    for (QWidget* control : std::initializer_list<QWidget*>{autoStart_, speed_, mode_}) {
        Controls().AddOther(control);
    }
    Controls().AddNumber(samples_);
    for (QWidget* control : std::initializer_list<QWidget*>{interval_, hour_, week_, trigMode_}) {
        Controls().AddOther(control);
    }
    Controls().AddNumber(pre_);
    Controls().AddNumber(post_);

    connect(speed_, &QComboBox::currentIndexChanged, this, [this] {
        // The span shown before the rebuild is captured first and passed as the one to keep; with
        // no valid selection, Min10 is passed instead.
        const int at = interval_->currentIndex();
        FillIntervals(at >= 0 && at < static_cast<int>(intervals_.size()) ? intervals_[at]
                                                                          : FileSpan::Min10);
        // FillIntervals blocks the interval combo's signals, so its own Refresh handler never
        // fires and this call is needed.
        Refresh();
    });
    connect(mode_, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    connect(interval_, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    // The first Refresh sets the enabled states for the loaded values, since the Select calls ran
    // before any signal was connected.
    Refresh();
}

void CTrendBasicPage::FillIntervals(FileSpan keep) {
    // Without the blocker, clear, AddItem and setCurrentIndex would each emit currentIndexChanged
    // into Refresh while the combo and intervals_ are out of step; it releases when the function
    // returns.
    const QSignalBlocker blocker(interval_);
    const auto speed = static_cast<RecordSpeed>(speed_->Stored());
    intervals_ = AllowedIntervals(speed);
    interval_->clear();
    for (FileSpan span : intervals_)
        interval_->AddItem(Tr(kInterval.choices()[static_cast<size_t>(span)]));
    // IntervalShownFor picks the span to show for this speed given the one to keep, and its
    // position in intervals_ becomes the combo index.
    const auto shown = std::ranges::find(intervals_, IntervalShownFor(speed, keep));
    interval_->setCurrentIndex(static_cast<int>(shown - intervals_.begin()));
}

void CTrendBasicPage::Refresh() {
    const bool byTime = static_cast<DivisionMode>(mode_->Stored()) == DivisionMode::Time;
    samples_->setEnabled(!byTime);
    // Interval needs time division and a non-empty list; hour needs a span of Day1 or later in
    // FileSpan's order, and week needs exactly Week1. Example: time division with Day1 enables
    // hour but not week, while division by samples enables only samples.
    interval_->setEnabled(byTime && !intervals_.empty());
    const int at = interval_->currentIndex();
    // With no valid selection, Min3 is used for the comparisons below.
    const FileSpan span =
        at >= 0 && at < static_cast<int>(intervals_.size()) ? intervals_[at] : FileSpan::Min3;
    hour_->setEnabled(byTime && span >= FileSpan::Day1);
    week_->setEnabled(byTime && span == FileSpan::Week1);
}

void CTrendBasicPage::Store() {
    RecSettings& rec = settings_.CFG_REC;
    rec.ASTART = static_cast<vantrel::AutoStart>(autoStart_->Stored());
    rec.SPEED = static_cast<RecordSpeed>(speed_->Stored());
    rec.MODE = static_cast<DivisionMode>(mode_->Stored());
    rec.SAMPLES = samples_->Value();
    const int at = interval_->currentIndex();
    // TRANS is written only for a valid selection; otherwise the stored span stays as it was.
    if (at >= 0 && at < static_cast<int>(intervals_.size()))
        rec.TRANS = intervals_[at];
    rec.HOUR = static_cast<uint32_t>(hour_->Stored());
    rec.WEEK = static_cast<uint32_t>(week_->Stored());
    rec.TRIG_MODE = static_cast<TriggerMode>(trigMode_->Stored());
    rec.PRE = pre_->Value();
    rec.PST = post_->Value();
}

// All pen controls sit on Body() and serve whichever of the kPenCount entries is current.
CTrendPenPage::CTrendPenPage(RecorderSettings& settings, QWidget* parent)
    : CTabDialog(kPenCount, parent),
      settings_(settings),
      type_(new CSelectCombo(Body())),
      channel_(new CSelectCombo(Body())),
      color_(new CColorSelect(Body())),
      upper_(new CInputNumberFloat(Body())),
      lower_(new CInputNumberFloat(Body())) {
    type_->AddItems(kPenSource.choices());
    upper_->SetRange(-schema::kValueLimit, schema::kValueLimit, 0);
    upper_->SetMessage(TrendPenMessages()[pen_msg::Upper]);
    lower_->SetRange(-schema::kValueLimit, schema::kValueLimit, 0);
    lower_->SetMessage(TrendPenMessages()[pen_msg::Lower]);
    auto* form = new QFormLayout(Body());
    form->addRow(MakeLabel(Body(), kPenSource.label), type_);
    form->addRow(MakeLabel(Body(), LabelOf("CFG_PEN.PEN.*.CH_NO")), channel_);
    form->addRow(MakeLabel(Body(), LabelOf("CFG_PEN.PEN.*.COLOR")), color_);
    form->addRow(MakeLabel(Body(), LabelOf("CFG_PEN.PEN.*.RANGE.UPPER")), upper_);
    form->addRow(MakeLabel(Body(), LabelOf("CFG_PEN.PEN.*.RANGE.LOWER")), lower_);
    Controls().AddOther(type_);
    Controls().AddOther(channel_);
    Controls().AddOther(color_);
    Controls().AddNumber(upper_);
    Controls().AddNumber(lower_);
    connect(type_, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    Start();
}

void CTrendPenPage::Refresh() {
    const auto source = static_cast<PenSource>(type_->Stored());
    // Di uses kDiCount channels, Do kDoCount, and every other source, None included, kAiCount.
    const int count = source == PenSource::Di   ? kDiCount
                      : source == PenSource::Do ? kDoCount
                                                : kAiCount;
    const int keep = channel_->currentIndex();
    // The list is rebuilt only when its length changes, so switching between sources of equal
    // count leaves the selection alone; after a rebuild the old index is kept if it still fits,
    // else the first channel. Example: index 11 with a new count of 8 falls back to index 0.
    if (channel_->count() != count) {
        channel_->clear();
        for (int i = 1; i <= count; ++i)
            channel_->AddItem(QString::number(i));
        channel_->setCurrentIndex(keep >= 0 && keep < count ? keep : 0);
    }
    // None keeps the list but disables it.
    channel_->setEnabled(source != PenSource::None);
}

void CTrendPenPage::LoadEntry(int entry) {
    const PenSettings& pen = settings_.CFG_PEN[entry];
    type_->Select(static_cast<int>(pen.CH_TYPE));
    // Refresh runs before the channel is selected so the list already has the length for this
    // pen's source.
    Refresh();
    channel_->Select(pen.CH_NO);
    color_->SetColor(pen.COLOR);
    upper_->SetValue(pen.UPPER);
    lower_->SetValue(pen.LOWER);
}

void CTrendPenPage::SaveEntry(int entry) {
    PenSettings& pen = settings_.CFG_PEN[entry];
    pen.CH_TYPE = static_cast<PenSource>(type_->Stored());
    pen.CH_NO = static_cast<uint16_t>(channel_->Stored());
    pen.COLOR = color_->Color();
    pen.UPPER = upper_->Value();
    pen.LOWER = lower_->Value();
}

QString CTrendPenPage::CheckRules() const {
    // Works on a copy of the stored current pen with only the typed upper and lower put in, so the
    // rules judge the new range against the rest of the stored entry without touching the
    // settings.
    PenSettings pen = settings_.CFG_PEN[Current()];
    pen.UPPER = upper_->Value();
    pen.LOWER = lower_->Value();
    return FaultText(PenRulesFault(pen, Current(), DialogLanguage()));
}

// Copy and paste move a whole PenSettings between the settings and clip_, not through the
// controls.
void CTrendPenPage::CopyEntry(int entry) {
    clip_ = settings_.CFG_PEN[entry];
}

void CTrendPenPage::PasteEntry(int entry) {
    settings_.CFG_PEN[entry] = clip_;
}

// As in the report dialog, both pages bind to Edited(), and Finish follows the two AddPage calls.
CDlgTrend::CDlgTrend(RecorderSettings& working, QWidget* parent)
    : CCopyDialog(working, parent),
      basic_(new CTrendBasicPage(Edited(), this)),
      pens_(new CTrendPenPage(Edited(), this)) {
    SetCaption({"トレンド", "Trend"});
    AddPage(basic_, Tr(kBasicTabText));
    AddPage(pens_, Tr({"ペン", "PEN"}));
    Finish();
}

}  // namespace vantrel
