/*
 * Builds a scrollable page with a drawing of the controller in the middle and caption panels at
 * its terminals, then fills the captions from the project's tables. The drawing is painted by one
 * routine in its own coordinates; the picture widget uses it as it is, and small cover widgets
 * repeat it without the accessories over the spots they hide. Construction order sets the
 * stacking, so the picture comes first and the covers after the supply panels. Until the fill
 * call, the panels show a fixed caption.
 */
#include "designer/diagram/TKytk_KuvaForm.h"

#include "designer/diagram/DiagramArt.h"
#include "designer/model/Tables.h"

#include <QLabel>
#include <QPainter>
#include <QScrollBar>

namespace designer {

namespace {

// The controller picture's place on the page.
constexpr QRect kImage1(262, 88, 260, 310);
constexpr int kScrollStep = 10;

const QString kDesignCaption = QStringLiteral(" 24 VAC");

// Terminal rows of the picture, in its own coordinates: the left rail's screws beside the name
// and supply panels, the right rail's beside the relay panels.
constexpr int kNameRows[] = {61, 79, 100, 121, 140, 159, 177, 195, 219, 237}; // M1-M8, Y1, Y2
constexpr int kSupplyRows[] = {3, 13};
constexpr int kBatteryRows[] = {26, 38};
constexpr int kModemRows[] = {256, 266, 276};
constexpr int kBusRows[] = {290, 299, 308};
// Goes downwards in value because R1 is the lowest relay on the rail. The array is in relay order,
// not in order of height.
constexpr int kRelayRows[] = {184, 157, 128, 86, 59, 32}; // R1-R6
constexpr int kLedLefts[] = {102, 119, 137, 155};
constexpr int kLowerLedTop = 114; // D1-D4
constexpr int kUpperLedTop = 11;  // D5-D8
constexpr int kLedBoxHeight = 79;

// Here y is the middle of the screw and x its left edge: y = 61 gives a box from 57 to 65 with the
// head's centre at x + 6.
void screw(QPainter& p, int x, int y) {
    p.drawRect(QRect(x, y - 4, 12, 8));
    p.drawEllipse(QPoint(x + 6, y), 2, 2);
}

// The controller as seen from the front; without `accessories` the places of the battery,
// modem and bus terminals are empty (what the covers show).
void paintController(QPainter& p, bool accessories) {
    p.setRenderHint(QPainter::Antialiasing, false);
    // A pen of width 0 is cosmetic and stays one pixel wide under a transformation.
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::white);
    p.drawRect(QRect(14, 0, 231, 309));
    // The body was filled white; from here on only outlines are drawn, so the rails and screws do
    // not wipe out what lies beneath them.
    p.setBrush(Qt::NoBrush);
    // Left and right terminal rails.
    p.drawRect(QRect(2, 48, 14, 198));
    p.drawRect(QRect(244, 22, 14, 172));
    for (int y : kNameRows)
        screw(p, 3, y);
    for (int y : kSupplyRows)
        screw(p, 3, y);
    for (int y : kRelayRows)
        screw(p, 245, y);
    if (accessories) {
        for (int y : kBatteryRows)
            screw(p, 3, y);
        p.drawRect(QRect(24, 36, 20, 11)); // battery plug
        for (int y : kModemRows)
            screw(p, 3, y);
        // Serial connector of the modem or adapter.
        p.drawRoundedRect(QRect(24, 243, 20, 19), 3, 3);
        for (int y : {248, 253, 258})
            p.drawPoint(34, y);
        for (int y : kBusRows)
            screw(p, 3, y);
        p.drawRect(QRect(24, 269, 20, 27)); // bus driver
        p.drawLine(24, 282, 44, 282);
    }
    // LED windows with their tags.
    p.setFont(DiagramFont(QStringLiteral("Arial"), 7));
    // Row 0 is the lower row with D1-D4 and row 1 the upper one with D5-D8, so the tag is col + 1
    // or col + 5. The third window of the upper row is therefore D7.
    for (int row = 0; row < 2; ++row) {
        const int top = row == 0 ? kLowerLedTop : kUpperLedTop;
        for (int col = 0; col < 4; ++col) {
            const int left = kLedLefts[col];
            // The outline is 2 pixels in from the LED's place on each side. A visible
            // 15-pixel-wide name panel at the same place covers it, and a hidden one lets it show.
            p.drawRect(QRect(left + 2, top + 2, 11, kLedBoxHeight - 4));
            p.drawEllipse(QPoint(left + 7, top + kLedBoxHeight + 5), 3, 3);
            DrawTextAt(p, left + 2, top + kLedBoxHeight + 9,
                       QStringLiteral("D%1").arg(row == 0 ? col + 1 : col + 5));
        }
    }
    p.setFont(DiagramFont(QStringLiteral("Arial"), 13, true));
    DrawTextAt(p, 96, 216, QStringLiteral("VX-310"));
    p.setFont(DiagramFont(QStringLiteral("Arial"), 9));
    DrawTextAt(p, 106, 233, QStringLiteral("KELVO"));
    p.drawRect(QRect(80, 250, 100, 30)); // display
}

class ControllerPicture : public QWidget {
public:
    // Paints no background of its own, so the white page shows around the body.
    explicit ControllerPicture(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("Image1"));
        setGeometry(kImage1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintController(p, true);
    }
};

// Hides an absent accessory's part of the controller picture: it shows the picture as it is
// without that accessory.
class Cover : public QWidget {
public:
    Cover(const char* name, const QRect& place, QWidget* parent) : QWidget(parent) {
        setObjectName(QString::fromLatin1(name));
        setGeometry(place);
        // An explicit hide keeps the cover from appearing together with its parent; it shows only
        // when it is made visible by name.
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Done before the shift so that the whole cover turns white, including a part that sticks
        // out beyond the picture.
        p.fillRect(rect(), Qt::white);
        // Moves the origin so that the picture's lines fall where they are on the page. A cover at
        // (283, 121) shifts by (-21, -33), which brings picture point (21, 33) to its corner.
        p.translate(kImage1.topLeft() - pos());
        // Set after the shift, so it is in picture coordinates. A cover starting at x = 254 begins
        // 8 pixels left of the picture and keeps those columns white.
        p.setClipRect(QRect(QPoint(0, 0), kImage1.size()));
        paintController(p, false);
    }
};

// No layout manages these labels, so the size is fitted by hand, and this must come after the font
// is set. The parent owns the label.
QLabel* pictureLabel(QWidget* parent, const char* name, const QString& text, QPoint at,
                     int pixels) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(DiagramFont(QStringLiteral("MS Serif"), pixels));
    label->move(at);
    label->adjustSize();
    return label;
}

} // namespace

