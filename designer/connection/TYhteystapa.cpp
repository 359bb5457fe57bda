/*
 * Asks for the cabling with one radio group and an OK button that ends the dialog with 1; the
 * caller then reads the choice from RadioGroup1.
 */
#include "designer/connection/TYhteystapa.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TYhteystapa::TYhteystapa(QWidget* owner) : QDialog(owner) {
    setWindowTitle("Yhteystapa");
    // Leaves out the close button; Escape still ends the dialog, with QDialog's result 0.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    RadioGroup1 = new RadioGroup("Slaven Yhteystapa", RadioGroup::ConnectionWays(), this);
    RadioGroup1->setObjectName("RadioGroup1");
    RadioGroup1->SetItemIndex(0);
    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, [this] { done(1); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RadioGroup1);
    layout->addLayout(buttons);
    // Sized last, when the layout knows its contents; at least 300 wide.
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));
}
