/*
 * Draws the diagram page's child widgets and carries their mouse and key events to the page. The
 * canvas, the forwarded fixed controls and the name boxes all end in the same three PaintBox1Mouse
 * calls, with points shifted by the widget's own position, so they count as points on the drawing
 * surface. Signs and text labels instead handle their own dragging through DraggedView, which
 * reports the first movement to the page and then writes the new place into the model object. The
 * views hold references to model objects, so each object must outlive its view.
 */
#include "designer/diagram/DiagramPageWidgets.h"

#include "designer/diagram/TKytk_KaavioForm.h"
#include "designer/diagram/TNameBox.h"
#include "designer/diagram/TSymbol.h"
#include "designer/diagram/TTextBox.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace designer {

namespace {

// The position is relative to the widget that got the event and is rounded to whole pixels.
QPoint at(const QMouseEvent* event) {
    return event->position().toPoint();
}

const QString kHint = QStringLiteral("Paina hiiren oikeaa näppäintä");

} // namespace

DiagramCanvas::DiagramCanvas(TKytk_KaavioForm& page) : page_(page) {
    setObjectName(QStringLiteral("PaintBox1"));
    // Tracking delivers moves with no button down as well.
    setMouseTracking(true);
    // Key presses, Delete among them, reach the canvas only while it has the focus, which a click
    // gives it.
    setFocusPolicy(Qt::ClickFocus);
    // Qt does not clear the background first, so PaintBox1Paint has to cover the whole rectangle
    // it is given, or old pixels stay.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DiagramCanvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    page_.PaintBox1Paint(painter, event->rect());
}

void DiagramCanvas::mousePressEvent(QMouseEvent* event) {
    page_.PaintBox1MouseDown(event->button(), at(event));
}

void DiagramCanvas::mouseMoveEvent(QMouseEvent* event) {
    // A move has no single button that caused it, so the set of held buttons is passed, unlike for
    // press and release.
    page_.PaintBox1MouseMove(event->buttons(), at(event));
}

void DiagramCanvas::mouseReleaseEvent(QMouseEvent* event) {
    page_.PaintBox1MouseUp(event->button(), at(event));
}

void DiagramCanvas::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        page_.DeleteSelectedObjects();
        return;
    }
    // Other keys go on to the base class, which lets the parent have them.
    QWidget::keyPressEvent(event);
}

DiagramOverlay::DiagramOverlay(TKytk_KaavioForm& page, QWidget* canvas)
    : QWidget(canvas), page_(page) {
    // The overlay is a child of the canvas, so without this it would take the clicks meant for the
    // canvas.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void DiagramOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    page_.PaintOverlay(painter);
}

// Accepting keeps the event from going on to the parent, also when nothing is forwarded. Adding
// the control's position turns a local point into a surface point: (5, 3) on Label1, placed at
// (66, 303), becomes (71, 306). This needs the control's parent to share the canvas's origin.
void FixedMouse::press(QMouseEvent* event) {
    event->accept();
    if (routing_ == MouseRouting::Forwarded)
        page_.PaintBox1MouseDown(event->button(), self_.pos() + at(event));
}

void FixedMouse::move(QMouseEvent* event) {
    event->accept();
    if (routing_ == MouseRouting::Forwarded)
        page_.PaintBox1MouseMove(event->buttons(), self_.pos() + at(event));
}

void FixedMouse::release(QMouseEvent* event) {
    event->accept();
    if (routing_ == MouseRouting::Forwarded)
        page_.PaintBox1MouseUp(event->button(), self_.pos() + at(event));
}

FixedLabel::FixedLabel(TKytk_KaavioForm& page, QWidget* parent, const FixedControlSpec& row)
    : QLabel(QString::fromUtf8(row.text), parent), mouse_(page, *this, row.mouse) {
    setObjectName(QString::fromLatin1(row.name));
    setGeometry(row.place);
    setFont(DiagramFont(QString::fromLatin1(row.face), row.pixels, row.bold));
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(row.wraps);
    // Plain text stops QLabel from taking a text for markup, which would also collapse the runs of
    // spaces.
    setTextFormat(Qt::PlainText);
    setMargin(0);
    setIndent(0);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::black);
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
    // The white window colour shows only when the background is filled; otherwise what lies
    // beneath shows through.
    setAutoFillBackground(row.whiteBackground);
    setMouseTracking(row.mouse == MouseRouting::Forwarded);
    // A control hidden explicitly here stays hidden when its parent is shown.
    setVisible(row.shown);
}

