/*
 * Edits one time program as three tables of rows (week, special day, exception calendar) plus a
 * control mode and a timer. Load refills the drop-downs for the record's type and then copies the
 * record into the widgets; Collect checks the widgets and writes them back, stopping at the first
 * bad value. Drop-downs are tied to the record by the code stored with each item, not by its text.
 * A code that a list does not offer is appended as an extra item, so it survives Load and Collect
 * unchanged. Typed characters reach the time and date edits only through eventFilter, which
 * overwrites digits in place.
 */
#include "scheduler/TIFTimeProgram.h"

#include "platform/TextCodec.h"
#include "platform/ui/MessageBox.h"

#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>

namespace scheduler {

namespace {

// The records hold Windows-1252 bytes.
QString Text(const std::string& bytes) {
    return platform::FromWindows1252(bytes);
}
std::string Bytes(const QString& text) {
    return platform::ToWindows1252String(text);
}

// Row r starts at 27 + 22 * r, so row 2 is at 71. Edits 21 pixels high leave one pixel between
// rows.
constexpr int kRowStep = 22;
constexpr int kEditHeight = 21;
constexpr int kFirstRowTop = 27;
constexpr uint8_t kFirstWeekday = 246; // MA; through SU 252 and EP 253 the row takes no time
constexpr uint8_t kSpecialDay = 253;
constexpr uint8_t kHalfLevel = 50;
constexpr uint16_t kFirstTimedMode = 256;
constexpr int kMaxTimerField = 99;

const char* const kDayNames[7] = {"Ma", "Ti", "Ke", "To", "Pe", "La", "Su"};
const QString kBlankTime = QStringLiteral("00:00");
const QString kBlankDate = QStringLiteral("00.00");
// How an unset time or date arrives from the controller (both bytes 0xFF).
const QString kUnsetTime = QStringLiteral("255:255");
const QString kUnsetDate = QStringLiteral("255.255");

// Both ends belong to the range: 246 and 253 take no time, while 245 and 254 do.
bool TakesNoTime(int code) {
    return code >= kFirstWeekday && code <= kSpecialDay;
}

// The code an item of a state or mode list stands for.
int ItemCode(const QComboBox* box) {
    // A box without a current item has no valid data and gives 0. This happens for a moment
    // whenever FillStateLists empties the exception lists, because their change signal leads here.
    const QVariant data = box->currentData();
    return data.isValid() ? data.toInt() : 0;
}

// The two two-digit numbers of "hh:mm" or "dd.mm" (characters 1-2 and 4-5); false when they
// are not numbers.
bool DigitPairs(const QString& text, int* high, int* low) {
    // The separator itself is not looked at. An unset "255:255" fails because its fourth character
    // is the colon, not a digit. The bound at '9' shuts out digits of other scripts, for which
    // subtracting '0' would give no value from 0 to 9.
    if (text.size() < 5)
        return false;
    for (int i : {0, 1, 3, 4})
        if (!text[i].isDigit() || text[i].unicode() > '9')
            return false;
    *high = (text[0].unicode() - '0') * 10 + (text[1].unicode() - '0');
    *low = (text[3].unicode() - '0') * 10 + (text[4].unicode() - '0');
    return true;
}

// The text of a code the list does not offer: its name where it has one, else its number.
QString ExtraStateText(uint8_t code) {
    // A code without a name is shown as its number in brackets, so 77 would read "(77)".
    const auto text = StateText(code);
    return text ? Text(*text) : QStringLiteral("(%1)").arg(code);
}

// Lets a drop-down show its longest item whole although the box itself is narrow.
void WidenPopup(QComboBox* box) {
    // The width comes from the items present at this moment, so the call has to follow the filling
    // of the list and be repeated when an item is added.
    box->view()->setMinimumWidth(box->view()->sizeHintForColumn(0) + 24);
}

} // namespace

TIFTimeProgram::TIFTimeProgram(QWidget* tabSheet) : QWidget(tabSheet) {
    // The layout is in pixels for the narrow 8-point face the rows were drawn for; an
    // Arial-wide face lets "00:00" show whole in its 35 pixels.
    QFont face = font();
    face.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    face.setPixelSize(11);
    setFont(face);
    setMinimumSize(580, 400);

    // Serves both times and dates. The edits carry no mark of their kind; eventFilter tells them
    // apart by looking them up in exceptionDateEdits.
    auto timeEdit = [this](QWidget* parent, int left, int top, const QString& text) {
        auto* e = new QLineEdit(text, parent);
        e->setGeometry(left, top, 35, kEditHeight);
        e->setTextMargins(0, 0, 0, 0);
        // Text comes in by the keys only, through the filter: no pasting menu, no dropping.
        e->setContextMenuPolicy(Qt::NoContextMenu);
        e->setAcceptDrops(false);
        e->installEventFilter(this);
        return e;
    };
    auto stateList = [](QWidget* parent, int left, int top) {
        auto* b = new QComboBox(parent);
        b->setEditable(false);
        b->setGeometry(left, top, 65, kEditHeight);
        return b;
    };
    auto clearButton = [](QWidget* parent, int top) {
        auto* b = new QPushButton(QStringLiteral("Tyhjennä kaikki"), parent);
        b->setGeometry(8, top, 107, 21);
        return b;
    };

    weekGroup = new QGroupBox(QStringLiteral("Viikko-ohjelma"), this);
    weekGroup->setGeometry(8, 25, 273, 369);
    // Column d stands for bit d of a row's WeekDays, so the order of kDayNames has to match the
    // bits, with Ma as bit 0. The check boxes below use the same 20-pixel step, which keeps them
    // under their labels.
    for (int d = 0; d < 7; ++d) {
        dayLabels[d] = new QLabel(QString::fromLatin1(kDayNames[d]), weekGroup);
        dayLabels[d]->setGeometry(127 + 20 * d, 14, 20, 13);
    }
    for (int r = 0; r < kWeekRows; ++r) {
        const int top = kFirstRowTop + kRowStep * r;
        weekTimeEdits[r] = timeEdit(weekGroup, 8, top, kBlankTime);
        weekStateBoxes[r] = stateList(weekGroup, 51, top);
        for (int d = 0; d < 7; ++d) {
            weekDayChecks[r][d] = new QCheckBox(weekGroup);
            weekDayChecks[r][d]->setGeometry(131 + 20 * d, top + 2, 15, 17);
        }
    }
    weekClearButton = clearButton(weekGroup, 341);

    specialGroup = new QGroupBox(QStringLiteral("Erikoispäiväohjelma"), this);
    specialGroup->setGeometry(285, 25, 124, 281);
    for (int r = 0; r < kSpecialRows; ++r) {
        const int top = kFirstRowTop + kRowStep * r;
        specialTimeEdits[r] = timeEdit(specialGroup, 8, top, kBlankTime);
        specialStateBoxes[r] = stateList(specialGroup, 51, top);
    }
    specialClearButton = clearButton(specialGroup, 252);

    exceptionGroup = new QGroupBox(QStringLiteral("Poikkeuskalenteri"), this);
    exceptionGroup->setGeometry(412, 25, 165, 281);
    for (int r = 0; r < kExceptionRows; ++r) {
        const int top = kFirstRowTop + kRowStep * r;
        exceptionDateEdits[r] = timeEdit(exceptionGroup, 8, top, kBlankDate);
        exceptionTimeEdits[r] = timeEdit(exceptionGroup, 50, top, kBlankTime);
        exceptionStateBoxes[r] = stateList(exceptionGroup, 92, top);
    }
    exceptionClearButton = clearButton(exceptionGroup, 252);

    titleLabel = new QLabel(this);
    QFont title = face;
    title.setPixelSize(13);
    title.setBold(true);
    titleLabel->setFont(title);
    titleLabel->setGeometry(8, 1, 570, 20);

    modeGroup = new QGroupBox(QStringLiteral("Ohjaustapa"), this);
    modeGroup->setGeometry(288, 313, 289, 81);
    modeLabel = new QLabel(QStringLiteral("Ohjaustapa:"), modeGroup);
    modeLabel->setGeometry(8, 28, 78, 15);
    modeBox = new QComboBox(modeGroup);
    modeBox->setEditable(false);
    modeBox->setGeometry(87, 24, 145, kEditHeight);
    timerLabel = new QLabel(QStringLiteral("Ajastimen aika:"), modeGroup);
    timerLabel->setGeometry(8, 54, 80, 15);
    // Two digits at most, each optional (the VCL mask "!99" in Qt's letters).
    auto timerField = [this](int left) {
        auto* e = new QLineEdit(modeGroup);
        e->setInputMask(QStringLiteral("00;_"));
        e->setGeometry(left, 51, 26, kEditHeight);
        e->setTextMargins(0, 0, 0, 0);
        return e;
    };
    hoursEdit = timerField(88);
    hoursLabel = new QLabel(QStringLiteral("H"), modeGroup);
    hoursLabel->setGeometry(119, 54, 12, 15);
    minutesEdit = timerField(133);
    minutesLabel = new QLabel(QStringLiteral("Min"), modeGroup);
    minutesLabel->setGeometry(165, 54, 30, 15);

    // The panel works on its own copy because SelectMode overwrites the code of the first entry
    // with the loaded one. The copy has to be made before FillStateLists reads modes at the end of
    // the constructor.
    std::copy(ProgModes.begin(), ProgModes.end(), modes.begin());

    // Tab order within each group: the rows from the top, each left to right.
    QWidget* previous = nullptr;
    // Links each widget to the one chained before it, so the order of the calls below is the tab
    // order; the first widget only becomes the starting point.
    auto chain = [&previous](QWidget* w) {
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    };
    for (int r = 0; r < kWeekRows; ++r) {
        chain(weekTimeEdits[r]);
        chain(weekStateBoxes[r]);
        for (QCheckBox* c : weekDayChecks[r])
            chain(c);
    }
    chain(weekClearButton);
    for (int r = 0; r < kSpecialRows; ++r) {
        chain(specialTimeEdits[r]);
        chain(specialStateBoxes[r]);
    }
    chain(specialClearButton);
    for (int r = 0; r < kExceptionRows; ++r) {
        chain(exceptionDateEdits[r]);
        chain(exceptionTimeEdits[r]);
        chain(exceptionStateBoxes[r]);
    }
    chain(exceptionClearButton);
    chain(modeBox);
    chain(hoursEdit);
    chain(minutesEdit);

    connect(weekClearButton, &QPushButton::clicked, this, &TIFTimeProgram::ClearWeekly);
    connect(specialClearButton, &QPushButton::clicked, this, &TIFTimeProgram::ClearSpecial);
    connect(exceptionClearButton, &QPushButton::clicked, this, &TIFTimeProgram::ClearExceptions);
    for (QComboBox* list : exceptionStateBoxes)
        connect(list, &QComboBox::currentIndexChanged, this,
                [this, list] { ExceptionStateChange(list); });

    // Runs after the signals are connected and all edits exist: the first item added to an empty
    // box becomes current, and for an exception list this already calls ExceptionStateChange,
    // which uses the time edit of that row.
    FillStateLists(kThreeStateProgram);
}

// Empties the lists and refills them from the tables, which also removes extra items left by an
// earlier record. Selections are lost, so Load calls this before it selects anything. The order of
// StateTable decides the item indexes, and index 0 matters: the Clear methods select it and
// Collect takes a higher index as a row in use.
void TIFTimeProgram::FillStateLists(uint8_t type) {
    const uint8_t typeBit = type == kAlarmProgram ? kAlarmType : kNotAlarmType;
    for (QComboBox* list : weekStateBoxes)
        list->clear();
    for (QComboBox* list : specialStateBoxes)
        list->clear();
    for (QComboBox* list : exceptionStateBoxes)
        list->clear();
    for (const StateEntry& s : StateTable) {
        if (type == kTwoStateProgram && s.Code == kHalfLevel)
            continue;
        if ((s.TypeMask & typeBit) == 0)
            continue;
        const QString text = Text(s.Text);
        if (s.ListMask & kWeekList)
            for (QComboBox* list : weekStateBoxes)
                list->addItem(text, s.Code);
        if (s.ListMask & kSpecialList)
            for (QComboBox* list : specialStateBoxes)
                list->addItem(text, s.Code);
        if (s.ListMask & kExceptionList)
            for (QComboBox* list : exceptionStateBoxes)
                list->addItem(text, s.Code);
    }
    modeBox->clear();
    for (const TProgMode& m : modes) {
        // The low byte of a mode code is compared with the half level: 306 % 256 is 50, so a mode
        // with code 306 would be left out for a two-state program.
        if (type == kTwoStateProgram && m.Code % 256 == kHalfLevel)
            continue;
        modeBox->addItem(Text(m.Text), m.Code);
    }
    // The lists of one group are filled alike, so the first stands for all. The counts have to be
    // taken before SelectState appends extra items, since DropExtraItems treats everything beyond
    // them as extra.
    offeredWeek_ = weekStateBoxes[0]->count();
    offeredSpecial_ = specialStateBoxes[0]->count();
    offeredException_ = exceptionStateBoxes[0]->count();
    for (QComboBox* list : weekStateBoxes)
        WidenPopup(list);
    for (QComboBox* list : specialStateBoxes)
        WidenPopup(list);
    for (QComboBox* list : exceptionStateBoxes)
        WidenPopup(list);
}

// Selects the item with this code, appending one if the list has none. Without the extra item the
// box would keep another selection, and Collect would write that one's code over the record's.
void TIFTimeProgram::SelectState(uint8_t code, QComboBox* list) {
    int index = list->findData(code);
    if (index < 0) {
        list->addItem(ExtraStateText(code), code);
        index = list->count() - 1;
        WidenPopup(list);
    }
    list->setCurrentIndex(index);
}

// Compares the shown text with the table; the first match wins, and a text found nowhere gives 0.
uint8_t TIFTimeProgram::StateCode(const QString& text) {
    for (const StateEntry& s : StateTable)
        if (Text(s.Text) == text)
            return s.Code;
    return 0;
}

// All codes below 256 share the first item, whose data takes on the loaded code. A record with
// mode 7 selects item 0 with data 7, and Collect reads 7 back. Codes from 256 up are looked up
// and, if not offered, appended.
void TIFTimeProgram::SelectMode(uint16_t code) {
    if (code < kFirstTimedMode) {
        // The controller's automatic value comes back as it was.
        modes[0].Code = code;
        modeBox->setItemData(0, code);
        modeBox->setCurrentIndex(0);
        return;
    }
    int index = modeBox->findData(code);
    if (index < 0) {
        const auto text = ModeText(code);
        modeBox->addItem(text ? Text(*text) : QStringLiteral("(%1)").arg(code), code);
        index = modeBox->count() - 1;
    }
    modeBox->setCurrentIndex(index);
}

// Searches this panel's copy, so the text of the first entry gives the automatic code loaded last.
uint16_t TIFTimeProgram::ModeCode(const QString& text) const {
    for (const TProgMode& m : modes)
        if (Text(m.Text) == text)
            return m.Code;
    return 0;
}

void TIFTimeProgram::ShowTimer(uint16_t minutes) {
    // Kept together with the two texts below so that Collect can tell an untouched timer and
    // return this exact value.
    loadedTimer_ = minutes;
    // Up to 99 h 99 min fits the two fields; hours beyond 99 are shown as minutes over 60.
    const int hours = std::min(minutes / 60, kMaxTimerField);
    // 6000 minutes give 100 hours, cut to 99, and the remaining 60 show as "99" and "60". 7000
    // minutes leave 1060, cut to 99, so the fields show 99 and 99, which is only 6039; the stored
    // original covers that case.
    const int rest = std::min(minutes - hours * 60, kMaxTimerField);
    loadedHours_ = QStringLiteral("%1").arg(hours, 2, 10, QLatin1Char('0'));
    loadedMinutes_ = QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
    hoursEdit->setText(loadedHours_);
    minutesEdit->setText(loadedMinutes_);
}

void TIFTimeProgram::Load(const TTimeProgram& record) {
    titleLabel->setText(Text(record.Name));
    // Has to come before SelectMode and SelectState, because it empties the boxes they select in.
    FillStateLists(record.Type);
    // The mode of an alarm-sending program is not shown, and it goes back as it came.
    modeGroup->setVisible(record.Type != kAlarmProgram);
    SelectMode(record.Mode);
    ShowTimer(record.TimerMinutes);

    for (int r = 0; r < kWeekRows; ++r) {
        const QString time = Text(record.WeekTimes[r]);
        if (time != kUnsetTime)
            weekTimeEdits[r]->setText(time);
        SelectState(record.WeekStates[r], weekStateBoxes[r]);
        // With WeekDays 5, bits 0 and 2 are set, so Ma and Ke are checked.
        for (int d = 0; d < 7; ++d)
            weekDayChecks[r][d]->setChecked((record.WeekDays[r] >> d) & 1);
    }
    for (int r = 0; r < kSpecialRows; ++r) {
        const QString time = Text(record.SpecialTimes[r]);
        if (time != kUnsetTime)
            specialTimeEdits[r]->setText(time);
        SelectState(record.SpecialStates[r], specialStateBoxes[r]);
    }
    for (int r = 0; r < kExceptionRows; ++r) {
        const QString date = Text(record.ExceptionDates[r]);
        exceptionDateEdits[r]->setText(date == kUnsetDate ? kBlankDate : date);
        const QString time = Text(record.ExceptionTimes[r]);
        if (time != kUnsetTime)
            exceptionTimeEdits[r]->setText(time);
        SelectState(record.ExceptionStates[r], exceptionStateBoxes[r]);
        // Called directly because setCurrentIndex sends no signal when the index stays the same.
        ExceptionStateChange(exceptionStateBoxes[r]);
        if (TakesNoTime(ItemCode(exceptionStateBoxes[r])))
            exceptionTimeEdits[r]->setText(kBlankTime);
    }
}

// Returns false in every case, so that a check in Collect can report and leave in one statement.
// The focus moves before the message is shown; a null field leaves it where it is.
bool TIFTimeProgram::Refuse(QWidget* field, const QString& message) {
    if (field)
        field->setFocus(Qt::OtherFocusReason);
    platform::ui::MessageBox(message, QStringLiteral("Virhe"), platform::ui::Buttons::Ok,
                             platform::ui::Icon::None, this);
    return false;
}

// Writes each value as soon as it passes its check, so after a false return the record already
// holds the values before the bad one. The caller can use it as a whole only after true.
bool TIFTimeProgram::Collect(TTimeProgram& record) {
    record.Mode = static_cast<uint16_t>(ItemCode(modeBox));

    bool hoursOk = true;
    bool minutesOk = true;
    const QString hoursText = hoursEdit->text().trimmed();
    const QString minutesText = minutesEdit->text().trimmed();
    // An empty field counts as 0. Minutes above 59 are accepted: 1 and 75 give 135 minutes. The
    // largest entry, 99 and 99, makes 6039, which fits the 16 bits of the cast below.
    const int hours = hoursText.isEmpty() ? 0 : hoursText.toInt(&hoursOk);
    const int minutes = minutesText.isEmpty() ? 0 : minutesText.toInt(&minutesOk);
    if (!hoursOk || !minutesOk || hours < 0 || minutes < 0)
        return Refuse(nullptr, QStringLiteral("Ajastimen arvoissa merkkejä, ei voida jatkaa"));
    // If neither text has changed, the loaded value goes back. A timer of 7000 minutes would
    // otherwise return as 6039 without anyone having touched it.
    record.TimerMinutes = hoursText == loadedHours_ && minutesText == loadedMinutes_
                              ? loadedTimer_
                              : static_cast<uint16_t>(hours * 60 + minutes);
    // Asked only now, when Mode and TimerMinutes have their new values.
    record.Changed = record.ModeOrTimerChanged() ? 1 : 0;

    // Accepts 00:00 to 23:59 and writes the time anew with a colon. On failure the target string
    // is left alone.
    auto timeText = [](QLineEdit* edit, std::string* out) {
        int h = 0;
        int m = 0;
        if (!DigitPairs(edit->text(), &h, &m) || h > 23 || m > 59)
            return false;
        *out = Bytes(QStringLiteral("%1:%2")
                         .arg(h, 2, 10, QLatin1Char('0'))
                         .arg(m, 2, 10, QLatin1Char('0')));
        return true;
    };

    for (int r = 0; r < kWeekRows; ++r) {
        if (!timeText(weekTimeEdits[r], &record.WeekTimes[r]))
            return Refuse(weekTimeEdits[r], QStringLiteral("Virhearvo viikko-ohjelman ajassa"));
        record.WeekStates[r] = static_cast<uint8_t>(ItemCode(weekStateBoxes[r]));
        uint8_t days = 0;
        for (int d = 0; d < 7; ++d)
            if (weekDayChecks[r][d]->isChecked())
                days |= static_cast<uint8_t>(1 << d);
        record.WeekDays[r] = days;
        // A state without any day is turned into an unused row, both in the record and on the
        // screen. The row's time is kept.
        if (days == 0 && weekStateBoxes[r]->currentIndex() > 0) {
            record.WeekStates[r] = kUnusedState;
            weekStateBoxes[r]->setCurrentIndex(0);
        }
    }
    for (int r = 0; r < kSpecialRows; ++r) {
        if (!timeText(specialTimeEdits[r], &record.SpecialTimes[r]))
            return Refuse(specialTimeEdits[r],
                          QStringLiteral("Virhearvo erikoispäiväohjelman ajassa"));
        record.SpecialStates[r] = static_cast<uint8_t>(ItemCode(specialStateBoxes[r]));
    }
    for (int r = 0; r < kExceptionRows; ++r) {
        const QString date = exceptionDateEdits[r]->text();
        // Only a row in use needs a real date. An idle row keeps its "00.00", which the same check
        // would refuse for day 0, and its text is stored as it stands.
        if (exceptionStateBoxes[r]->currentIndex() > 0) {
            int day = 0;
            int month = 0;
            if (!DigitPairs(date, &day, &month) || day < 1 || day > 31 || month < 1 || month > 12)
                return Refuse(exceptionDateEdits[r],
                              QStringLiteral("Virhearvo poikkeuskalenterin päivissä"));
        }
        record.ExceptionDates[r] = Bytes(date);
        // A weekday row's time edit is off and cannot take the focus; its state can.
        if (!timeText(exceptionTimeEdits[r], &record.ExceptionTimes[r]))
            return Refuse(exceptionTimeEdits[r]->isEnabled()
                              ? static_cast<QWidget*>(exceptionTimeEdits[r])
                              : exceptionStateBoxes[r],
                          QStringLiteral("Virhearvo poikkeuskalenterin ajassa"));
        record.ExceptionStates[r] = static_cast<uint8_t>(ItemCode(exceptionStateBoxes[r]));
    }
    return true;
}

namespace {

// Drops the items a loaded record added behind the offered ones.
void DropExtraItems(QComboBox* list, int offered) {
    // Works from the end, so the offered items keep their indexes. Callers select item 0 first;
    // otherwise removing the current item would make the box choose another.
    while (list->count() > offered)
        list->removeItem(list->count() - 1);
}

} // namespace

// Changes the widgets only; the record follows at the next Collect.
void TIFTimeProgram::ClearWeekly() {
    for (int r = 0; r < kWeekRows; ++r) {
        weekTimeEdits[r]->setText(kBlankTime);
        for (QCheckBox* c : weekDayChecks[r])
            c->setChecked(false);
        weekStateBoxes[r]->setCurrentIndex(0);
        DropExtraItems(weekStateBoxes[r], offeredWeek_);
    }
}

void TIFTimeProgram::ClearSpecial() {
    for (int r = 0; r < kSpecialRows; ++r) {
        specialTimeEdits[r]->setText(kBlankTime);
        specialStateBoxes[r]->setCurrentIndex(0);
        DropExtraItems(specialStateBoxes[r], offeredSpecial_);
    }
}

void TIFTimeProgram::ClearExceptions() {
    for (int r = 0; r < kExceptionRows; ++r) {
        exceptionDateEdits[r]->setText(kBlankDate);
        exceptionTimeEdits[r]->setText(kBlankTime);
        exceptionStateBoxes[r]->setCurrentIndex(0);
        DropExtraItems(exceptionStateBoxes[r], offeredException_);
        // Needed for a row whose index was already 0, where no signal comes; the time edit is then
        // set by the code of item 0 in any case.
        ExceptionStateChange(exceptionStateBoxes[r]);
    }
}

// Finds the row by comparing pointers and switches only its time edit on or off; the text in the
// edit is left as it is.
void TIFTimeProgram::ExceptionStateChange(QComboBox* list) {
    for (int r = 0; r < kExceptionRows; ++r)
        if (exceptionStateBoxes[r] == list)
            exceptionTimeEdits[r]->setEnabled(!TakesNoTime(ItemCode(list)));
}

// Overwrites one digit and keeps the five-character form. With "12:30" and the cursor at 1, key 5
// gives "15:30" and the cursor jumps over the separator to 3. Ranges are not checked here, so
// "99:99" can be typed; Collect refuses it.
void TIFTimeProgram::PairKeyPress(QLineEdit* edit, QChar key, QChar separator) {
    const int p = edit->cursorPosition();
    const QString old = edit->text();
    // Positions the old text lacks stay 0: typing 1 into an emptied time edit gives "10:00".
    QString t(5, u'0');
    for (int i : {0, 1, 3, 4})
        if (i < old.size())
            t[i] = old[i];
    t[2] = separator;
    // On the separator, any key, digit or not, only steps past it and changes no text.
    if (p == 2) {
        edit->setCursorPosition(3);
        return;
    }
    // Backspace arrives here as well and, being no digit, erases nothing. Behind the last digit
    // the cursor is at 5 and further keys are ignored.
    if (p > 4 || !key.isDigit() || key.unicode() > '9')
        return;
    t[p] = key;
    edit->setText(t);
    // Comes after setText, which moves the cursor to the end.
    edit->setCursorPosition(p == 1 ? 3 : p + 1);
}

void TIFTimeProgram::TimeKeyPress(QLineEdit* edit, QChar key) {
    PairKeyPress(edit, key, u':');
}

void TIFTimeProgram::DateKeyPress(QLineEdit* edit, QChar key) {
    PairKeyPress(edit, key, u'.');
}

// Returning true swallows the event before the edit sees it; returning false lets the edit handle
// it as usual.
bool TIFTimeProgram::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
        // The middle button pastes the selection on X11.
        return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* edit = qobject_cast<QLineEdit*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    if (!edit)
        return false;
    // Keys that type no character keep their effect (arrows, Delete, Home, Tab, Enter, copy);
    // pasting would put in what the entry keeps out.
    if (key->matches(QKeySequence::Paste))
        return true;
    const QString text = key->text();
    // Backspace is named on its own because its text is a control character that isPrint rejects.
    // Letters typed with Ctrl are left out, so that shortcuts such as copy still reach the edit.
    const bool types =
        key->key() == Qt::Key_Backspace ||
        (!text.isEmpty() && text[0].isPrint() && !key->modifiers().testFlags(Qt::ControlModifier));
    if (!types)
        return false;
    const bool isDate = std::find(exceptionDateEdits.begin(), exceptionDateEdits.end(), edit) !=
                        exceptionDateEdits.end();
    if (isDate)
        DateKeyPress(edit, text.isEmpty() ? QChar() : text[0]);
    else
        TimeKeyPress(edit, text.isEmpty() ? QChar() : text[0]);
    // The edit must not see the key again, or it would insert the character a second time.
    return true;
}

} // namespace scheduler
