/*
 * Lays out the clock dialog and supplies the steps around a device conversation that a derived
 * form holds in its two click slots. A slot calls ReadingStarts or WritingStarts, talks to the
 * device, restores the cursor and then reports through the matching Done or Failed method. The
 * edits change only in ReadDone, so a failure leaves what the user typed.
 */
#include "common/ClockForm.h"

#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace common {

namespace {

void ConnectionMessage(const QString& text, QWidget* parent) {
    platform::ui::MessageBox(text, QStringLiteral("Yhteysvirhe"), platform::ui::Buttons::Ok,
                             platform::ui::Icon::Warning, parent);
}

} // namespace

ClockForm::ClockForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TimeSettingsForm"));
    setWindowTitle(QStringLiteral("Kellonaika"));
    DateEdit = new QLineEdit(this);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    // In the mask 9 demands a digit and the part after the semicolon is the character shown for an
    // empty place.
    DateEdit->setInputMask(QStringLiteral("99.99.9999;_"));
    TimeEdit = new QLineEdit(this);
    TimeEdit->setObjectName(QStringLiteral("TimeEdit"));
    TimeEdit->setInputMask(QStringLiteral("99:99;_"));
    GetButton = new QPushButton(QStringLiteral("Hae"), this);
    GetButton->setObjectName(QStringLiteral("GetButton"));
    SetButton = new QPushButton(QStringLiteral("Vie"), this);
    SetButton->setObjectName(QStringLiteral("SetButton"));
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // The slot is virtual, so a click reaches the derived form's override although the connection
    // is made in the base constructor.
    connect(GetButton, &QPushButton::clicked, this, &ClockForm::GetButtonClick);
    connect(SetButton, &QPushButton::clicked, this, &ClockForm::SetButtonClick);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Pvm:"), DateEdit);
    fields->addRow(QStringLiteral("Kelloaika:"), TimeEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(GetButton);
    buttons->addWidget(SetButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
    // The size hint depends on the layout, so this comes last; the width is at least 260 and the
    // height is the layout's own.
    setFixedSize(sizeHint().expandedTo(QSize(260, 0)));
}

std::pair<QString, QString> ClockForm::ClockFields(const QString& reply) {
    // In "KELLONAIKA: 01.02.2011 12:30" the colon is at 10, so the rest starts at 12; its
    // characters 0 to 9 are the date and 11 to 15 the time. Without a colon indexOf gives -1 and
    // the rest starts at 1. A short reply gives shorter or empty fields.
    const QString rest = reply.mid(reply.indexOf(u':') + 2);
    return {rest.left(10), rest.mid(11, 5)};
}

void ClockForm::Status(const QString& text) {
    StatusBar1->showMessage(text);
}

void ClockForm::ReadingStarts() {
    // Override cursors stack, so the caller owes exactly one restoreOverrideCursor for each start.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Status(QStringLiteral("Haetaan kellonaikaa..."));
    // Paints the new status before the conversation blocks the event loop; leaving out user input
    // keeps a second click from starting another request here.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ClockForm::WritingStarts() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Status(QStringLiteral("Viedään kellonaikaa..."));
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ClockForm::ReadDone(const QString& reply) {
    const auto [date, time] = ClockFields(reply);
    DateEdit->setText(date);
    TimeEdit->setText(time);
    Status(QStringLiteral("Kellonaika haettu"));
}

void ClockForm::WriteDone() {
    Status(QStringLiteral("Kellonaika viety laitteelle"));
}

void ClockForm::ReadFailed() {
    ConnectionMessage(QStringLiteral("Ajan lukeminen laitteelta ei onnistunut"), this);
    Status(QString());
}

void ClockForm::WriteFailed() {
    ConnectionMessage(QStringLiteral("Ajan vieminen laitteelle ei onnistunut"), this);
    Status(QString());
}

} // namespace common
