#pragma once

// The picture window: the designer's second top-level window, holding the wiring diagram page
// below a toolbar whose drawing-tool buttons the page reads. The main window reaches it through
// its PictureWindow interface.

#include "designer/diagram/DiagramPageHost.h"
#include "designer/diagram/PictureOutput.h"
#include "designer/main/DesignerServices.h"

#include <QImage>
#include <QMainWindow>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>

class QAction;
class QPrinter;
class QStackedWidget;
class QToolBar;
class QToolButton;

namespace designer {

class TKytk_KaavioForm;
class TKytk_KuvaForm;
struct Accessories;
enum class AccessorySwitch;

class TImgForm : public QMainWindow, public PictureWindow, public DiagramPageHost {
    Q_OBJECT
public:
    // The owner is the main window; its edits and radio buttons are read directly. The place
    // and the page shown are kept in the settings of the program at programPath (none when
    // empty).
    explicit TImgForm(PictureWindowOwner* owner, const QString& programPath = {});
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
    QAction* Viebmpmuodossa1;
    QAction* Tulosta1;
    QAction* Sulje1;
    QAction* IO_Names;
    QAction* Kytkentkuva1;
    QAction* Kytkentkaavio1;
    QAction* Palautaoletuskoko1;
    QAction* Pivit1;

    TKytk_KaavioForm* Kytk_KaavioForm() const { return page_; }
    TKytk_KuvaForm* Kytk_KuvaForm() const { return picture_; }
    // The page shown: the terminal picture or the wiring diagram.
    QWidget* VisiblePage() const;
    bool DrawingToolsShown() const;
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
    // Shows the switches' state on the buttons and on both pages.
    void ApplyAccessories();
    void NaytaKuvaBtnClick();
    void NaytaKaavioBtnClick();
    void Kytkentkuva1Click();
    void Kytkentkaavio1Click();
    void IO_NamesClick();
    void Palautaoletuskoko1Click();
    void Sulje1Click();
    void Pivit1Click();

    // Output of the page shown: printer, clipboard, BMP file.
    void PrintConfBtnClick();
    void Tulosta1Click();
    void KopioiBtnClick();
    void Viebmpmuodossa1Click();
    void PrintPicture(PrintMode mode);
    // The whole diagram from its origin, without selection marks or title-edit frames, whatever
    // the scroll position (which stays). Null when there is no memory for it.
    QImage CaptureDiagram();
    // The terminal picture whole from its origin; null while the window has no picture page.
    QImage TerminalPictureImage();

    // Stand in for the print dialog and the save dialog (tests). The printer chooser returns
    // null when cancelled; the name chooser an empty name.
    std::function<std::unique_ptr<QPrinter>(QWidget* parent)> ChoosePrinter;
    std::function<QString(QWidget* parent)> ChooseBmpName;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildToolBar();
    void buildMenus();
    void CreatePicturePage();
    void CreateDiagramPage();
    void showDrawingTools(bool shown);
    void placeWindow();
    QRect mainPlace() const;
    void limitSize();
    Accessories& accessories();
    void setSwitch(AccessorySwitch which, bool down);
    QString DeviceIdentifier() const;
    QWidget* messageParent();
    void pushTitles();
    void takeTitles();
    void showControls(std::initializer_list<const char*> names, bool shown);
    void moveControl(const char* name, int left, int top);
    bool pictureShown() const;
    QImage shownPageImage();

    PictureWindowOwner* owner_;
    QString programPath_;
    Tables* tables = nullptr;
    IMGLABELS* titles = nullptr;
    bool refreshed = false;
    bool picturePageMade = false;
    // While the program itself fills the title block, nothing goes to the configuration.
    bool holdTitles_ = false;
    QStackedWidget* pages_ = nullptr;
    TKytk_KuvaForm* picture_ = nullptr;
    TKytk_KaavioForm* page_ = nullptr;
    std::array<QToolButton*, 6> tools_{};
    std::array<QAction*, 6> toolActions_{};
};

// Makes the designer's picture window this one, with its settings beside programPath.
void InstallPictureWindow(const QString& programPath = {});

} // namespace designer
