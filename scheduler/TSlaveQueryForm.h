#pragma once

// "Yhteys slave-laitteelle": whether a slave is reached through its master.

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>

namespace scheduler {

class TSlaveQueryForm : public QDialog {
    Q_OBJECT
public:
    explicit TSlaveQueryForm(QWidget* owner);
    bool ViaMaster() const { return CBNetConnection->isChecked(); }

    QCheckBox* CBNetConnection;
    QPushButton* OkButton;
    QPushButton* PeruutaButton;
};

} // namespace scheduler
