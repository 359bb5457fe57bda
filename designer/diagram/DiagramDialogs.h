#pragma once

// The wiring diagram's property dialogs, each made for one use: filled with SetValues, shown
// modally with "OK" and "Peruuta", read back with GetValues only on OK.

#include <QDialog>
#include <QString>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class RadioGroup;

namespace designer {

class TNameBox;

class TLinePropForm : public QDialog {
    Q_OBJECT
public:
    explicit TLinePropForm(QWidget* owner = nullptr);
    void SetValues(std::int32_t style, std::int32_t width);
    // False, with `error` saying why, when the width is not a whole number.
    bool GetValues(std::int32_t& style, std::int32_t& width, QString* error = nullptr) const;

    QComboBox* LineType;
    QLineEdit* LineWidth;
};

class TTextPropForm : public QDialog {
    Q_OBJECT
public:
    // The stored label field holds 255 characters.
    static constexpr int kTextLimit = 255;

    explicit TTextPropForm(QWidget* owner = nullptr);
    void SetValues(const QString& text, std::int32_t fontSize, std::int32_t angle);
    void GetValues(QString& text, std::int32_t& fontSize, std::int32_t& angle) const;
    // OK closes the dialog only with a font size that is a whole number of at least 1.
    void accept() override;

    QLineEdit* TextEdit;
    QComboBox* FontSize;
    QComboBox* Angle;
};

class TNameBoxPropForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kCableLimit = 19;

    explicit TNameBoxPropForm(QWidget* owner = nullptr);
    void SetValues(const TNameBox& box);
    // Into the box's texts and wiring; terminal texts 3 and 4 stay for a two-terminal device.
    void GetValues(TNameBox& box) const;
    void CheckBox_PowerClick();

    QLineEdit* WireType;
    RadioGroup* WireCount;
    QLineEdit* Name1Line_2w;
    QLineEdit* Name2Line_2w;
    QPlainTextEdit* Memo1;
    QFrame* Panel_Meas;
    QLineEdit* Pos1Line_2w;
    QLineEdit* Pos2Line_2w;
    QFrame* wire2;
    QLineEdit* Text1_2w;
    QLineEdit* Text2_2w;
    QFrame* wire4;
    QLineEdit* Text1_4w;
    QLineEdit* Text2_4w;
    QLineEdit* Text3_4w;
    QLineEdit* Text4_4w;
    QCheckBox* CheckBox_Power;
    QFrame* Panel_Relay;
    QLineEdit* Edit_RPos1;
    QLineEdit* Edit_RPos2;

private:
    int powerTag_ = 0;
};

} // namespace designer
