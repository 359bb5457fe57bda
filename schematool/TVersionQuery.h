#pragma once

// The VXnet version question asked when a VXnet description is saved: the older versions
// (3.23.1 and before) want the letters percent-coded. It starts at the newer version every time;
// closing it keeps the entry that is selected.

#include <QDialog>

class QPushButton;
class RadioGroup;

class TVersionQuery : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* OlderVersion = "3.23.1 tai vanhempi ";
    static constexpr const char* NewerVersion = "3.25.14 tai uudempi (11/2012 lähtien)";

    explicit TVersionQuery(QWidget* parent = nullptr);

    // True when the first entry (the older versions) is selected.
    bool OlderSelected() const;

    RadioGroup* RadioGroup_Version = nullptr;
    QPushButton* Button_OK = nullptr;
};
