/*
 * Asks which of two versions a file is meant for and keeps the answer in a radio group. OK and the
 * close button both just end the dialog, so the caller reads OlderSelected() afterwards.
 */
#include "schematool/TVersionQuery.h"

#include "common/RadioGroup.h"

#include <QPushButton>
#include <QVBoxLayout>

TVersionQuery::TVersionQuery(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("VX-net versio"));
    // A dialog border with only the close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    RadioGroup_Version =
        new RadioGroup(QStringLiteral("VX-net versio"),
                       {QString::fromUtf8(OlderVersion), QString::fromUtf8(NewerVersion)}, this);
    // Index 1 is the second text given above. OlderSelected() tests for index 0, so the order of
    // the texts must stay.
    RadioGroup_Version->SetItemIndex(1);
    Button_OK = new QPushButton(QStringLiteral("OK"), this);
    Button_OK->setDefault(true);
    connect(Button_OK, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RadioGroup_Version);
    layout->addWidget(Button_OK, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool TVersionQuery::OlderSelected() const {
    return RadioGroup_Version->ItemIndex() == 0;
}
