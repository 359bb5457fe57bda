/*
 * Builds a small fixed-size progress dialog whose caller sets the text and moves the bar step by
 * step through Announce.
 */
#include "schematool/TForm_Connection.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

TForm_Connection::TForm_Connection(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Yhteys"));
    // CustomizeWindowHint drops the default title bar buttons, so the title is shown without a
    // close button.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    Label1 = new QLabel(this);
    Label1->setMinimumWidth(260);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, Steps);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TForm_Connection::Announce(const QString& text, bool advance) {
    Label1->setText(text);
    // Capped at the maximum: at 9, another advance stays at 9.
    if (advance)
        ProgressBar1->setValue(std::min(ProgressBar1->value() + 1, Steps));
}
