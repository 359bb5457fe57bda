#pragma once

// The page of one time program on its tab of the main window.

#include "scheduler/TimeProgram.h"

#include <QLabel>
#include <QTableWidget>
#include <QWidget>

namespace scheduler {

// A program shown on its tab: the name, the mode and timer, and the three lists.
class TIFTimeProgram : public QWidget {
    Q_OBJECT
public:
    explicit TIFTimeProgram(QWidget* parent);
    void Load(const TTimeProgram& program);
    // The program as shown; the page edits nothing yet, so it is the one loaded.
    bool Collect(TTimeProgram& program) const;

    QLabel* NameLabel;
    QLabel* ModeLabel;
    QTableWidget* WeekGrid;
    QTableWidget* SpecialGrid;
    QTableWidget* ExceptionGrid;

private:
    TTimeProgram loaded_;
};

} // namespace scheduler
