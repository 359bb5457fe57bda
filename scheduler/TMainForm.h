#pragma once

// VX310Scheduler's main window "KELVO VX-310 Aikaohjelmat": the device data on the first tab,
// one tab per time program of the set, the hub link and the transfers of the whole set.

#include "common/TPCConnection.h"
#include "scheduler/TIFTimeProgram.h"
#include "scheduler/TimeProgram.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <array>
#include <functional>
#include <memory>

namespace scheduler {

struct TSettings {
    int ComPort = 0;
    QString Language;
    QString Host;
    uint8_t ShowSplash = 1;
};

struct SchedulerOptions {
    QStringList arguments; // the command line, program path first
    QString programPath;   // the running program (its ini file, the hub above it)
    bool splashWaits = true;
};

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(SchedulerOptions options, QWidget* parent = nullptr);
    ~TMainForm() override;

    bool ConnectHub();
    void ParseCommandLine();
    void ReadFormPosition();
    void WriteFormPosition();
    void SetDefaults();
    void ClearPages();
    void EnableProgramCommands();
    void DisableProgramCommands();
    void ShowFileHeader();
    void FillFileHeader();

    // The message of a transfer's failure; empty for none.
    static QString ReadFailureText(int result, QString* caption);
    static QString WriteFailureText(int result, QString* caption);

    std::array<TIFTimeProgram*, kMaxPrograms> pages{};
    TProgramSet programs;
    std::array<QWidget*, kMaxPrograms> tabs{};
    TSettings settings;
    std::unique_ptr<common::TPCConnection> link;
    QString fileName;
    FileHeader header;
    bool askBusAddress = true;
    int linkState = 0;
    // Set while a transfer runs: commands and closing wait.
    bool busy = false;

    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QLineEdit* LaitetunnusEdit;
    QLineEdit* HuoltokoodiEdit;
    QLineEdit* OmistajaEdit;
    QLineEdit* OsoiteEdit;
    QRadioButton* MasterRB;
    QRadioButton* SlaveRB;
    QRadioButton* CBVXnetDev;
    QLabel* LabelLaiteosoite;
    QSpinBox* EditLaiteosoite; // the number and its up-down control in one
    QSpinBox* UpDown1;

    QToolButton* SaveBtn;
    QToolButton* OpenBtn;
    QToolButton* FromHwBtn;
    QToolButton* ToHwBtn;
    QToolButton* TimeSettingsBtn;
    QToolButton* RaportBtn;

    QAction* Uusi1;
    QAction* Avaa1;
    QAction* Sulje1;
    QAction* Talleta1;
    QAction* Tallennanimella;
    QAction* Yhteysasetukset1;
    QAction* Tulosta1;
    QAction* Lopeta1;
    QAction* Haelaitteelta1;
    QAction* Pivitlaitteelle1;
    QAction* Aikaasetukset1;
    QAction* Tietojaohjelmasta1;

public slots:
    void Haelaitteelta1Click();
    void FromHwBtnClick() { Haelaitteelta1Click(); }
    void Pivitlaitteelle1Click();
    void ToHwBtnClick();
    void Sulje1Click();
    void SuljeClick() { close(); }
    void Tietojaohjelmasta1Click();
    void MasterRBClick();
    void EditLaiteosoiteChange() {}

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool MakeSureOfLink();
    bool AskBusAddress();
    void ShowSet();

    SchedulerOptions options_;
};

} // namespace scheduler
