/*
 * Builds the About box from a title, the version, the client count and an OK button that accepts
 * the dialog. The count is turned into text once, in the constructor, so an open box does not
 * follow later changes.
 */
#include "hub/AboutUnit.h"

#include "hub/MainUnit.h"

#include <QDialogButtonBox>
#include <QGridLayout>

TAboutForm::TAboutForm(int clientCount, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Tietoja ohjelmasta"));
    auto* title = new QLabel(QStringLiteral("VX-310 Manager"), this);
    // The title's own font is copied and changed, so its size stays relative to the default: 9
    // points become 13.
    QFont big = title->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    title->setFont(big);
    VersionLabel = new QLabel(QStringLiteral("Versio %1").arg(kHubVersion), this);
    ClientsLabel = new QLabel(QStringLiteral("Connected Clients:"), this);
    ClientCountLabel = new QLabel(QString::number(clientCount), this);
    ClientCountLabel->setObjectName("ClientCountLabel");
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->addWidget(title, 0, 0, 1, 2);
    layout->addWidget(VersionLabel, 1, 0, 1, 2);
    layout->addWidget(ClientsLabel, 2, 0);
    layout->addWidget(ClientCountLabel, 2, 1);
    layout->addWidget(ok, 3, 0, 1, 2);
    // The dialog keeps the size its layout asks for, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
