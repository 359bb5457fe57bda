#pragma once

// "Kellonaika": the controller's clock read ("Hae") and set ("Vie") as text commands on the
// message channel of the transfer window that the main window made for it. The commands carry
// the device identifier only, no service code.

#include "common/ClockForm.h"

#include <QLineEdit>

namespace scheduler {

class TConnectionForm;

class TTimeSettingsForm : public common::ClockForm {
    Q_OBJECT
public:
    // connection: not owned; laitetunnusEdit: the main window's device identifier, read at each
    // button.
    TTimeSettingsForm(QWidget* owner, TConnectionForm* connection,
                      const QLineEdit* laitetunnusEdit);

public slots:
    void GetButtonClick() override;
    void SetButtonClick() override;

private:
    // The replies to the command; empty when the exchange failed.
    std::vector<QString> Exchange(const QString& command);

    TConnectionForm* connection_;
    const QLineEdit* laitetunnusEdit_;
};

} // namespace scheduler
