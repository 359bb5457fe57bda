/*
 * Turns mouse input on a diagram page into changes of a Diagram model and keeps what is on screen
 * in step with it. Presses arrive by two routes: eventFilter handles selecting and double-clicks,
 * while the PaintBox1 mouse methods draw, place and drag. Figures are painted straight from the
 * model, but text labels, signs and name boxes have child widgets, looked up by the model object's
 * address. Code that adds or removes such objects must therefore update those maps as well. The
 * pressed point and the band's end are shared by the mouse methods and PaintOverlay, with -1
 * meaning no band.
 */
#include "designer/diagram/TKytk_KaavioForm.h"

#include "designer/diagram/DiagramArt.h"
#include "designer/diagram/DiagramDialogs.h"
#include "designer/diagram/DiagramPageWidgets.h"
#include "platform/ui/MessageBox.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <set>

namespace designer {

namespace {

constexpr int kScrollStep = 10;

// The write-through title edits, in the order LblsChange passes them on.
const QStringList kPassedOn = {"Kohde1Edit", "Kohde2Edit",        "Sisalto1Edit", "Sisalto2Edit",
                               "PvmEdit",    "SuunnittelijaEdit", "PiirNroEdit"};

// Finds the model field behind an edit by its object name, through a table of member pointers.
// Callers dereference the result unchecked, so each edit in TitleEditSpecs needs a row here.
QString* titleField(DiagramTitles& t, const QString& edit) {
    static const std::vector<std::pair<QString, QString DiagramTitles::*>> fields = {
        {"CompanyEdit", &DiagramTitles::Company},
        {"AddressEdit", &DiagramTitles::Address},
        {"Kohde1Edit", &DiagramTitles::Kohde1},
        {"Kohde2Edit", &DiagramTitles::Kohde2},
        {"Sisalto1Edit", &DiagramTitles::Sisalto1},
        {"Sisalto2Edit", &DiagramTitles::Sisalto2},
        {"PvmEdit", &DiagramTitles::Pvm},
        {"SuunnittelijaEdit", &DiagramTitles::Suunnittelija},
        {"PiirNroEdit", &DiagramTitles::PiirNro},
    };
    for (const auto& [name, member] : fields)
        if (name == edit)
            return &(t.*member);
    return nullptr;
}

// What a figure's image covers, with its pen and handles.
QRect figureArea(const TGraphicBase& f) {
    // Repaint areas and the paint test both rest on this margin. A figure with lineWidth 0 is
    // drawn 1 pixel wide, so it reaches 1 + kHandleSize pixels out on each side; one of width 3
    // reaches 3 + kHandleSize.
    const int reach = std::max(1, f.lineWidth) + TGraphicBase::kHandleSize;
    return QRect(QPoint(f.x1, f.y1), QPoint(f.x2, f.y2))
        .normalized()
        .adjusted(-reach, -reach, reach, reach);
}

QPen figurePen(const TGraphicBase& f) {
    // The lower limit matches figureArea, so the area computed there fits the stroke drawn here.
    QPen pen(Qt::black, std::max(1, f.lineWidth));
    pen.setStyle(f.IsDashed() ? Qt::DashLine : Qt::SolidLine);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void drawFigure(QPainter& p, const TGraphicBase& f) {
    if (f.Kind() == FigureKind::Line) {
        p.drawLine(f.x1, f.y1, f.x2, f.y2);
        return;
    }
    // The first corner is repeated to close the outline. A polyline is not filled, so the sheet
    // shows through whatever brush the painter has.
    const QPoint corners[] = {{f.x1, f.y1}, {f.x1, f.y2}, {f.x2, f.y2}, {f.x2, f.y1}, {f.x1, f.y1}};
    p.drawPolyline(corners, 5);
}

} // namespace

TKytk_KaavioForm::TKytk_KaavioForm(DiagramPageHost& host, QWidget* parent)
    : QScrollArea(parent), host_(host), runDialog_([](QDialog& dialog) { return dialog.exec(); }) {
    MapDiagramFonts();
    setObjectName(QStringLiteral("Kytk_KaavioForm"));
    setFrameShape(QFrame::NoFrame);
    setFont(DiagramFont(QStringLiteral("MS Sans Serif"), 11));
    setWidgetResizable(false);
    canvas_ = new DiagramCanvas(*this);
    canvas_->setFont(font());
    setWidget(canvas_);
    horizontalScrollBar()->setSingleStep(kScrollStep);
    verticalScrollBar()->setSingleStep(kScrollStep);
    resize(1064, 753);

    // The titles must be in the model before buildTitleBlock, which copies them into the edits.
    diagram_.titles = DiagramTitles::Defaults(QString());
    diagram_.titles.Kohde1 = host_.OwnerName();
    diagram_.titles.Kohde2 = host_.OwnerAddress();
    buildFixedControls();
    buildTitleBlock();
    // Created after the fixed controls and edits, so it starts above them, and before
    // setCanvasSize, which uses it.
    overlay_ = new DiagramOverlay(*this, canvas_);
    watch(canvas_);
    setCanvasSize();
}

// Members are destroyed after this body and the base class after them. Left to QScrollArea, the
// canvas and its child views would outlive diagram_.
TKytk_KaavioForm::~TKytk_KaavioForm() {
    // The views refer to the model's objects: they go first.
    delete takeWidget();
}

QWidget* TKytk_KaavioForm::PaintBox1() const {
    return canvas_;
}

QWidget* TKytk_KaavioForm::FixedControl(const QString& name) const {
    return fixed_.value(name);
}

QLineEdit* TKytk_KaavioForm::TitleEdit(const QString& name) const {
    return titleEdits_.value(name);
}

// Covers text labels and signs only; name boxes are kept in boxViews_. The pointer serves as a key
// and is not dereferenced.
QWidget* TKytk_KaavioForm::ViewOf(const void* object) const {
    const auto found = views_.find(object);
    return found == views_.end() ? nullptr : found->second;
}

NameBoxView* TKytk_KaavioForm::NameBoxViewOf(const TNameBox* box) const {
    const auto found = boxViews_.find(box);
    return found == boxViews_.end() ? nullptr : found->second;
}

int TKytk_KaavioForm::PixelsPerInch() const {
    return canvas_->logicalDpiY();
}

void TKytk_KaavioForm::buildFixedControls() {
    for (const FixedControlSpec& row : FixedControlSpecs()) {
        QWidget* control = nullptr;
        if (row.kind == FixedKind::Label)
            control = new FixedLabel(*this, canvas_, row);
        else
            control = new FixedPicture(*this, canvas_, row);
        fixed_.insert(QString::fromLatin1(row.name), control);
        // An event filter sees only the widget it is installed on, so each control needs its own
        // for clicks on it to count as clicks on the diagram.
        watch(control);
    }
}

// Creates the edits and ties each to its model field. They are not passed to watch(), so a click
// in one does not move the focus to the canvas.
void TKytk_KaavioForm::buildTitleBlock() {
    for (const TitleEditSpec& row : TitleEditSpecs()) {
        auto* edit = new QLineEdit(canvas_);
        const QString name = QString::fromLatin1(row.name);
        edit->setObjectName(name);
        edit->setGeometry(row.place);
        edit->setFont(DiagramFont(QString::fromLatin1(row.face), row.pixels, row.bold));
        edit->setMaxLength(row.limit);
        edit->setFrame(false);
        // Filled before the signals are connected, so building the page reports nothing to the
        // host.
        edit->setText(*titleField(diagram_.titles, name));
        titleEdits_.insert(name, edit);
        // textChanged fires for typing and for setText alike, so the model follows the edit in
        // both cases.
        connect(edit, &QLineEdit::textChanged, this, [this, name](const QString& text) {
            *titleField(diagram_.titles, name) = text;
            if (!fillingTitles_ && kPassedOn.contains(name))
                LblsChange();
        });
        // textEdited fires for user input only, so filling these edits from code does not count as
        // a configuration change.
        if (!kPassedOn.contains(name))
            connect(edit, &QLineEdit::textEdited, this, [this] { host_.ConfigurationChanged(); });
    }
}

void TKytk_KaavioForm::fillTitleEdits(bool passOn) {
    // Without this flag, each passed-on edit whose text changes would call LblsChange while later
    // edits still held old text. With it, the host gets one call at the end with the whole block
    // filled.
    fillingTitles_ = true;
    // setText writes back into diagram_.titles through textChanged, so the loop reads from a copy.
    DiagramTitles titles = diagram_.titles;
    for (auto it = titleEdits_.begin(); it != titleEdits_.end(); ++it)
        it.value()->setText(*titleField(titles, it.key()));
    fillingTitles_ = false;
    if (passOn)
        LblsChange();
}

// Reads the texts from the edits rather than the model, so all the edits named here must exist
// before the first call.
void TKytk_KaavioForm::LblsChange() {
    auto text = [this](const char* name) { return titleEdits_.value(name)->text(); };
    host_.SetTitleData(text("Kohde1Edit"), text("Kohde2Edit"), text("PvmEdit"),
                       text("SuunnittelijaEdit"), text("PiirNroEdit"));
}

// The sheet depends on battery_, so this must run again whenever that changes. The overlay does
// not follow the canvas by itself and is resized and raised here.
void TKytk_KaavioForm::setCanvasSize() {
    const QImage& sheet = DiagramSheet(battery_);
    canvas_->resize(sheet.width() + kMargin, sheet.height() + kMargin);
    overlay_->setGeometry(canvas_->rect());
    overlay_->raise();
}

void TKytk_KaavioForm::watch(QWidget* widget) {
    widget->installEventFilter(this);
}

bool TKytk_KaavioForm::onDiagram(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && (widget == canvas_ || canvas_->isAncestorOf(widget));
}

// Sees a press before the watched widget does. It acts on the press but does not consume it: the
// base class decides the result, so the widget can still handle the same press.
bool TKytk_KaavioForm::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) &&
        onDiagram(watched)) {
        auto* widget = static_cast<QWidget*>(watched);
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint local = mouse->position().toPoint();
        // Children report positions relative to themselves. A press at (5, 7) in a child placed at
        // (100, 50) on the canvas becomes (105, 57).
        const QPoint at = widget == canvas_ ? local : widget->mapTo(canvas_, local);
        // A click on the diagram takes the focus to it, so Delete reaches the canvas.
        canvas_->setFocus(Qt::MouseFocusReason);
        if (mouse->button() == Qt::LeftButton) {
            // Qt sends the second press of a double-click as MouseButtonDblClick instead of a
            // press, so one click never runs both branches. Double-clicks work with any tool down.
            if (type == QEvent::MouseButtonPress && host_.ToolDown() == DiagramTool::Select)
                selectPress(at);
            else if (type == QEvent::MouseButtonDblClick)
                doubleClick(at);
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

// Selection shows in the label and sign views and in the overlay's handles. A figure's own lines
// look the same either way, so the canvas is not repainted.
void TKytk_KaavioForm::selectPress(QPoint at) {
    const SelectPressResult result = diagram_.SelectPress(at.x(), at.y(), PixelsPerInch());
    updateObjectViews();
    overlay_->update();
    if (result.hit == SelectPressResult::Hit::Figure)
        canvas_->setCursor(result.onHandle ? Qt::CrossCursor : Qt::SizeAllCursor);
}

void TKytk_KaavioForm::doubleClick(QPoint at) {
    // The first figure hit in list order gets the dialog, and the search ends there even if others
    // lie under the point.
    for (auto& figure : diagram_.figures) {
        if (!figure->HitTest(at.x(), at.y()))
            continue;
        std::int32_t style = 0;
        std::int32_t width = 0;
        figure->GetPen(style, width);
        TLinePropForm dialog(this);
        dialog.SetValues(style, width);
        if (RunDialog(dialog) == QDialog::Accepted) {
            QString error;
            // Taken before SetPen, because the area depends on the line width: going from 5 to 1
            // must still repaint the old, wider strip.
            const QRect before = figureArea(*figure);
            if (dialog.GetValues(style, width, &error)) {
                figure->SetPen(style, width);
                host_.ConfigurationChanged();
                updateFigure(*figure, before);
            } else {
                platform::ui::MessageBox(error, dialog.windowTitle(), platform::ui::Buttons::Ok,
                                         platform::ui::Icon::Warning, this);
            }
        }
        return;
    }
}

// Call after the change, with the area from before it, so that both the old and new places are
// repainted. A new figure passes an empty QRect, which adds nothing to the union.
void TKytk_KaavioForm::updateFigure(const TGraphicBase& figure, const QRect& before) {
    const QRect area = before.united(figureArea(figure));
    canvas_->update(area);
    overlay_->update(area);
}

void TKytk_KaavioForm::updateObjectViews() {
    for (const auto& [object, view] : views_)
        view->update();
}

void TKytk_KaavioForm::PaintBox1MouseDown(Qt::MouseButton, QPoint at) {
    // Stored for every tool: Line and Box start their band here, and a Select drag measures its
    // first step from here.
    downX_ = at.x();
    downY_ = at.y();
    switch (host_.ToolDown()) {
    case DiagramTool::Text: {
        host_.ConfigurationChanged();
        // The model holds objects by unique_ptr, so their addresses stay valid as the list grows.
        // The views and their map keys depend on that.
        diagram_.textBoxes.push_back(std::make_unique<TTextBox>(at.x(), at.y()));
        TTextBox& label = *diagram_.textBoxes.back();
        // The view must exist before the dialog opens, since ShowTextProperties lays it out
        // afterwards. Cancelling the dialog leaves the new label in place.
        addTextBoxView(label, true);
        ShowTextProperties(label);
        break;
    }
    case DiagramTool::Point:
    case DiagramTool::Ground:
        host_.ConfigurationChanged();
        diagram_.symbols.push_back(std::make_unique<TSymbol>(
            host_.ToolDown() == DiagramTool::Point ? TSymbol::kScrewTerminal : TSymbol::kGround,
            at.x(), at.y()));
        addSymbolView(*diagram_.symbols.back());
        break;
    default:
        break;
    }
}

void TKytk_KaavioForm::PaintBox1MouseMove(Qt::MouseButtons buttons, QPoint at) {
    // Points left of or above the canvas are dropped, which also keeps -1, the no-band mark, from
    // being stored as a band end.
    if (at.x() < 0 || at.y() < 0)
        return;
    const DiagramTool tool = host_.ToolDown();
    const bool left = buttons & Qt::LeftButton;
    if (left && (tool == DiagramTool::Line || tool == DiagramTool::Box)) {
        const QPoint down(downX_, downY_);
        QRect area = QRect(down, at).normalized();
        // The previous band is included so that it gets erased. With the press at (10, 10),
        // shrinking from (50, 40) to (30, 20) still repaints out to (50, 40), plus 2 pixels for
        // the pen.
        if (bandX_ != -1 && bandY_ != -1)
            area = area.united(QRect(down, QPoint(bandX_, bandY_)).normalized());
        banding_ = true;
        bandX_ = at.x();
        bandY_ = at.y();
        overlay_->update(area.adjusted(-2, -2, 2, 2));
        if (tool == DiagramTool::Box)
            return;
    } else if (left && tool == DiagramTool::Select) {
        TGraphicBase* figure = diagram_.Grabbed();
        if (!figure)
            return;
        const QRect before = figureArea(*figure);
        if (diagram_.GrabbedOnHandle()) {
            figure->MoveHandle(at.x(), at.y());
        } else {
            // MoveBy takes a step, so the reference point moves along after each one. From a press
            // at x = 100, moves to 103 and 105 give steps of 3 and 2; with a fixed reference they
            // would add up to 8 instead of 5. MoveHandle takes the position itself and needs no
            // such update.
            figure->MoveBy(at.x() - downX_, at.y() - downY_);
            downX_ = at.x();
            downY_ = at.y();
        }
        host_.ConfigurationChanged();
        updateFigure(*figure, before);
        return;
    }
    // Reached when hovering or while dragging a line; the Box and Select drags have returned by
    // now and keep their cursor.
    switch (tool) {
    case DiagramTool::Line:
    case DiagramTool::Box:
    case DiagramTool::Point:
    case DiagramTool::Ground:
        canvas_->setCursor(Qt::CrossCursor);
        break;
    case DiagramTool::Text:
        canvas_->setCursor(Qt::IBeamCursor);
        break;
    default:
        canvas_->setCursor(Qt::ArrowCursor);
        break;
    }
}

void TKytk_KaavioForm::PaintBox1MouseUp(Qt::MouseButton, QPoint) {
    diagram_.ReleaseGrab();
    const DiagramTool tool = host_.ToolDown();
    // A press and release without a move leaves banding_ false, so a plain click adds no figure.
    // If the tool has changed to something other than Line or Box during the drag, the band is
    // dropped.
    if (banding_ && (tool == DiagramTool::Line || tool == DiagramTool::Box)) {
        host_.ConfigurationChanged();
        // The figure is the one the band showed last.
        if (tool == DiagramTool::Line)
            diagram_.figures.push_back(std::make_unique<TLine>(downX_, downY_, bandX_, bandY_));
        else
            diagram_.figures.push_back(std::make_unique<TRectObj>(downX_, downY_, bandX_, bandY_));
        updateFigure(*diagram_.figures.back(), QRect());
    }
    // update() only schedules a repaint. By the time it runs the band end is -1 again, so
    // PaintOverlay leaves the band out.
    if (banding_)
        overlay_->update();
    banding_ = false;
    bandX_ = -1;
    bandY_ = -1;
    canvas_->setCursor(Qt::ArrowCursor);
}

void TKytk_KaavioForm::PaintBox1Paint(QPainter& painter, const QRect& area) const {
    // The area can extend past the sheet into the margin, where the image draws nothing.
    painter.fillRect(area, palette().color(QPalette::Window));
    // The same rectangle serves as target and source because the sheet's origin is the canvas
    // origin.
    painter.drawImage(area.topLeft(), DiagramSheet(battery_), area);
    for (const auto& figure : diagram_.figures) {
        if (!figureArea(*figure).intersects(area))
            continue;
        painter.setPen(figurePen(*figure));
        drawFigure(painter, *figure);
    }
}

void TKytk_KaavioForm::PaintOverlay(QPainter& painter) const {
    // Width 0 gives Qt's cosmetic pen, one pixel wide at any scale.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    for (const auto& figure : diagram_.figures) {
        if (!figure->IsSelected())
            continue;
        for (const QPoint& point : figure->HandlePoints())
            painter.drawRect(point.x() - TGraphicBase::kHandleOffset,
                             point.y() - TGraphicBase::kHandleOffset, TGraphicBase::kHandleSize,
                             TGraphicBase::kHandleSize);
    }
    if (bandX_ == -1 || bandY_ == -1)
        return;
    if (host_.ToolDown() == DiagramTool::Box)
        painter.drawRect(QRect(QPoint(downX_, downY_), QPoint(bandX_, bandY_)).normalized());
    else
        painter.drawLine(downX_, downY_, bandX_, bandY_);
}

void TKytk_KaavioForm::DeleteSelectedObjects() {
    QRect area;
    // Gathered first, because the selected figures are gone after DeleteSelected.
    for (const auto& figure : diagram_.figures)
        if (figure->IsSelected())
            area = area.united(figureArea(*figure));
    const int deleted = diagram_.DeleteSelected();
    // The host is told once per deleted object, so deleting three makes three calls.
    for (int i = 0; i < deleted; ++i)
        host_.ConfigurationChanged();
    if (deleted == 0)
        return;
    rebuildObjectViews();
    canvas_->update(area);
    overlay_->update(area);
}

// Drops the views whose objects are no longer in the model; it does not create any. Stale entries
// must go, since a later object could be allocated at the same address and be matched with the
// wrong view.
void TKytk_KaavioForm::rebuildObjectViews() {
    std::set<const void*> live;
    for (const auto& label : diagram_.textBoxes)
        live.insert(label.get());
    for (const auto& sign : diagram_.symbols)
        live.insert(sign.get());
    for (auto it = views_.begin(); it != views_.end();) {
        if (live.count(it->first)) {
            ++it;
        } else {
            delete it->second;
            it = views_.erase(it);
        }
    }
}

void TKytk_KaavioForm::addTextBoxView(TTextBox& label, bool withHint) {
    auto* view = new TextBoxView(*this, canvas_, label, withHint);
    views_[&label] = view;
    watch(view);
    // A child added to a window already on screen stays hidden until shown. It also lands on top
    // of its siblings, so the overlay is raised again.
    view->show();
    overlay_->raise();
}

void TKytk_KaavioForm::addSymbolView(TSymbol& sign) {
    auto* view = new SymbolView(*this, canvas_, sign);
    views_[&sign] = view;
    watch(view);
    view->show();
    overlay_->raise();
}

// Deletes all name box views and builds new ones from the slots, so no view keeps a reference to a
// box the model has replaced. Call it after each model change that may replace boxes; pointers
// from NameBoxViewOf do not survive it.
void TKytk_KaavioForm::syncNameBoxViews() {
    for (auto& [box, view] : boxViews_)
        delete view;
    boxViews_.clear();
    for (const SlotPlace& place : kSlotPlaces) {
        NameBoxSlot* slot = diagram_.Slot(QLatin1Char(place.kind), place.index);
        if (!slot->box)
            continue;
        auto* view = new NameBoxView(*this, canvas_, *slot->box);
        boxViews_[slot->box.get()] = view;
        watch(view);
        // The cable box is a widget of its own, so the filter on the view does not see its clicks.
        watch(view->cableBox());
        view->show();
        view->refresh();
    }
    overlay_->raise();
}

void TKytk_KaavioForm::SyncNameBoxes(const Tables& tables) {
    diagram_.SyncNameBoxes(tables, date_);
    syncNameBoxViews();
    // Done outside fillTitleEdits, so a changed date reaches the host through LblsChange.
    titleEdits_.value("PvmEdit")->setText(diagram_.titles.Pvm);
}

// Empties the model first, then removes the views and refills the edits from it. It does not
// itself report a configuration change.
void TKytk_KaavioForm::ClearDiagram() {
    diagram_.ClearDiagram(date_);
    for (auto& [object, view] : views_)
        delete view;
    views_.clear();
    syncNameBoxViews();
    fillTitleEdits(true);
    canvas_->update();
}

DiagramFileResult TKytk_KaavioForm::SaveDiagram(const QString& path) const {
    // Inside the class the bare name would find this member, so the namespace selects the free
    // function.
    return designer::SaveDiagram(diagram_, path);
}

DiagramFileResult TKytk_KaavioForm::LoadDiagram(const QString& path) {
    DiagramFileResult result = designer::LoadDiagram(diagram_, path);
    // After a failed load the views are kept, which relies on the model's objects still being
    // there.
    if (!result.ok)
        return result;
    for (auto& [object, view] : views_)
        delete view;
    views_.clear();
    for (auto& sign : diagram_.symbols)
        addSymbolView(*sign);
    // Loaded labels get no hint, unlike those placed with the Text tool.
    for (auto& label : diagram_.textBoxes)
        addTextBoxView(*label, false);
    syncNameBoxViews();
    fillTitleEdits(true);
    canvas_->update();
    overlay_->update();
    return result;
}

// Switches between two sets of fixed labels and two sheets. With on true, "Akku13" is shown and
// "SyottoLabel" hidden. Akku numbers without a control are skipped, but the four Syotto names must
// exist.
void TKytk_KaavioForm::ShowBatteryBackup(bool on) {
    battery_ = on;
    for (int i = 1; i <= 19; ++i)
        if (QWidget* label = FixedControl(QStringLiteral("Akku%1").arg(i)))
            label->setVisible(on);
    for (const char* name : {"SyottoLabel", "Syotto2Label", "Syotto3Label", "Syotto_L_N"})
        FixedControl(QString::fromLatin1(name))->setVisible(!on);
    setCanvasSize();
    canvas_->update();
}

// Clears the selection in the model so that handles and selection marks stay out of the picture.
// The repaints are only scheduled, not done on return.
void TKytk_KaavioForm::PrepareForCapture() {
    for (auto& figure : diagram_.figures)
        figure->Deselect();
    for (auto& label : diagram_.textBoxes)
        label->Deselect();
    for (auto& sign : diagram_.symbols)
        sign->Deselect();
    updateObjectViews();
    canvas_->update();
    overlay_->update();
}

// A box that is not shown gets no dialog; ToggleNameBoxShown must bring it back first.
void TKytk_KaavioForm::ShowNameBoxProperties(TNameBox& box) {
    if (!box.shown)
        return;
    TNameBoxPropForm dialog(this);
    dialog.setWindowTitle(box.id + QStringLiteral(" Ominaisuudet"));
    dialog.SetValues(box);
    if (RunDialog(dialog) == QDialog::Accepted) {
        dialog.GetValues(box);
        host_.ConfigurationChanged();
    }
    if (NameBoxView* view = NameBoxViewOf(&box))
        view->refresh();
}

void TKytk_KaavioForm::ToggleNameBoxShown(TNameBox& box) {
    box.shown = !box.shown;
    host_.ConfigurationChanged();
    if (NameBoxView* view = NameBoxViewOf(&box))
        view->refresh();
}

void TKytk_KaavioForm::ShowTextProperties(TTextBox& label) {
    TTextPropForm dialog(this);
    dialog.SetValues(label.text, label.fontSize, label.angle);
    if (RunDialog(dialog) == QDialog::Accepted) {
        dialog.GetValues(label.text, label.fontSize, label.angle);
        host_.ConfigurationChanged();
    }
    // Runs after a cancel too. The cast gives null when the label has no view, and the layout is
    // then skipped.
    if (auto* view = qobject_cast<TextBoxView*>(ViewOf(&label)))
        view->relayout();
}

void TKytk_KaavioForm::ObjectDragged() {
    host_.ConfigurationChanged();
}

} // namespace designer
