#pragma once

// The picture window: the designer's second top-level window, holding the wiring diagram page
// below a toolbar whose drawing-tool buttons the page reads. The main window reaches it through
// its PictureWindow interface.

#include "designer/diagram/DiagramPageHost.h"
#include "designer/main/DesignerServices.h"

#include <QMainWindow>

#include <array>
#include <initializer_list>

class QAction;
class QToolBar;
class QToolButton;

namespace designer {

class TKytk_KaavioForm;
class TMainForm;

class TImgForm : public QMainWindow, public PictureWindow, public DiagramPageHost {
    Q_OBJECT
public:
    // The owner is the main window; its edits and radio buttons are read directly.
    explicit TImgForm(TMainForm* owner);
    ~TImgForm() override;

    QToolBar* ToolBar1;
    QToolButton* PrintConfBtn;
    QToolButton* KopioiBtn;
    QToolButton* NaytaKuvaBtn;
    QToolButton* NaytaKaavioBtn;
    QToolButton* Akkuvarmistus;
    QToolButton* ModbusBtn;
    QToolButton* Vayla_Btn;
    QToolButton* MuuntajaBtn;
    QToolButton* GSM_Btn;
    QToolButton* SelectButton;
    QToolButton* TextButton;
    QToolButton* LineButton;
    QToolButton* BoxButton;
    QToolButton* PointButton;
    QToolButton* GroundButton;
    QAction* Sulje1;
    QAction* Kytkentkuva1;
    QAction* Kytkentkaavio1;
    QAction* Pivit1;

    TKytk_KaavioForm* Kytk_KaavioForm() const { return page_; }
    bool Refreshed() const { return refreshed; }

    // --- PictureWindow ---
    void show() override { QMainWindow::show(); }
    void hide() override { QMainWindow::hide(); }
    void RefreshFromConfiguration(Tables* tables, IMGLABELS* titles) override;
    void NewDiagram() override;
    bool SaveDiagramFile(const QString& path) override;
    bool LoadDiagramFile(const QString& path) override;
    void SetTargetRows(const QString& row1, const QString& row2) override;

    // --- DiagramPageHost ---
    DiagramTool ToolDown() const override;
    void SetTitleData(const QString& target1, const QString& target2, const QString& date,
                      const QString& designer, const QString& drawingNumber) override;
    void ConfigurationChanged() override;
    QString OwnerName() const override;
    QString OwnerAddress() const override;

    void AkkuvarmistusClick();
    void Vayla_BtnClick();
    void ModbusBtnClick();
    void GSM_BtnClick();
    void MuuntajaBtnClick();
    void Sulje1Click();
    void Pivit1Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildToolBar();
    void buildMenus();
    void storeSwitches();
    void showControls(std::initializer_list<const char*> names, bool shown);
    void moveControl(const char* name, int left, int top);

    TMainForm* owner_;
    Tables* tables = nullptr;
    IMGLABELS* titles = nullptr;
    bool refreshed = false;
    TKytk_KaavioForm* page_ = nullptr;
    std::array<QToolButton*, 6> tools_{};
};

// Makes the designer's picture window this one.
void InstallPictureWindow();

} // namespace designer
