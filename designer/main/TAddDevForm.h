#pragma once

// "Uusi laite": a bus device's name, identifier, address and type, for adding and editing.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace designer {

class TAddDevForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int NewDevice = 257;

    TAddDevForm(QWidget* owner, const QString& programFolder);

    QPushButton* Cancel;
    QPushButton* OK;
    QLineEdit* DevIDEdit;
    QLineEdit* AddressEdit;
    QComboBox* TypeCBox;
    QLabel* Label1;
    QLineEdit* NameEdit;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QPushButton* kielitallennus;

    // Keeps the four variables; fills the fields unless address is NewDevice.
    void SetDevice(QString& name, QString& deviceId, int& deviceType, int& address);

public slots:
    void OKClick();
    bool AddressEditExit();
    bool NameEditExit();
    bool DevIDEditExit();
    void kielitallennusClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Check(QLineEdit* edit, const std::optional<QString>& fault);

    QString programFolder_;
    bool checking_ = false; // a check's box is up: the focus it takes is no user's move
    QString* name_ = nullptr;
    QString* deviceId_ = nullptr;
    int* deviceType_ = nullptr;
    int* address_ = nullptr;
};

} // namespace designer
