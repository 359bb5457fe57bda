#pragma once

// The editing page of one time program on its tab of the main window: the weekly rows, the
// special-day rows, the exception calendar and the control mode with its timer. The page keeps
// the user to the states and modes the program's type offers and to the fixed time and date
// forms, and refuses, with a message and the focus on the field, what cannot be collected.

#include "scheduler/TimeProgram.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <array>

namespace scheduler {

class TIFTimeProgram : public QWidget {
    Q_OBJECT
public:
    // Builds the controls on the tab sheet.
    explicit TIFTimeProgram(QWidget* tabSheet);

    void Load(const TTimeProgram& record);
    // Validates the controls and writes them into the record (Id, Name, Type and what the
    // controller holds stay). False after a refusal, which has been shown.
    bool Collect(TTimeProgram& record);

    void ClearWeekly();
    void ClearSpecial();
    void ClearExceptions();
    void ExceptionStateChange(QComboBox* list);

    void FillStateLists(uint8_t type);
    // Selects the state's item; a code the list does not offer becomes an item of its own,
    // so that it is collected unchanged (the clear buttons drop such items again).
    void SelectState(uint8_t code, QComboBox* list);
    static uint8_t StateCode(const QString& text);
    void SelectMode(uint16_t code);
    uint16_t ModeCode(const QString& text) const;

    // Overwrite-in-place entry of a time ("00:00") or a date ("00.00") edit; `key` is the
    // character typed.
    static void TimeKeyPress(QLineEdit* edit, QChar key);
    static void DateKeyPress(QLineEdit* edit, QChar key);

    QGroupBox* weekGroup;
    std::array<QLabel*, 7> dayLabels{};
    std::array<QLineEdit*, kWeekRows> weekTimeEdits{};
    std::array<QComboBox*, kWeekRows> weekStateBoxes{};
    std::array<std::array<QCheckBox*, 7>, kWeekRows> weekDayChecks{};
    QPushButton* weekClearButton;
    QGroupBox* specialGroup;
    std::array<QLineEdit*, kSpecialRows> specialTimeEdits{};
    std::array<QComboBox*, kSpecialRows> specialStateBoxes{};
    QPushButton* specialClearButton;
    QGroupBox* exceptionGroup;
    std::array<QLineEdit*, kExceptionRows> exceptionDateEdits{};
    std::array<QLineEdit*, kExceptionRows> exceptionTimeEdits{};
    std::array<QComboBox*, kExceptionRows> exceptionStateBoxes{};
    QPushButton* exceptionClearButton;
    QLabel* titleLabel;
    QGroupBox* modeGroup;
    QLabel* modeLabel;
    QComboBox* modeBox;
    QLabel* timerLabel;
    QLabel* hoursLabel;
    QLabel* minutesLabel;
    QLineEdit* hoursEdit;
    QLineEdit* minutesEdit;
    std::array<TProgMode, 7> modes;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void PairKeyPress(QLineEdit* edit, QChar key, QChar separator);
    bool Refuse(QWidget* field, const QString& message);
    void ShowTimer(uint16_t minutes);

    // The timer as loaded and the texts it was shown with: a timer the two fields cannot show
    // (more than 99 h 99 min) comes back unchanged while the fields are not edited.
    uint16_t loadedTimer_ = 0;
    // How many items the type offers in each kind of list; items past them were loaded.
    int offeredWeek_ = 0;
    int offeredSpecial_ = 0;
    int offeredException_ = 0;
    QString loadedHours_;
    QString loadedMinutes_;
};

} // namespace scheduler
