/*
 * Builds a dialog for choosing a serial port and a connection way, and keeps the choices in
 * comNumber_ and way_. The constructor fills the widgets, takes over the preselection and connects
 * the signals last; from then on the slots keep the two fields in step with the widgets.
 * Cancelling does not put the fields back, so way_ holds the last click after either button.
 */
#include "setpoints/TConnectionSetupForm.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace setpoints {

TConnectionSetupForm::TConnectionSetupForm(QWidget* owner, const QList<ComPort>& ports,
                                           int hubComNumber, bool master, int way)
    : QDialog(owner) {
    setObjectName(QStringLiteral("ConnectionSetupForm"));
    setWindowTitle(QStringLiteral("Yhteysasetukset"));

    GroupBox1 = new QGroupBox(QStringLiteral("COM Portti"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    ComCB = new QComboBox(GroupBox1);
    ComCB->setObjectName(QStringLiteral("ComCB"));
    ComCB->setMinimumContentsLength(18);
    (new QVBoxLayout(GroupBox1))->addWidget(ComCB);
    YhteystapaRG = new RadioGroup(QStringLiteral("Yhteystapa"), RadioGroup::ConnectionWays(), this);
    YhteystapaRG->setObjectName(QStringLiteral("YhteystapaRG"));
    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Peruuta"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(YhteystapaRG);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The port name goes along as item data; findData and ComCBChange work on it and not on the
    // displayed text.
    for (const ComPort& port : ports)
        ComCB->addItem(ComPortText(port), port.name);
    ComCB->setCurrentIndex(ComCB->count() > 0 ? 0 : -1);
    // A hub port that is not listed gives -1, and the first port stays selected.
    const int hub = ComCB->findData(QStringLiteral("COM") + QString::number(hubComNumber));
    if (hub >= 0)
        ComCB->setCurrentIndex(hub);
    // Called by hand, because the signal is not connected yet.
    ComCBChange();

    way_ = master ? 0 : way;
    YhteystapaRG->SetItemIndex(way_);
    YhteystapaRG->setEnabled(!master);

    connect(ComCB, &QComboBox::currentIndexChanged, this, &TConnectionSetupForm::ComCBChange);
    connect(YhteystapaRG, &RadioGroup::ItemClicked, this, &TConnectionSetupForm::YhteystapaRGClick);
    connect(OkBtn, &QPushButton::clicked, this, &TConnectionSetupForm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TConnectionSetupForm::ComCBChange() {
    comNumber_ = ComCB->currentIndex() >= 0 ? ComNumberIn(ComCB->currentData().toString()) : 0;
}

void TConnectionSetupForm::YhteystapaRGClick() {
    // A negative index means that no button is chosen; the last way stays.
    if (YhteystapaRG->ItemIndex() >= 0)
        way_ = YhteystapaRG->ItemIndex();
}

void TConnectionSetupForm::OkBtnClick() {
    ComCBChange();
    accept();
}

} // namespace setpoints
