#pragma once

// The editable wiring diagram page: one canvas (PaintBox1) in a scroll area, in the diagram's
// coordinates, holding the sheet, the title block's edits, the fixed labels and pictures, the
// name boxes, signs and text labels as children at their diagram places. Figures are painted
// from the Diagram model; their handles and the rubber band are painted on an overlay above
// every child. The page asks its host which tool is down and reports every edit to it.

#include "designer/diagram/Diagram.h"
#include "designer/diagram/DiagramFile.h"
#include "designer/diagram/DiagramPageHost.h"

#include <QHash>
#include <QScrollArea>

#include <functional>
#include <map>
#include <memory>

class QDialog;
class QLineEdit;
class Tables;

namespace designer {

class DiagramCanvas;
class DiagramOverlay;
class NameBoxView;
class SymbolView;
class TextBoxView;

class TKytk_KaavioForm : public QScrollArea {
    Q_OBJECT
public:
    // The canvas is the sheet plus a 30-pixel margin.
    static constexpr int kMargin = 30;

    explicit TKytk_KaavioForm(DiagramPageHost& host, QWidget* parent = nullptr);
    ~TKytk_KaavioForm() override;

    Diagram& diagram() { return diagram_; }
    QWidget* PaintBox1() const;
    // A fixed label, picture or cable-text box by its name ("Label1", "GSMModem", "Akku13"...).
    QWidget* FixedControl(const QString& name) const;
    QLineEdit* TitleEdit(const QString& name) const;
    // The widgets of the model's objects, null when it has none.
    QWidget* ViewOf(const void* object) const;
    NameBoxView* NameBoxViewOf(const TNameBox* box) const;

    void SyncNameBoxes(const Tables& tables);
    void ClearDiagram();
    void ShowBatteryBackup(bool on);
    bool BatteryBackupShown() const { return battery_; }
    void PrepareForCapture();
    DiagramFileResult SaveDiagram(const QString& path) const;
    DiagramFileResult LoadDiagram(const QString& path);

    // The drawing surface's mouse, in diagram coordinates; the forwarding controls call them too.
    void PaintBox1MouseDown(Qt::MouseButton button, QPoint at);
    void PaintBox1MouseMove(Qt::MouseButtons buttons, QPoint at);
    void PaintBox1MouseUp(Qt::MouseButton button, QPoint at);
    void PaintBox1Paint(class QPainter& painter, const QRect& area) const;
    // Handles and the rubber band.
    void PaintOverlay(class QPainter& painter) const;
    void DeleteSelectedObjects();

    void ShowNameBoxProperties(TNameBox& box);
    void ToggleNameBoxShown(TNameBox& box);
    void ShowTextProperties(TTextBox& label);
    // Reported once per drag of a sign or label.
    void ObjectDragged();
    void LblsChange();

    // Modal dialogs run through here: exec() by default; tests answer them.
    using DialogRunner = std::function<int(QDialog&)>;
    void SetDialogRunner(DialogRunner runner) { runDialog_ = std::move(runner); }
    int RunDialog(QDialog& dialog) { return runDialog_(dialog); }

    int PixelsPerInch() const;
    DiagramPageHost& host() { return host_; }
    // The rubber band's free end; (-1, -1) when none is shown.
    QPoint Band() const { return {bandX_, bandY_}; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFixedControls();
    void buildTitleBlock();
    void fillTitleEdits(bool passOn);
    void rebuildObjectViews();
    void syncNameBoxViews();
    void addTextBoxView(TTextBox& label, bool withHint);
    void addSymbolView(TSymbol& sign);
    void watch(QWidget* widget);
    bool onDiagram(QObject* watched) const;
    void selectPress(QPoint at);
    void doubleClick(QPoint at);
    void updateFigure(const TGraphicBase& figure, const QRect& before);
    void updateObjectViews();
    void setCanvasSize();

    DiagramPageHost& host_;
    Diagram diagram_;
    TitleDate date_;
    DiagramCanvas* canvas_;
    DiagramOverlay* overlay_;
    QHash<QString, QWidget*> fixed_;
    QHash<QString, QLineEdit*> titleEdits_;
    std::map<const void*, QWidget*> views_;
    std::map<const TNameBox*, NameBoxView*> boxViews_;
    DialogRunner runDialog_;
    bool battery_ = false;
    bool fillingTitles_ = false;
    std::int32_t downX_ = 0;
    std::int32_t downY_ = 0;
    std::int32_t bandX_ = -1;
    std::int32_t bandY_ = -1;
    bool banding_ = false;
};

} // namespace designer
