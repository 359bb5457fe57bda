/*
 * Builds a fixed-size dialog that asks for the connection way. OK and Cancel only set the dialog's
 * result, so the caller reads the choice from YhteystapaRG after acceptance.
 */
#include "setpoints/TSlaveYhteysForm.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace setpoints {

TSlaveYhteysForm::TSlaveYhteysForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("SlaveYhteysForm"));
    setWindowTitle(QStringLiteral("Yhteystapa"));
    YhteystapaRG = new RadioGroup(QStringLiteral("Yhteystapa"), RadioGroup::ConnectionWays(), this);
    YhteystapaRG->setObjectName(QStringLiteral("YhteystapaRG"));
    // Preselects the first way, so OK pressed at once still yields a choice.
    YhteystapaRG->SetItemIndex(0);
    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Peruuta"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(YhteystapaRG);
    layout->addLayout(buttons);
    // The width is at least 300 and the height follows the layout: a hint of 220 x 120 becomes 300
    // x 120.
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));
}

} // namespace setpoints