// A raised frame with a caption over its whole inner area. The frame width is 1, hence the
// one-pixel inset, and the geometry must be set before rect() is read. Plain text format makes
// names containing "<" or "&lt;" appear as typed.
TerminalPanel::TerminalPanel(const QString& name, const QRect& place, const QString& caption,
                             QWidget* parent)
    : QFrame(parent) {
    setObjectName(name);
    setGeometry(place);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAutoFillBackground(true);
    caption_ = new QLabel(caption, this);
    caption_->setObjectName(name + QStringLiteral("Caption"));
    caption_->setGeometry(rect().adjusted(1, 1, -1, -1));
    caption_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    caption_->setTextFormat(Qt::PlainText);
}

QString TerminalPanel::Caption() const {
    return caption_->text();
}

void TerminalPanel::SetCaption(const QString& caption) {
    caption_->setText(caption);
}

// Adds a small white terminal box, with `sign` centred in it. Blocks are created after the caption
// and so lie on top of it; a caption that runs too long goes under them.
void TerminalPanel::AddBlock(const QRect& place, const QString& sign) {
    auto* block = new QLabel(sign, this);
    block->setGeometry(place);
    block->setFrameStyle(QFrame::Box | QFrame::Plain);
    block->setAlignment(Qt::AlignCenter);
    block->setFont(DiagramFont(QStringLiteral("Arial"), 8));
    block->setAutoFillBackground(true);
    QPalette palette = block->palette();
    palette.setColor(QPalette::Window, Qt::white);
    block->setPalette(palette);
}

