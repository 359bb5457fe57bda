#pragma once

// "Uusi aikaohjelma": which of the nine programs a new set has, and the type of each.

#include "scheduler/TimeProgram.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>

#include <array>
#include <cstdint>

namespace scheduler {

class TNewDlg : public QDialog {
    Q_OBJECT
public:
    explicit TNewDlg(QWidget* owner);

    // Bit i set when Q(i+1) is ticked; types[i] the type code chosen for Q(i+1), for all nine.
    int GetSelection(std::array<uint8_t, kMaxPrograms>& types) const;

    QGroupBox* ValitseGB;
    std::array<QCheckBox*, kMaxPrograms> CheckBoxes{}; // Q1 .. Q9
    std::array<QComboBox*, kMaxPrograms> TypeLists{};  // ComboBox_state1 .. ComboBox_state9
    QPushButton* Ok;
    QPushButton* Peruuta;
};

} // namespace scheduler
