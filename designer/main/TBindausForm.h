#pragma once

// "Verkossa siirrettävän mittauksen luonti": one measurement transfer on the field bus (source
// device and measurement, target device and measurement) and the special settings of the
// receiving bus points B13-B19. The dialog works on a copy of the switch entries; OK applies
// them to the document, "Sulje" leaves the document as it was.

#include "designer/model/Tables.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <array>
#include <vector>

namespace designer {

class TBindausForm : public QDialog {
    Q_OBJECT
public:
    // master: this controller is the bus master (CBMasterDev); vxnet: CBVXnetDev.
    TBindausForm(QWidget* owner, bool master, bool vxnet, const QString& programFolder);

    QGroupBox* GroupBox1;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;
    QComboBox* MeasureCBox;
    QLabel* Label3;
    QComboBox* DeviceCBox;
    QLabel* Label1;
    QGroupBox* GroupBox2;
    QLabel* Label2;
    QLabel* Label4;
    QComboBox* MeasureCBox2;
    QComboBox* DeviceCBox2;
    QPushButton* kielitallennus;
    QLabel* BittiLabel;
    QPushButton* ExpandBtn;
    QWidget* SpecialEditPanel;
    QLabel* Label7;
    QLabel* Label6;
    QLabel* Label9;
    std::array<QLineEdit*, 7> EditHidden{};  // Edit2..Edit8
    std::array<QLineEdit*, 7> ChannelEdit{}; // Edit22..Edit28
    std::array<QLabel*, 7> PointLabel{};     // Label11.. (B13..B19)
    QLineEdit* BittiEdit;
    QPushButton* UseBtn;
    std::array<QComboBox*, 7> FunctionCB{}; // ComboBox1..ComboBox7
    QLabel* BictOhjeLabel;
    QLabel* Label5;

    void Prepare(Tables* tables, int slaveAddress);
    // The transfer made (five integers); valid after OK when HasTransfer().
    void GetTransfer(Tables::BICT& transfer) const { transfer = Transfer; }
    // A transfer was chosen (the settings-only layout of a controller that is not the bus
    // master makes none).
    bool HasTransfer() const { return hasTransfer_; }
    const std::array<Tables::SWITCHBICT, Tables::kSwitchBictCount>& WorkingSwitches() const {
        return switches_;
    }

    void FillMeasureList(int side);
    void FillFunctionLists();
    void ShowChannelNumbers();
    static int ReadChannelNumber(const QLineEdit* edit);

public slots:
    void DeviceCBoxChange();
    void DeviceCBox2Change();
    void OkBtnClick();
    void ExpandBtnClick();
    void MeasureCBox2Change();
    void UseBtnClick();
    void BittiEditChange() {}
    void kielitallennusClick();

private:
    // Computes Transfer from the lists; false (with a message) when a measurement has no NV
    // index.
    bool ComputeTransfer(bool quiet);
    void ApplySpecialSettings();
    static bool TypedNumber(const QComboBox* box, int& value);
    bool NVIndexFromList(const QComboBox* box, const QStringList& numbers, int& value) const;

    Tables* tables_ = nullptr;
    bool master_;
    bool vxnet_;
    bool expanded_ = false;
    bool hasTransfer_ = false;
    QString programFolder_;
    std::vector<int> sourceAddresses_;
    std::vector<int> sourceTypes_;
    std::vector<int> targetAddresses_;
    std::vector<int> targetTypes_;
    QStringList SourceNumbers;
    QStringList TargetNumbers;
    std::vector<int> SourceBits;
    std::vector<int> TargetBits;
    std::array<std::vector<int>, 7> FunctionCodes;
    std::array<Tables::SWITCHBICT, Tables::kSwitchBictCount> switches_{};
    int SlaveAddress = 0;
    Tables::BICT Transfer{};
};

} // namespace designer
