#pragma once

// "Yhteys laitteelle": the small window that shows a transfer's steps line by line while it
// runs. The conversations themselves are ConnectLayer's; the window adds its Info lines and
// lets them paint between steps (taking no input meanwhile, so no second transfer can start).

#include "scheduler/ConnectLayer.h"

#include <QDialog>
#include <QPlainTextEdit>

namespace scheduler {

class TConnectionForm : public QDialog {
    Q_OBJECT
public:
    TConnectionForm(QWidget* owner, uint16_t busAddress, common::TPCConnection* connection);

    int ReadAll(TProgramSet& set, FileHeader& header) { return layer.ReadAll(set, header); }
    int WriteAll(const TProgramSet& set, FileHeader& header) { return layer.WriteAll(set, header); }
    int Exchange(const std::string& command, std::vector<std::string>& list,
                 const std::string& marker) {
        return layer.Exchange(command, list, marker);
    }

    QPlainTextEdit* Info;
    ConnectLayer layer;

private:
    void AddLine(const std::string& line);
};

} // namespace scheduler
