#pragma once

// "Toimintakokonaisuuden luonti": one function entity edited point by point. The points stand in a
// tree read from the entity model; the list beside it offers what may follow the selected point,
// and the entity's code line above the tree is composed anew after every change, the selected
// point's part in red.
//
// The editor works on its own copy of the point tables and on its own copy of the entity: nothing
// reaches the document before OK, when the main window takes GetEntity (which also copies the
// editor's tables back). "Peruuta" therefore leaves the record and the tables as they were.

#include "designer/document/ConfigString.h"
#include "designer/main/DesignerServices.h"
#include "designer/model/ItemListText.h"
#include "designer/model/TkTable.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>
#include <vector>

namespace designer {

class TManualCreateForm : public QDialog, public EntityEditor {
    Q_OBJECT
public:
    // programPath names the designer's settings file, which keeps the window's place.
    TManualCreateForm(QWidget* owner, const QString& programPath);
    ~TManualCreateForm() override;

    // --- components ---
    QMenuBar* MainMenu;
    QMenu* OhjeMenu;
    QGroupBox* GroupBox1;
    QLabel* KonfigStringImage;
    QGroupBox* EditGroupBox;
    QTreeWidget* ConfigTree;
    QMenu* PointMenu;
    QAction* NewNameMenu;
    QAction* DeleteMenu;
    QAction* ChangeMenu;
    QGroupBox* GroupBox2;
    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* ShortnameLabel;
    QLineEdit* LongnameEdit;
    QGroupBox* GroupBox3;
    QListWidget* NextItemList;
    QListWidget* NextPointList;
    QPushButton* AddBtn;
    QPushButton* DeleteBtn;
    QPushButton* ChangeBtn;
    QCheckBox* VirtualPointsCB;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // --- EntityEditor ---
    void SetFirmwareVersion(int version) override;
    void LoadEntity(Tables* tables, int index) override;
    void ParseEntityText(const QString& line) override;
    int exec() override { return QDialog::exec(); }
    void GetEntity(CONFIGSTRING& entity) override;

    // --- state, read by the tests ---
    const TkTable& model() const { return *Model; }
    const Tables& ownTables() const { return OwnTables; }
    const QString& entityLine() const { return EntityLine; }
    bool changeMode() const { return ChangeMode; }
    bool longNameFixed() const { return LongNameFixed; }
    // The tree's rows in display order.
    int rowCount() const { return static_cast<int>(Rows.size()); }
    QTreeWidgetItem* row(int index) const;
    int selectedRow() const; // -1 when no row is selected
    void selectRow(int index);

public slots:
    void ConfigTreeMouseDown(Qt::MouseButton button, const QPoint& pos);
    void ConfigTreeGetSelectedIndex();
    bool ConfigTreeEditing();
    void ConfigTreeEdited(int row, const QString& typed);
    void NextItemListClick();
    void AddBtnClick();
    void DeleteMenuClick();
    void ChangeMenuClick();
    void NewNameMenuClick();
    void ShortnameLabelExit();
    void LongnameEditKeyUp();
    void VirtualPointsCBClick();
    void btnOKClick();
    void btnCancelClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void PlaceWindow();
    void BuildConfigTree();
    void ComposeEntityLine();
    void DrawEntityLine();
    void UpdateNextItems();
    void FillNextItemList();
    void FillNextPointList();
    void ApplyPointChange();
    bool ShortNameValid() const;
    void ShowShortNameMessage();
    void SetLongName(const QString& name);
    // Points the model's tables at the document's again, keeping the editor's names of the
    // entity's own points, after a point was removed or exchanged.
    void RefreshTablesFromDocument(int removedId);
    // The line the model reads back: the short name padded to its five characters, so that a
    // short name of another length never moves the long name.
    QString ParseLine() const;
    int RowOfItem(const QTreeWidgetItem* item) const;

    QString programPath_;
    int EntityIndex = -1; // the slot edited, -1 for a new entity; the main window writes it
    std::unique_ptr<TkTable> Model;
    Tables* DocTables = nullptr;
    Tables OwnTables;
    // For each row of ConfigTree, in display order, its node and its item.
    std::vector<int> NodeIds;
    std::vector<QTreeWidgetItem*> Rows;
    int SelectedRow = 0; // the row count when nothing is selected
    QString NextItemsText;
    std::vector<ListedItem> NextItems;
    QString EntityLine;
    // The parts of the line around the selected point, and the code without marks.
    QString LineHead;
    QString LineSelected;
    QString LineTail;
    QString EntityCode;
    bool ChangeMode = false;
    int ChangeNodeId = -1;
    bool LongNameFixed = false;
};

// Installs the editor in the designer's services.
void InstallManualCreateForm(const QString& programPath);

} // namespace designer