LedNameBox::LedNameBox(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    // Two pixels taller than the 79-pixel panel it sits in, so its last two rows are clipped.
    setGeometry(0, 0, 15, 81);
}

void LedNameBox::SetLedName(const QString& name) {
    name_ = name;
    // Only schedules a repaint, so several changes in a row are drawn once.
    update();
}

void LedNameBox::paintEvent(QPaintEvent*) {
    // An unnamed LED draws nothing.
    if (name_.isEmpty())
        return;
    QPainter p(this);
    p.setPen(Qt::black);
    p.setFont(DiagramFont(QStringLiteral("Arial"), 12));
    DrawTextUpward(p, 0, 75, name_);
}

TKytk_KuvaForm::TKytk_KuvaForm(QWidget* parent) : QScrollArea(parent) {
    // Comes before the first font is requested below.
    MapDiagramFonts();
    setObjectName(QStringLiteral("Kytk_KuvaForm"));
    setFrameShape(QFrame::NoFrame);
    // The page keeps its fixed size whatever the window's size, and the scroll bars reach the
    // rest.
    setWidgetResizable(false);
    page_ = new QWidget;
    page_->setObjectName(QStringLiteral("TerminalPicture"));
    page_->setFixedSize(kPageWidth, kPageHeight);
    page_->setFont(DiagramFont(QStringLiteral("MS Sans Serif"), 11));
    page_->setAutoFillBackground(true);
    QPalette palette = page_->palette();
    palette.setColor(QPalette::Window, Qt::white);
    page_->setPalette(palette);
    // The scroll area takes ownership of the page, which was created without a parent. The widgets
    // built below are children of the page and go with it.
    setWidget(page_);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    horizontalScrollBar()->setSingleStep(kScrollStep);

    // The first child lies lowest, so the labels, panels and covers made after it appear above the
    // drawing.
    Image1 = new ControllerPicture(page_);
    buildLabels();
    buildNamePanels();
    buildLeds();
    buildSupplyPanels();
    buildCovers();
    LaitetunnusLbl = new QLabel(page_);
    LaitetunnusLbl->setObjectName(QStringLiteral("LaitetunnusLbl"));
    LaitetunnusLbl->setFont(DiagramFont(QStringLiteral("Arial"), 13));
    LaitetunnusLbl->setGeometry(301, 408, 200, 16);
}

void TKytk_KuvaForm::buildLabels() {
    // Terminal tags on the picture: M1 is Label10, M2-M8 Label1-Label7.
    const std::pair<const char*, QPoint> measures[] = {
        {"Label10", {294, 144}}, {"Label1", {294, 162}}, {"Label2", {294, 174}},
        {"Label3", {293, 204}},  {"Label4", {293, 222}}, {"Label5", {293, 241}},
        {"Label6", {293, 258}},  {"Label7", {293, 271}}};
    // Counts along the table, so the names need not be in order: the first entry, Label10, gets
    // "M1" and the next, Label1, gets "M2".
    int number = 1;
    for (const auto& [name, at] : measures)
        pictureLabel(page_, name, QStringLiteral("M%1").arg(number++), at, 9);
    pictureLabel(page_, "Label8", QStringLiteral("Y1"), {295, 301}, 9);
    pictureLabel(page_, "Label9", QStringLiteral("Y2"), {296, 313}, 9);
    const int relayTops[] = {266, 238, 211, 168, 140, 114};
    for (int i = 0; i < 6; ++i)
        pictureLabel(page_, QStringLiteral("Label%1").arg(11 + i).toLatin1().constData(),
                     QStringLiteral("R%1").arg(i + 1), {483, relayTops[i]}, 11);
}

