#pragma once

// The question of how the PC is cabled, asked once by the connection window: to the master
// (item 0, the default) or to the slave (item 1).

#include "common/RadioGroup.h"

#include <QDialog>
#include <QPushButton>

class TYhteystapa : public QDialog {
    Q_OBJECT
public:
    explicit TYhteystapa(QWidget* owner);

    RadioGroup* RadioGroup1;
    QPushButton* Button1;
};