FixedPicture::FixedPicture(TKytk_KaavioForm& page, QWidget* parent, const FixedControlSpec& row)
    : QWidget(parent), kind_(row.kind), picture_(row.picture), mouse_(page, *this, row.mouse) {
    setObjectName(QString::fromLatin1(row.name));
    setGeometry(row.place);
    setMouseTracking(row.mouse == MouseRouting::Forwarded);
    setVisible(row.shown);
}

void FixedPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (kind_ == FixedKind::CableText) {
        // The anchor's y of 85 is the last pixel row of the 86 high cable-text boxes.
        PaintCableText(painter, QPoint(2, 85), QStringLiteral("JAMAK 2x(2+1) x0,5"));
        return;
    }
    painter.fillRect(rect(), Qt::white);
    PaintAccessory(painter, picture_, width(), height());
}

// Builds two widgets for one box: the view itself and a cable text beside it. The cable is a child
// of the parent, because a child of the view would be clipped to the view's area.
NameBoxView::NameBoxView(TKytk_KaavioForm& page, QWidget* parent, TNameBox& box)
    : QWidget(parent), page_(page), box_(box) {
    setObjectName(QStringLiteral("box") + box.id);
    setGeometry(box.left, box.top, TNameBox::kWidth, TNameBox::kHeight);
    setToolTip(kHint);
    setMouseTracking(true);

    // The cable text has only a paint handler: it takes the mouse and does nothing with it.
    class CableBox : public QWidget {
    public:
        CableBox(QWidget* parent, const TNameBox& box) : QWidget(parent), box_(box) {}

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            PaintCableText(painter, QPoint(0, 75), box_.cableType);
        }
        void mousePressEvent(QMouseEvent* event) override { event->accept(); }
        void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
        void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }

    private:
        const TNameBox& box_;
    };
    cable_ = new CableBox(parent, box);
    cable_->setObjectName(QStringLiteral("cableBox") + box.id);
    cable_->setGeometry(box.left + TNameBox::kCableBoxLeft, box.top + TNameBox::kCableBoxTop,
                        TNameBox::kCableBoxWidth, TNameBox::kCableBoxHeight);

    menu_ = new QMenu(this);
    properties_ = menu_->addAction(QStringLiteral("Ominaisuudet"));
    hide_ = menu_->addAction(QStringLiteral("Piilota"));
    connect(properties_, &QAction::triggered, this, [this] { page_.ShowNameBoxProperties(box_); });
    connect(hide_, &QAction::triggered, this, [this] { page_.ToggleNameBoxShown(box_); });
    // Comes last because it uses both the cable and the hide action.
    refresh();
}

// The cable belongs to the parent, so it would otherwise outlive the view and keep a reference to
// the box.
NameBoxView::~NameBoxView() {
    delete cable_;
}

// Must be called after the box changes. A box that is not shown loses only its cable here; the
// view stays, so its menu can still bring the channel back.
void NameBoxView::refresh() {
    cable_->setVisible(box_.shown);
    hide_->setText(box_.shown ? QStringLiteral("Piilota") : QStringLiteral("Näytä kanava"));
    update();
    cable_->update();
}

void NameBoxView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintNameBox(painter, box_);
}

void NameBoxView::mousePressEvent(QMouseEvent* event) {
    page_.PaintBox1MouseDown(event->button(), pos() + at(event));
}

void NameBoxView::mouseMoveEvent(QMouseEvent* event) {
    page_.PaintBox1MouseMove(event->buttons(), pos() + at(event));
}

void NameBoxView::mouseReleaseEvent(QMouseEvent* event) {
    page_.PaintBox1MouseUp(event->button(), pos() + at(event));
}

// Qt sends this in place of the second press, so the page sees only the first press of the pair.
void NameBoxView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        page_.ShowNameBoxProperties(box_);
}

void NameBoxView::contextMenuEvent(QContextMenuEvent* event) {
    // popup returns at once; the chosen action then runs through its connection.
    menu_->popup(event->globalPos());
}

// Only remembers the grip point inside the widget; the page hears nothing until the object really
// moves.
void DraggedView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    press_ = at(event);
    pressed_ = true;
    moved_ = false;
}

