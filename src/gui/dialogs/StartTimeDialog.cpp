/*
 * Runs the start-time dialog. The constructor builds the widgets, fills both time fields from the
 * stored proposal, and only then connects the signals and starts a one-second timer.
 * UpdateWaitingTime runs on that timer and on edits of either field: it trims the fields and
 * recomputes m_wait. onRun checks m_wait and SaveDefaultStartTime writes it back as the next
 * proposal. Each button ends in leave, which records the StartTimeChoice that RunStartTimeDialog
 * returns.
 */
#include "StartTimeDialog.h"

#include "Catalogue.h"
#include "dialogs/DigitKeyFilter.h"
#include "dialogs/NamedWidget.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tapemill {

namespace {

constexpr int kTickMs = 1000;
constexpr int kMaxFieldLength = 2;
constexpr int kTimeFieldWidth = 32;
constexpr int kMinutesPerDay = 24 * 60;

constexpr qint16 kRunNowMark = 99;

// These are the stored proposal kinds: "1" goes with opt1 (same waiting time) and "0" goes with
// opt0 (same clock time).
const QString kSameWaitKind = QStringLiteral("1");
const QString kSameTimeKind = QStringLiteral("0");

QString twoDigits(int number)
{
    // Pads to at least two digits, so 7 gives "07" and 123 stays "123".
    return QStringLiteral("%1").arg(number, 2, 10, QChar(u'0'));
}

// A stored proposal value: a whole number, blanks around it allowed.
std::optional<int> storedNumber(const QString& text)
{
    bool ok = false;
    // " 12 " gives 12, while an empty or non-numeric text gives no value, and the caller then
    // keeps the current time.
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The field keeps only its last two characters.
void cutToLastTwo(QLineEdit* field)
{
    // Typing a third digit at the end drops the oldest, so "123" becomes "23".
    if (field->text().size() > kMaxFieldLength)
        field->setText(field->text().right(kMaxFieldLength));
}

} // namespace

frmTime::frmTime(const Platform& platform, SettingsStore& store, QWidget* parent)
    : ButtonClosedDialog(parent), m_platform(platform), m_store(store)
{
    setObjectName(QStringLiteral("frmTime"));
    createControls();
    layOutControls();
    ApplyTimeTexts();
    LoadDefaultStartTime();
    // Connecting only after the fields are filled keeps their setText calls from running
    // UpdateWaitingTime while just one field holds its value.
    connectControls();
    Timer1->start();
}

void frmTime::createControls()
{
    lblTitle = named<QLabel>(this, "lblTitle");
    lblCurrentTime = named<QLabel>(this, "lblCurrentTime");
    lblStartTime = named<QLabel>(this, "lblStartTime");
    txtHH = named<QLineEdit>(this, "txtHH");
    lblColon = named<QLabel>(this, "lblColon");
    lblColon->setText(QStringLiteral(":"));
    txtMM = named<QLineEdit>(this, "txtMM");
    for (QLineEdit* field : {txtHH, txtMM}) {
        field->setFixedWidth(kTimeFieldWidth);
        field->setAlignment(Qt::AlignRight);
        new DigitKeyFilter(field);
    }
    lblMemo = named<QLabel>(this, "lblMemo");
    cmdOK = named<QPushButton>(this, "cmdOK");
    cmdCancel = named<QPushButton>(this, "cmdCancel");
    cmdRunAtNow = named<QPushButton>(this, "cmdRunAtNow");
    for (QPushButton* button : {cmdOK, cmdCancel, cmdRunAtNow})
        button->setAutoDefault(false);
    fraDefault = named<QGroupBox>(this, "fraDefault");
    opt0 = named<QRadioButton>(fraDefault, "opt0");
    opt1 = named<QRadioButton>(fraDefault, "opt1");
    // This is only the initial choice; LoadDefaultStartTime checks whichever button the stored
    // kind selects.
    opt0->setChecked(true);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTickMs);
}

void frmTime::layOutControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(lblTitle);
    layout->addWidget(lblCurrentTime);

    auto* entry = new QHBoxLayout;
    entry->addWidget(lblStartTime);
    entry->addWidget(txtHH);
    entry->addWidget(lblColon);
    entry->addWidget(txtMM);
    entry->addStretch();
    layout->addLayout(entry);
    layout->addWidget(lblMemo);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdRunAtNow);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);

    auto* proposal = new QVBoxLayout(fraDefault);
    proposal->addWidget(opt0);
    proposal->addWidget(opt1);
    layout->addWidget(fraDefault);
}

void frmTime::connectControls()
{
    connect(txtHH, &QLineEdit::textChanged, this, &frmTime::UpdateWaitingTime);
    connect(txtMM, &QLineEdit::textChanged, this, &frmTime::UpdateWaitingTime);
    connect(Timer1, &QTimer::timeout, this, &frmTime::UpdateWaitingTime);
    connect(cmdOK, &QPushButton::clicked, this, &frmTime::onRun);
    connect(cmdRunAtNow, &QPushButton::clicked, this, &frmTime::onRunNow);
    connect(cmdCancel, &QPushButton::clicked, this, &frmTime::onExit);
}

void frmTime::ApplyTimeTexts()
{
    setWindowTitle(GetRcString(MessageId::Title));
    lblTitle->setText(GetRcString(MessageId::StartTimeInstruction));
    cmdOK->setText(GetRcString(MessageId::RunButton));
    cmdCancel->setText(GetRcString(MessageId::ExitButton));
    lblStartTime->setText(GetRcString(MessageId::StartTime));
    cmdRunAtNow->setText(GetRcString(MessageId::RunNowButton));
    fraDefault->setTitle(GetRcString(MessageId::ProposalFrame));
    opt0->setText(GetRcString(MessageId::SameTime));
    opt1->setText(GetRcString(MessageId::SameWait));
}

