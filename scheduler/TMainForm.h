#pragma once

// VX310Scheduler's main window "KELVO VX-310 Aikaohjelmat": the device data on the first tab,
// one tab per time program of the set, the hub link and the transfers of the whole set.

#include "common/ComPorts.h"
#include "common/TPCConnection.h"
#include "scheduler/TIFTimeProgram.h"
#include "scheduler/TPrintForm.h"
#include "scheduler/TSettings.h"
#include "scheduler/TTimeSettingsForm.h"
#include "scheduler/TimeProgram.h"

#include <QAction>
#include <QDialog>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>

#include <array>
#include <functional>
#include <memory>

namespace scheduler {

struct SchedulerOptions {
    QStringList arguments; // the command line, program path first
    QString programPath;   // the running program (its ini file, the hub above it)
    bool splashWaits = true;
    // Answers the file dialogs instead of showing them (tests): the chosen path, empty for
    // Peruuta. The arguments say whether it is the save dialog, and the preset name.
    std::function<QString(bool save, const QString& preset)> fileDialog;
    // Runs a modal dialog instead of its own loop (tests press its buttons): the dialog's result.
    std::function<int(QDialog&)> runDialog;
    // The serial ports that the connection settings offer; the machine's when unset.
    std::function<QList<ComPort>()> listPorts;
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
    void SaveTimeProgramFile(bool saveAs);
    // Whether the window may close now; asks to save a set changed since it was saved or opened.
    bool FormCloseQuery();
    // Whether closing asks to save: a set is shown that was changed since it was last saved or
    // opened (a read or a new set has never been).
    bool SetChangedSinceSaved() const {
        return programs.count > 0 && (fileName.isEmpty() || edited);
    }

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
    // The slave question's answer, applied at every transfer while askBusAddress is false.
    bool viaMaster = true;
    // Set by every edit of the set shown; cleared when it is saved, opened, read or begun.
    bool edited = false;
    int linkState = 0;
    // Set while a transfer runs: commands and closing wait.
    bool busy = false;
    // The write button's two looks.
    QIcon writeEnabledGlyph;
    QIcon writeDisabledGlyph;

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

    QToolBar* ToolBar1;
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

    // The report, made at the first request and kept.
    TPrintForm* PrintForm = nullptr;

public slots:
    void Uusi1Click();
    void Avaa1Click();
    void OpenBtnClick() { Avaa1Click(); }
    void Talleta1Click() { SaveTimeProgramFile(false); }
    void SaveBtnClick() { SaveTimeProgramFile(false); }
    void TallennanimellaClick() { SaveTimeProgramFile(true); }
    void Yhteysasetukset1Click();
    void Haelaitteelta1Click();
    void FromHwBtnClick() { Haelaitteelta1Click(); }
    void Pivitlaitteelle1Click();
    void ToHwBtnClick();
    void Sulje1Click();
    void SuljeClick() { close(); }
    void Tietojaohjelmasta1Click();
    void MasterRBClick();
    void EditLaiteosoiteChange() {}
    void Tulosta1Click();
    void RaportBtnClick();
    void Aikaasetukset1Click();
    void TimeSettingsBtnClick() { Aikaasetukset1Click(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool MakeSureOfLink();
    bool AskBusAddress();
    // After FillFileHeader: the kept answer of the slave question.
    void ApplyBusAddressAnswer();
    void ShowSet();
    void AddPage(int slot, const TTimeProgram& program);
    // Every edit of a page or of the first tab marks the set edited.
    void WatchEdits(QWidget* page);
    // All pages into a copy of the set; false at the first page that refuses.
    bool CollectPages(TProgramSet& set);
    int RunDialog(QDialog& dialog);
    QString AskFileName(bool save, const QString& preset);
    // Commands and closing wait while a transfer runs.
    void SetBusy(bool on);

    SchedulerOptions options_;
};

} // namespace scheduler