void DraggedView::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    // A move without a left-button drag, such as plain hovering, only restores the cursor.
    if (!pressed_ || !(event->buttons() & Qt::LeftButton)) {
        unsetCursor();
        return;
    }
    setCursor(Qt::SizeAllCursor);
    // press_ needs no update during the drag, because the widget follows the pointer. Pressed at
    // (5, 5) and now at (8, 5), the step is (3, 0); after the move the pointer is at (5, 5) again.
    const QPoint step = at(event) - press_;
    if (step.isNull())
        return;
    // Reported once per drag and before the first change of place, so a click without movement is
    // no edit.
    if (!moved_) {
        moved_ = true;
        page_.ObjectDragged();
    }
    movedTo(pos() + step);
}

void DraggedView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = false;
    unsetCursor();
}

void DraggedView::paintCornerMarks(QPainter& p) const {
    const int w = width();
    const int h = height();
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::NoBrush);
    for (const QPoint corner :
         {QPoint(1, 1), QPoint(w - 1, 1), QPoint(w - 1, h - 1), QPoint(1, h - 1)}) {
        // Each mark is a closed square of 4 pixels turned inward. In a 20 by 20 view the corner
        // (19, 19) gives the square back to (15, 15).
        const int dx = corner.x() == 1 ? 4 : -4;
        const int dy = corner.y() == 1 ? 4 : -4;
        const QPolygon mark({corner, corner + QPoint(dx, 0), corner + QPoint(dx, dy),
                             corner + QPoint(0, dy), corner});
        p.drawPolyline(mark);
    }
}

SymbolView::SymbolView(TKytk_KaavioForm& page, QWidget* parent, TSymbol& sign)
    : DraggedView(page, parent), sign_(sign) {
    setGeometry(sign.left, sign.top, sign.width, sign.height);
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(Qt::black, 0));
    // Points are local to the view. A sign of another type draws nothing but its marks when
    // selected.
    if (sign_.symbolType == TSymbol::kGround) {
        p.drawPolyline(sign_.groundPoints.data(), static_cast<int>(sign_.groundPoints.size()));
    } else if (sign_.symbolType == TSymbol::kScrewTerminal) {
        p.setBrush(Qt::white);
        p.drawEllipse(QRect(6, 6, 8, 8));
        p.drawLine(5, 13, 15, 6);
    }
    if (sign_.selected)
        paintCornerMarks(p);
}

// The model follows at every step, so a view built from it later appears at the new place.
void SymbolView::movedTo(QPoint topLeft) {
    move(topLeft);
    sign_.left = topLeft.x();
    sign_.top = topLeft.y();
}

TextBoxView::TextBoxView(TKytk_KaavioForm& page, QWidget* parent, TTextBox& label, bool withHint)
    : DraggedView(page, parent), label_(label) {
    if (withHint)
        setToolTip(kHint);
    menu_ = new QMenu(this);
    connect(menu_->addAction(QStringLiteral("Ominaisuudet")), &QAction::triggered, this,
            [this] { page_.ShowTextProperties(label_); });
    relayout();
}

// Size comes from the label's layout at the page's resolution, so call this after a change of
// text, font size or angle.
void TextBoxView::relayout() {
    const LabelLayout layout = label_.Layout(page_.PixelsPerInch());
    setGeometry(label_.left, label_.top, layout.width, layout.height);
    update();
}

void TextBoxView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The same layout call as in relayout keeps the text origin in step with the view's size.
    const LabelLayout layout = label_.Layout(page_.PixelsPerInch());
    p.setPen(Qt::black);
    p.setFont(DiagramCellFont(QStringLiteral("Arial"), layout.textHeight));
    // Only 90 and 270 turn the text; any other angle is drawn level.
    if (label_.angle == 90)
        DrawTextUpward(p, layout.origin.x(), layout.origin.y(), label_.text);
    else if (label_.angle == 270)
        DrawTextDownward(p, layout.origin.x(), layout.origin.y(), label_.text);
    else
        DrawTextAt(p, layout.origin.x(), layout.origin.y(), label_.text);
    if (label_.selected)
        paintCornerMarks(p);
}

// The release before this has cleared pressed_, so moving on after a double click does not drag
// the label.
void TextBoxView::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton)
        page_.ShowTextProperties(label_);
}

void TextBoxView::contextMenuEvent(QContextMenuEvent* event) {
    menu_->popup(event->globalPos());
}

void TextBoxView::movedTo(QPoint topLeft) {
    // Only the place changes; the size stays as relayout set it.
    move(topLeft);
    label_.left = topLeft.x();
    label_.top = topLeft.y();
}

} // namespace designer
