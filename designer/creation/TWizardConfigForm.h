#pragma once

// The guided-creation wizard: a tree of function kinds on the left; a leaf opens its block page
// on the right, which the step buttons walk and "Valmis" builds. The pages build into a staging
// copy of the document's tables; the main window takes it over with the results.

#include "designer/creation/FunctionPage.h"
#include "designer/creation/WizardTables.h"
#include "designer/main/DesignerServices.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>

#include <memory>
#include <optional>

namespace designer {

class TWizardConfigForm : public QDialog, public EntityWizard, public WizardButtons {
    Q_OBJECT
public:
    TWizardConfigForm(DesignerContext& context, QWidget* owner = nullptr);
    ~TWizardConfigForm() override;

    // --- EntityWizard ---
    void Init(const QString& shortName, Tables* tables) override;
    int exec() override { return QDialog::exec(); }
    bool GetResults(WizardResults& results, int& count) override;
    const Tables& StagedTables() const override { return staging_; }
    bool AlarmClockRequested() const override { return alarmClock_; }

    // --- WizardButtons ---
    void SetPreviousEnabled(bool enabled) override { PreviousBtn->setEnabled(enabled); }
    void SetNextEnabled(bool enabled) override { NextBtn->setEnabled(enabled); }
    void SetOkEnabled(bool enabled) override { WizardOKBtn->setEnabled(enabled); }

    // With true opens the page of the selected leaf (unless it is open already); with false
    // frees the live page.
    void ShowFunctionPage(bool show);
    // The node of the leaf with that id, for selecting it from code.
    QTreeWidgetItem* LeafItem(int id) const;
    TFunctionPageForm* LivePage() const { return page_.get(); }
    std::optional<PageKind> LivePageKind() const { return pageKind_; }
    int LastFunctionId() const { return lastFunctionId_; }

    QTabWidget* PageControl1;
    QWidget* RelayPage;
    QLabel* Label14;
    QTreeWidget* RxTreeView;
    QToolBar* ToolBar1;
    QPushButton* WizardHelpBtn;
    QPushButton* WizardCancelBtn;
    QPushButton* PreviousBtn;
    QPushButton* NextBtn;
    QPushButton* WizardOKBtn;

    WizardResults Results{};
    int ResultCount = 0;
    QString ShortName;
    Tables* PointTables = nullptr;
    bool ResultValid = false;

public slots:
    void RxTreeViewMouseDown();
    void NextBtnClick();
    void PreviousBtnClick();
    void WizardOKBtnClick();
    void WizardCancelBtnClick();

protected:
    void done(int result) override;

private:
    int SelectedId() const;
    // Opens the page for the row; false when that page is not built yet.
    bool OpenPage(const DispatchRow& row, PageKind kind);
    // After a failed build or a refusal: the staging copy as the document's tables.
    void ResetStaging();
    bool CheckFits(const PageBuild& build);

    DesignerContext& context_;
    Tables staging_;
    bool alarmClock_ = false;
    std::unique_ptr<TFunctionPageForm> page_;
    std::optional<PageKind> pageKind_;
    int lastFunctionId_ = -5;
};

inline const QString NotYetAvailable = QStringLiteral("Tämä toiminto ei ole vielä käytettävissä.");
inline const QString NoTimeProgramForAlarmClock =
    QStringLiteral("Vapaata aikaohjelmaa ei ole hälytyskellolle, toimintoa ei voida tehdä");

// Installs the wizard as the designer's createWizard.
void InstallWizard();

} // namespace designer
