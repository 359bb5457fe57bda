#pragma once

// The I/O naming dialog: the names of the controller's physical points M1-M8, R1-R6, Y1-Y2
// and D1-D8, edited on three pages and written straight into the point tables. A point that had
// a name must keep one.

#include <QDialog>

#include <array>

class QLineEdit;
class QPushButton;
class QTabWidget;
class Tables;

namespace designer {

class TForm_IO_Names : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTypedLimit = 20;

    explicit TForm_IO_Names(QWidget* owner = nullptr);

    void FillNames(Tables* tables);
    void Button_SaveClick();

    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    QPushButton* Button_Save;
    QPushButton* Button1;
    std::array<QLineEdit*, 8> editM{};
    std::array<QLineEdit*, 6> editR{};
    std::array<QLineEdit*, 2> editY{};
    std::array<QLineEdit*, 8> editD{};

private:
    Tables* tables = nullptr;
};

} // namespace designer