void frmTime::LoadDefaultStartTime()
{
    const QDateTime now = m_platform.clock.now();
    QDateTime start = now;
    // A missing kind counts as same waiting time, and any stored text other than "1" selects same
    // clock time.
    if (m_store.ReadSetting(key::kProposalKind, kSameWaitKind) != kSameWaitKind) {
        opt0->setChecked(true);
        // With no stored hour or minute, the current ones are read, so the proposal is the present
        // time.
        const auto hour = storedNumber(m_store.ReadSetting(key::kProposalHour, twoDigits(now.time().hour())));
        const auto minute = storedNumber(m_store.ReadSetting(key::kProposalMinute, twoDigits(now.time().minute())));
        // The same clock time; hours beyond 23 and minutes beyond 59 carry over.
        if (hour && minute) {
            // Reduces to a minute of the day in 0..1439, negative values included. Hour 25 and
            // minute 70 give 1570, which becomes 130, so 02:10. Hour -1 and minute 0 give -60,
            // then 1380, so 23:00. Only the time changes; the date stays today's.
            const qint64 minuteOfDay = ((qint64(*hour) * 60 + *minute) % kMinutesPerDay + kMinutesPerDay) % kMinutesPerDay;
            start.setTime(QTime(int(minuteOfDay / 60), int(minuteOfDay % 60)));
        }
    } else {
        opt1->setChecked(true);
        // The defaults 01 and 10 propose now plus 70 minutes, so at 22:30 the fields show 23:40.
        const auto hours = storedNumber(m_store.ReadSetting(key::kProposalHour, QStringLiteral("01")));
        const auto minutes = storedNumber(m_store.ReadSetting(key::kProposalMinute, QStringLiteral("10")));
        if (hours && minutes)
            start = now.addSecs((qint64(*hours) * 60 + *minutes) * 60);
    }
    txtHH->setText(twoDigits(start.time().hour()));
    txtMM->setText(twoDigits(start.time().minute()));
    UpdateWaitingTime();
}

void frmTime::UpdateWaitingTime()
{
    const QTime now = m_platform.clock.now().time();
    lblCurrentTime->setText(GetRcString(MessageId::CurrentTime) + QStringLiteral("     ") + twoDigits(now.hour())
                            + QStringLiteral("  :  ") + twoDigits(now.minute()));
    // Cutting a field changes it, which runs this again on the cut text.
    cutToLastTwo(txtHH);
    cutToLastTwo(txtMM);

    // m_wait is what onRun validates and what SaveDefaultStartTime stores under same waiting time.
    m_wait = ComputeWaitingTime(txtHH->text(), txtMM->text(), now);
    lblMemo->setText(GetRcText(MessageId::WaitingTime, {m_wait.sWaitHours, m_wait.sWaitMinutes}));
}

void frmTime::SaveDefaultStartTime()
{
    // The proposal is a convenience: a write the file refuses is not worth a message.
    if (opt0->isChecked()) {
        // Same clock time keeps the fields' text as typed. Same waiting time keeps the computed
        // wait, so the next run proposes its own start plus that wait.
        m_store.WriteSetting(key::kProposalKind, kSameTimeKind);
        m_store.WriteSetting(key::kProposalHour, txtHH->text());
        m_store.WriteSetting(key::kProposalMinute, txtMM->text());
    } else {
        m_store.WriteSetting(key::kProposalKind, kSameWaitKind);
        m_store.WriteSetting(key::kProposalHour, m_wait.sWaitHours);
        m_store.WriteSetting(key::kProposalMinute, m_wait.sWaitMinutes);
    }
}

void frmTime::showError(const QString& text)
{
    m_platform.messageBoxes.show(text, GetRcString(MessageId::Title), MessageIcon::Critical, MessageButtons::Ok);
}

void frmTime::onRun()
{
    // Recomputing first makes the check use the clock at the moment of the click, not at the last
    // tick.
    UpdateWaitingTime();
    // An invalid or zero wait leaves the dialog open and saves no proposal.
    if (!m_wait.isValid()) {
        showError(GetRcString(MessageId::EnterCorrectTime));
        return;
    }
    if (m_wait.nWaitMinutes == 0) {
        showError(GetRcString(MessageId::NoZeroWait));
        return;
    }
    SaveDefaultStartTime();
    // A valid wait means both fields hold numbers.
    const int hour = *TimeFieldNumber(txtHH->text());
    // An hour of 24 or more is taken back by a day, so 25 is passed on as 1.
    leave({StartTimeChoice::Kind::Run, qint16(hour >= 24 ? hour - 24 : hour),
           qint16(*TimeFieldNumber(txtMM->text())), m_wait.nWaitMinutes},
          Accepted);
}

void frmTime::onRunNow()
{
    // Run Now checks no field, saves no proposal and passes a wait of 0.
    leave({StartTimeChoice::Kind::RunNow, kRunNowMark, kRunNowMark, 0}, Accepted);
}

void frmTime::onExit()
{
    leave({StartTimeChoice::Kind::Exit}, Rejected);
}

void frmTime::leave(const StartTimeChoice& choice, int result)
{
    m_choice = choice;
    // The timer is stopped before finishing so that no later tick updates the labels or m_wait
    // after the choice is recorded.
    Timer1->stop();
    finish(result);
}

StartTimeChoice RunStartTimeDialog(const Platform& platform, SettingsStore& store, QWidget* parent)
{
    frmTime dialog(platform, store, parent);
    dialog.exec();
    return dialog.choice();
}

} // namespace tapemill
