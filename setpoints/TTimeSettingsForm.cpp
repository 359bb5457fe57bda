#include "setpoints/TTimeSettingsForm.h"

#include "platform/ui/MessageBox.h"
#include "setpoints/SettingsPicker.h"

#include <QApplication>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace setpoints {

namespace {

const QString kConnectionError = QStringLiteral("Yhteysvirhe");

void ConnectionMessage(const QString& text, QWidget* parent) {
    platform::ui::MessageBox(text, kConnectionError, platform::ui::Buttons::Ok,
                             platform::ui::Icon::Warning, parent);
}

} // namespace

TTimeSettingsForm::TTimeSettingsForm(QWidget* owner, SettingsPicker& picker)
    : QDialog(owner), picker_(picker) {
    setObjectName(QStringLiteral("TimeSettingsForm"));
    setWindowTitle(QStringLiteral("Kellonaika"));
    // Every digit is required: the controller takes only "dd.mm.yyyy" and "hh:mm".
    DateEdit = new QLineEdit(this);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    DateEdit->setInputMask(QStringLiteral("99.99.9999;_"));
    TimeEdit = new QLineEdit(this);
    TimeEdit->setObjectName(QStringLiteral("TimeEdit"));
    TimeEdit->setInputMask(QStringLiteral("99:99;_"));
    GetButton = new QPushButton(QStringLiteral("Hae"), this);
    GetButton->setObjectName(QStringLiteral("GetButton"));
    SetButton = new QPushButton(QStringLiteral("Vie"), this);
    SetButton->setObjectName(QStringLiteral("SetButton"));
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    connect(GetButton, &QPushButton::clicked, this, &TTimeSettingsForm::GetButtonClick);
    connect(SetButton, &QPushButton::clicked, this, &TTimeSettingsForm::SetButtonClick);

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
    layout->addWidget(StatusBar);
    setFixedSize(sizeHint().expandedTo(QSize(260, 0)));
}

void TTimeSettingsForm::Status(const QString& text) {
    StatusBar->showMessage(text);
}

bool TTimeSettingsForm::Open() {
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (picker_.OpenDevice())
        return true;
    picker_.CloseDevice();
    QApplication::restoreOverrideCursor();
    if (!picker_.m_IdOk) {
        ConnectionMessage(QStringLiteral("Tarkista laitetunnus"), this);
        Status(QString());
    }
    return false;
}

void TTimeSettingsForm::GetButtonClick() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Status(QStringLiteral("Haetaan kellonaikaa..."));
    if (!Open())
        return;
    QByteArray reply = picker_.SendString(QStringLiteral("ACO KELLO"));
    picker_.CloseDevice();
    QApplication::restoreOverrideCursor();
    if (!reply.contains("ACO KELLO:")) {
        ConnectionMessage(QStringLiteral("Ajan lukeminen laitteelta ei onnistunut"), this);
        Status(QString());
        return;
    }
    reply.remove(0, reply.indexOf(':') + 2);
    DateEdit->setText(QString::fromLatin1(reply.left(10)));
    TimeEdit->setText(QString::fromLatin1(reply.mid(11, 5)));
    Status(QStringLiteral("Kellonaika haettu"));
}

void TTimeSettingsForm::SetButtonClick() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Status(QString::fromUtf8("Viedään kellonaikaa..."));
    if (!Open())
        return;
    const QByteArray reply = picker_.SendString(QStringLiteral("ACO KELLO: ") + DateEdit->text() +
                                                u' ' + TimeEdit->text());
    picker_.CloseDevice();
    QApplication::restoreOverrideCursor();
    if (reply.contains("Muutettu")) {
        Status(QStringLiteral("Kellonaika viety laitteelle"));
        return;
    }
    ConnectionMessage(QStringLiteral("Ajan vieminen laitteelle ei onnistunut"), this);
    Status(QString());
}

} // namespace setpoints
