#pragma once

// "Yhteystapa": how the PC is cabled to the slave, asked before the first device action on a
// slave: to the master (the slave is reached through the bus) or to the slave itself.

#include "common/RadioGroup.h"

#include <QDialog>
#include <QPushButton>

namespace setpoints {

class TSlaveYhteysForm : public QDialog {
    Q_OBJECT
public:
    explicit TSlaveYhteysForm(QWidget* owner);

    RadioGroup* YhteystapaRG;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;
};

} // namespace setpoints
