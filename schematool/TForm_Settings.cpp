/*
 * Lets the user pick or type a COM port and turns the box's text into a number and back. The
 * caller fills in the current number with SetComNumber, runs the dialog, and asks GetComNumber for
 * the result after it was accepted.
 */
#include "schematool/TForm_Settings.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// The type is written ::ComPort because inside the class the plain name means the combo box.
TForm_Settings::TForm_Settings(const QList<::ComPort>& ports, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Asetukset"));
    auto* group = new QGroupBox(QStringLiteral("COM-portti"), this);
    ComPort = new QComboBox(group);
    ComPort->setEditable(true);
    ComPort->setMinimumWidth(160);
    for (const ::ComPort& port : ports)
        ComPort->addItem(port.name);
    if (ComPort->count() > 0)
        ComPort->setCurrentIndex(0);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(ComPort);
    Button_OK = new QPushButton(QStringLiteral("OK"), this);
    Button_OK->setDefault(true);
    Button_Cancel = new QPushButton(QStringLiteral("Peruuta"), this);
    connect(Button_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_OK);
    buttons->addWidget(Button_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Sets the edit text rather than selecting an entry, so a port missing from the list can still be
// shown.
void TForm_Settings::SetComNumber(int number) {
    ComPort->setEditText(QStringLiteral("COM") + QString::number(number));
}

// "COM7" and "7" both give 7. The removal is case-sensitive, so "com7" is not a number and gives
// unchanged, as does an empty text.
int TForm_Settings::GetComNumber(int unchanged) const {
    QString text = ComPort->currentText();
    text.remove(QStringLiteral("COM"));
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    return ok ? number : unchanged;
}