// The measurement and output panels stand left of the picture, with their two blocks at the right
// end; the relay panels start at its right edge, 262 + 260 = 522, with the blocks at the left. In
// both cases the blocks are at the end next to the terminals.
void TKytk_KuvaForm::buildNamePanels() {
    const int measureTops[] = {140, 158, 179, 200, 219, 238, 256, 274};
    for (int i = 0; i < 8; ++i) {
        Panel_M[i] = new TerminalPanel(QStringLiteral("Panel_M%1").arg(i + 1),
                                       QRect(14, measureTops[i], 250, 18), kDesignCaption, page_);
        Panel_M[i]->AddBlock(QRect(234, 1, 13, 7));
        Panel_M[i]->AddBlock(QRect(234, 9, 13, 7));
    }
    const int outputTops[] = {298, 316};
    for (int i = 0; i < 2; ++i) {
        Panel_Y[i] = new TerminalPanel(QStringLiteral("Panel_Y%1").arg(i + 1),
                                       QRect(14, outputTops[i], 250, 18), kDesignCaption, page_);
        Panel_Y[i]->AddBlock(QRect(234, 1, 13, 7));
        Panel_Y[i]->AddBlock(QRect(234, 9, 13, 7));
    }
    const int relayTops[] = {263, 236, 207, 165, 138, 111};
    for (int i = 0; i < 6; ++i) {
        Panel_R[i] = new TerminalPanel(QStringLiteral("Panel_R%1").arg(i + 1),
                                       QRect(522, relayTops[i], 240, 18), kDesignCaption, page_);
        Panel_R[i]->AddBlock(QRect(1, 1, 13, 7));
        Panel_R[i]->AddBlock(QRect(1, 9, 13, 7));
    }
}

void TKytk_KuvaForm::buildLeds() {
    for (int i = 0; i < 8; ++i) {
        auto* panel = new QWidget(page_);
        panel->setObjectName(QStringLiteral("Panel_D%1").arg(i + 1));
        // Converts from picture to page coordinates. D1 lands at (364, 202) and D5 straight above
        // it at (364, 99), since `i % 4` gives both the same column.
        const int top = kImage1.top() + (i < 4 ? kLowerLedTop : kUpperLedTop);
        panel->setGeometry(kImage1.left() + kLedLefts[i % 4], top, 15, kLedBoxHeight);
        panel->setAutoFillBackground(true);
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, Qt::white);
        panel->setPalette(palette);
        Panel_D[i] = panel;
        // A child of the panel, so hiding the panel hides the name too.
        PaintBox[i] = new LedNameBox(QStringLiteral("PaintBox%1").arg(i + 1), panel);
    }
}

void TKytk_KuvaForm::buildSupplyPanels() {
    Kayttojannite = new TerminalPanel(QStringLiteral("Kayttojannite"), QRect(167, 81, 97, 27),
                                      QStringLiteral(" 24 VAC"), page_);
    Kayttojannite->AddBlock(QRect(81, 2, 13, 10), QStringLiteral("+"));
    Kayttojannite->AddBlock(QRect(81, 14, 13, 10), QStringLiteral("-"));
    Akku = new TerminalPanel(QStringLiteral("Akku"), QRect(167, 108, 97, 27),
                             QStringLiteral(" 12 VDC (akku)"), page_);
    Akku->AddBlock(QRect(81, 2, 13, 10), QStringLiteral("-"));
    Akku->AddBlock(QRect(81, 14, 13, 10), QStringLiteral("+"));
    GsmModem = new TerminalPanel(QStringLiteral("GsmModem"), QRect(167, 339, 97, 33),
                                 QStringLiteral(" Modeemi"), page_);
    RS485 = new TerminalPanel(QStringLiteral("RS485"), QRect(167, 373, 97, 33),
                              QStringLiteral(" RS-485"), page_);
    // Both panels carry three blocks, 10 pixels apart, to go with the three screw rows drawn for
    // each in the picture.
    for (TerminalPanel* panel : {GsmModem, RS485})
        for (int top : {2, 12, 22})
            panel->AddBlock(QRect(81, top, 13, 8));
    // The panels end on the picture's terminals, so their blocks lie over the screws.
    for (TerminalPanel* panel : {Kayttojannite, Akku, GsmModem, RS485})
        panel->raise();
}

