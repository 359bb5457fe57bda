#pragma once

// What the connection windows read and write of the designer's main window and settings file:
// the device fields of the main window, the connection method, the designer's language and the
// connection keys of its ini file. The main window implements it; tests use DeviceFieldsRecord.

#include <QString>

class QWidget;

class DeviceFields {
public:
    virtual ~DeviceFields() = default;

    virtual int SlaveAddress() const = 0;
    virtual void SetSlaveAddress(int address) = 0;
    virtual bool SlaveMethodChosen() const = 0;
    virtual void SetSlaveMethodChosen(bool chosen) = 0;
    virtual bool VXnetDevice() const = 0;       // CBVXnetDev
    virtual bool MasterDevice() const = 0;      // CBMasterDev
    virtual int AddressEditNumber() const = 0;  // the number in AddressEdit
    virtual int UpDownPosition() const = 0;     // UpDown1
    virtual QString DeviceId() const = 0;       // LaitetunnusEdit
    virtual QString NewServiceCode() const = 0; // UusiHuoltokoodiEdit
    virtual QString Pin() const = 0;            // PINEdit
    virtual QString SerialText() const = 0;     // NroEdit

    virtual int Language() const = 0; // 0 Finnish, 1 English, 2 Swedish
    virtual QString ProgramFolder() const = 0;

    // The designer's ini file.
    virtual bool ReadAutoLogClose() const = 0;
    virtual void WriteAutoLogClose(bool close) = 0;
    virtual void WriteConnectionSetups(int com, int connectionType) = 0;

    // The forms' language files.
    virtual void LoadLanguage(QWidget* form, const QString& path) = 0;
    virtual void SaveLanguage(QWidget* form, const QString& path) = 0;
};

// Plain fields, for tests and for tools that have no designer main window.
class DeviceFieldsRecord : public DeviceFields {
public:
    int slaveAddress = 0;
    bool slaveMethodChosen = false;
    bool vxnetDevice = false;
    bool masterDevice = false;
    int addressEdit = 0;
    int upDown = 0;
    QString deviceId;
    QString newServiceCode;
    QString pin;
    QString serialText;
    int language = 0;
    QString programFolder;
    bool autoLogClose = false;
    int writtenCom = -1;
    int writtenConnectionType = -1;
    int settingsWrites = 0;
    QString loadedLanguage;
    QString savedLanguage;

    int SlaveAddress() const override { return slaveAddress; }
    void SetSlaveAddress(int address) override { slaveAddress = address; }
    bool SlaveMethodChosen() const override { return slaveMethodChosen; }
    void SetSlaveMethodChosen(bool chosen) override { slaveMethodChosen = chosen; }
    bool VXnetDevice() const override { return vxnetDevice; }
    bool MasterDevice() const override { return masterDevice; }
    int AddressEditNumber() const override { return addressEdit; }
    int UpDownPosition() const override { return upDown; }
    QString DeviceId() const override { return deviceId; }
    QString NewServiceCode() const override { return newServiceCode; }
    QString Pin() const override { return pin; }
    QString SerialText() const override { return serialText; }
    int Language() const override { return language; }
    QString ProgramFolder() const override { return programFolder; }
    bool ReadAutoLogClose() const override { return autoLogClose; }
    void WriteAutoLogClose(bool close) override {
        autoLogClose = close;
        ++settingsWrites;
    }
    void WriteConnectionSetups(int com, int connectionType) override {
        writtenCom = com;
        writtenConnectionType = connectionType;
        ++settingsWrites;
    }
    void LoadLanguage(QWidget*, const QString& path) override { loadedLanguage = path; }
    void SaveLanguage(QWidget*, const QString& path) override { savedLanguage = path; }
};