// Must run after buildSupplyPanels: new widgets go on top, while a later raise() of the panels
// would put them above the covers. The covers come in pairs, one over the connector inside the
// body and one over the screws at its edge.
void TKytk_KuvaForm::buildCovers() {
    BatHidden1 = new Cover("BatHidden1", QRect(283, 121, 25, 17), page_);
    BatHidden2 = new Cover("BatHidden2", QRect(254, 111, 34, 26), page_);
    ModemHidden1 = new Cover("ModemHidden1", QRect(284, 328, 25, 25), page_);
    ModemHidden2 = new Cover("ModemHidden2", QRect(254, 336, 35, 33), page_);
    BusHidden1 = new Cover("BusHidden1", QRect(284, 354, 25, 33), page_);
    BusHidden2 = new Cover("BusHidden2", QRect(254, 373, 35, 31), page_);
}

// Puts the panels in one run: M1-M8 at 0-7, Y1-Y2 at 8-9 and R1-R6 at 10-15, so R3 is at 12. The
// same widgets are also reached through the separate arrays, and the page still owns them.
void TKytk_KuvaForm::BindTerminalPanels() {
    for (int i = 0; i < 8; ++i)
        terminalPanels[i] = Panel_M[i];
    for (int i = 0; i < 2; ++i)
        terminalPanels[8 + i] = Panel_Y[i];
    for (int i = 0; i < 6; ++i)
        terminalPanels[10 + i] = Panel_R[i];
    ledPanels = Panel_D;
    ledPaintBoxes = PaintBox;
}

void TKytk_KuvaForm::FillTerminalPicture(const Tables& newTables, const QString& deviceId) {
    // Only the address is stored, so the caller's tables must outlive any later use of this
    // pointer.
    tables = &newTables;
    for (int i = 0; i < 8; ++i) {
        const Tables::MEASURE& m = tables->measure[i];
        QString caption = QStringLiteral(" ") + m.name;
        // The usage number decides the ending of the caption. A point named "Ovi" with usage 64
        // becomes " Ovi (avautuva)", with 65 " Ovi (sulkeutuva)", and with another number outside
        // the two lists just " Ovi".
        if (m.usage == 64 || m.usage == 70 || m.usage == 72)
            caption += QStringLiteral(" (avautuva)");
        else if (m.usage == 65 || m.usage == 71 || m.usage == 73)
            caption += QStringLiteral(" (sulkeutuva)");
        Panel_M[i]->SetCaption(caption);
    }
    for (int i = 0; i < 2; ++i)
        Panel_Y[i]->SetCaption(QStringLiteral(" ") + tables->ysignal[i].name);
    for (int i = 0; i < 6; ++i)
        Panel_R[i]->SetCaption(QStringLiteral("     ") + tables->relay[i].name);
    for (int i = 0; i < 8; ++i) {
        const QString& name = tables->led[i].name;
        PaintBox[i]->SetLedName(name);
        // An unnamed LED loses its white panel as well, so the window drawn in the picture shows
        // in its place. A later fill with a name brings the panel back.
        Panel_D[i]->setVisible(!name.isEmpty());
    }
    LaitetunnusLbl->setText(QStringLiteral("Laitetunnus: ") + deviceId);
}

} // namespace designer
