/*
 * Builds the property dialogs for lines, texts and name boxes from code, with widgets at fixed
 * pixel positions and shared helpers for fields, labels and buttons. Values travel from SetValues
 * into the widgets and back through GetValues. Bad numbers are caught at different points: the
 * line dialog reports one when it is read, whereas the text dialog refuses to close. In the name
 * box dialog the kind of device decides which panel is shown, and the Power check box decides
 * which set of terminal fields is read back.
 */
#include "designer/diagram/DiagramDialogs.h"

#include "common/RadioGroup.h"
#include "designer/diagram/DiagramArt.h"
#include "designer/diagram/TNameBox.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

namespace designer {

namespace {

// A frame that shows one of the suite's drawn pictures.
class PictureFrame : public QFrame {
public:
    using Painter = void (*)(QPainter&, int, int, int);
    // `paint` is a plain function pointer, so it cannot capture state; `arg` is the one value
    // handed to it at each repaint, such as the number of terminals.
    PictureFrame(QWidget* parent, Painter paint, int arg)
        : QFrame(parent), paint_(paint), arg_(arg) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        QPainter p(this);
        // The ground is filled after the base class has painted and before the picture, which
        // would otherwise be covered. Edit fields that are children of the frame appear on top of
        // it.
        p.fillRect(rect(), Qt::white);
        paint_(p, width(), height(), arg_);
    }

private:
    Painter paint_;
    int arg_;
};

// Adapts PaintRelayPicture to the Painter signature by dropping the unused argument.
// PaintConnector already fits and is passed directly.
void relayPicture(QPainter& p, int w, int h, int) {
    PaintRelayPicture(p, w, h);
}

// A limit of 0 leaves QLineEdit's own maximum length in place. The parent owns the field, and x
// and y are relative to it.
QLineEdit* edit(QWidget* parent, int x, int y, int w, int limit = 0) {
    auto* e = new QLineEdit(parent);
    e->setGeometry(x, y, w, 21);
    if (limit > 0)
        e->setMaxLength(limit);
    return e;
}

QLabel* label(QWidget* parent, const QString& text, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    // No layout sizes these labels, so each is fitted to its text here.
    l->adjustSize();
    return l;
}

// Positions both buttons from the dialog's right side, so setFixedSize has to be called first. At
// a width of 260 they span 90 to 165 and 175 to 250, leaving a margin of 10.
void okCancel(QDialog* dialog, int y) {
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setGeometry(dialog->width() - 170, y, 75, 25);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Peruuta"), dialog);
    cancel->setGeometry(dialog->width() - 85, y, 75, 25);
    // accept is virtual, so this also reaches an override such as TTextPropForm::accept.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

// Accepts surrounding blanks, so " 12 " gives 12. Empty text, "1.5" and numbers beyond the int
// range fail and leave `value` as it was.
bool wholeNumber(const QString& text, std::int32_t& value) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        value = v;
    return ok;
}

} // namespace

TLinePropForm::TLinePropForm(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Ominaisuudet"));
    setFixedSize(260, 110);
    label(this, QStringLiteral("Viivatyyppi:"), 10, 14);
    LineType = new QComboBox(this);
    LineType->setGeometry(100, 10, 150, 22);
    // The item order carries meaning: GetValues returns the index itself as the line style, 0 for
    // solid and 1 for dashed.
    LineType->addItems({QStringLiteral("__________"), QStringLiteral("- - - - - - - - - -")});
    label(this, QStringLiteral("Viivan leveys:"), 10, 44);
    LineWidth = edit(this, 100, 40, 60);
    okCancel(this, 76);
}

void TLinePropForm::SetValues(std::int32_t style, std::int32_t width) {
    // Every style other than 0 is shown as dashed, so a style of 2 would be read back as 1.
    LineType->setCurrentIndex(style == 0 ? 0 : 1);
    LineWidth->setText(QString::number(width));
}

bool TLinePropForm::GetValues(std::int32_t& style, std::int32_t& width, QString* error) const {
    std::int32_t w = 0;
    // The width is parsed into a local before anything is written, so after a failure both outputs
    // still hold the caller's values.
    if (!wholeNumber(LineWidth->text(), w)) {
        if (error)
            *error = QStringLiteral("'%1' ei ole kokonaisluku: viivan leveys jää ennalleen.")
                         .arg(LineWidth->text());
        return false;
    }
    style = LineType->currentIndex();
    width = w;
    return true;
}

TTextPropForm::TTextPropForm(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Tekstin ominaisuudet"));
    setFixedSize(330, 140);
    label(this, QStringLiteral("Teksti:"), 10, 14);
    TextEdit = edit(this, 90, 10, 230, kTextLimit);
    TextEdit->setFont(QFont(QStringLiteral("Arial")));
    label(this, QStringLiteral("Fonttikoko:"), 10, 44);
    FontSize = new QComboBox(this);
    // Editable, so sizes missing from the list can be shown and typed. That is why accept has to
    // check the text.
    FontSize->setEditable(true);
    FontSize->setGeometry(90, 40, 70, 22);
    for (int size : {4, 6, 8, 10, 12, 14, 16, 18, 20})
        FontSize->addItem(QString::number(size));
    label(this, QStringLiteral("Suunta:"), 10, 74);
    Angle = new QComboBox(this);
    Angle->setGeometry(90, 70, 70, 22);
    // SetValues picks these by index and GetValues parses their text as the angle, so order and
    // wording both matter.
    Angle->addItems({QStringLiteral("0"), QStringLiteral("90"), QStringLiteral("270")});
    okCancel(this, 106);
}

void TTextPropForm::SetValues(const QString& text, std::int32_t fontSize, std::int32_t angle) {
    TextEdit->setText(text);
    FontSize->setEditText(QString::number(fontSize));
    // An angle other than 90 or 270 falls back to 0.
    Angle->setCurrentIndex(angle == 90 ? 1 : angle == 270 ? 2 : 0);
}

void TTextPropForm::GetValues(QString& text, std::int32_t& fontSize, std::int32_t& angle) const {
    text = TextEdit->text();
    // The result can be ignored after OK, because accept has already checked the same text.
    // Without that check an unreadable size would leave fontSize unchanged.
    wholeNumber(FontSize->currentText(), fontSize);
    angle = Angle->currentText().toInt();
}

void TTextPropForm::accept() {
    std::int32_t size = 0;
    if (!wholeNumber(FontSize->currentText(), size) || size < 1) {
        platform::ui::MessageBox(
            QStringLiteral("Fonttikoko '%1' ei kelpaa: anna kokonaisluku, vähintään 1.")
                .arg(FontSize->currentText()),
            windowTitle(), platform::ui::Buttons::Ok, platform::ui::Icon::Warning, this);
        // Returning without calling the base class keeps the dialog open with everything typed
        // still in place.
        return;
    }
    QDialog::accept();
}

// Creates the fields for both kinds of device. The two panels start at the same place and both
// begin hidden; SetValues shows the one that applies, so the dialog is not usable before that
// call.
TNameBoxPropForm::TNameBoxPropForm(QWidget* owner) : QDialog(owner) {
    setFixedSize(330, 374);
    label(this, QStringLiteral("Johdin:"), 10, 12);
    WireType = edit(this, 70, 8, 160, kCableLimit);
    WireCount = new RadioGroup(QStringLiteral("Kytkentäpisteiden lukumäärä"),
                               {QStringLiteral("2"), QStringLiteral("4")}, this, 2);
    WireCount->setGeometry(240, 0, 80, 40);
    // Never shown by this code; CheckBox_PowerClick still keeps its selection in step with the
    // check box.
    WireCount->hide();

    Panel_Meas = new QFrame(this);
    Panel_Meas->setGeometry(10, 40, 310, 112);
    Panel_Meas->hide();
    label(Panel_Meas, QStringLiteral("Positio:"), 4, 8);
    Pos1Line_2w = edit(Panel_Meas, 60, 4, 70, 7);
    Pos2Line_2w = edit(Panel_Meas, 60, 27, 70, 7);
    wire2 = new PictureFrame(Panel_Meas, &PaintConnector, 2);
    wire2->setGeometry(150, 4, 150, 74);
    Text1_2w = edit(wire2, 8, 14, 40, 3);
    Text2_2w = edit(wire2, 78, 14, 40, 3);
    // Lies exactly over wire2, so only one of the two may be visible at a time.
    wire4 = new PictureFrame(Panel_Meas, &PaintConnector, 4);
    wire4->setGeometry(150, 4, 150, 74);
    wire4->hide();
    // Fields step by 36 pixels (4, 40, 76, 112) to match the cells PaintConnector draws for four
    // terminals in a width of 150. Resizing the frame means moving the fields.
    Text1_4w = edit(wire4, 4, 14, 32, 3);
    Text2_4w = edit(wire4, 40, 14, 32, 3);
    Text3_4w = edit(wire4, 76, 14, 32, 3);
    Text4_4w = edit(wire4, 112, 14, 32, 3);
    CheckBox_Power = new QCheckBox(QStringLiteral("Power"), Panel_Meas);
    CheckBox_Power->setGeometry(150, 84, 100, 20);
    // clicked is emitted for the user's clicks but not for setChecked, so SetValues has to call
    // the handler itself.
    connect(CheckBox_Power, &QCheckBox::clicked, this, [this] { CheckBox_PowerClick(); });

    Panel_Relay = new QFrame(this);
    Panel_Relay->setGeometry(10, 40, 310, 155);
    Panel_Relay->hide();
    auto* relay = new PictureFrame(Panel_Relay, &relayPicture, 0);
    relay->setGeometry(4, 4, 70, 140);
    label(Panel_Relay, QStringLiteral("Positio:"), 90, 8);
    Edit_RPos1 = edit(Panel_Relay, 150, 4, 70, 7);
    Edit_RPos2 = edit(Panel_Relay, 150, 27, 70, 7);

    // Children of the dialog rather than of a panel, because inputs and relays share them.
    Name1Line_2w = edit(this, 10, 160, 120, 13);
    Name2Line_2w = edit(this, 10, 183, 120, 13);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(10, 248, 310, 86);
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QStringLiteral("Tarkista, että teksti on jaettu 2 riville järkevästi.\n"
                                       "IO-pisteiden nimet muutetaan valikosta \n"
                                       "\"Muokkaa->IO-pisteiden nimet\"!"));
    QPalette info = Memo1->palette();
    info.setColor(QPalette::Base, palette().color(QPalette::ToolTipBase));
    info.setColor(QPalette::Text, palette().color(QPalette::ToolTipText));
    Memo1->setPalette(info);
    okCancel(this, 342);
}

// Fills both sets of fields whatever the device, so that switching between two and four terminals
// starts from the same first two texts and the hidden fields hold valid values for GetValues.
void TNameBoxPropForm::SetValues(const TNameBox& box) {
    Name1Line_2w->setText(box.nameLine1);
    Name2Line_2w->setText(box.nameLine2);
    Pos1Line_2w->setText(box.posLine1);
    Pos2Line_2w->setText(box.posLine2);
    Text1_2w->setText(box.terminalTexts[0]);
    Text1_4w->setText(box.terminalTexts[0]);
    Text2_2w->setText(box.terminalTexts[1]);
    Text2_4w->setText(box.terminalTexts[1]);
    Text3_4w->setText(box.terminalTexts[2]);
    Text4_4w->setText(box.terminalTexts[3]);
    WireType->setText(box.cableType);
    if (box.IsRelay()) {
        Panel_Relay->show();
        // The relay panel reaches down to 40 + 155 = 195 and would cover the name fields at 160
        // and 183, so they move below it. The second ends at 222 + 21 = 243, just above the memo
        // at 248.
        Name1Line_2w->move(Name1Line_2w->x(), 201);
        Name2Line_2w->move(Name2Line_2w->x(), 222);
        Edit_RPos1->setText(box.posLine1);
        Edit_RPos2->setText(box.posLine2);
    } else {
        Panel_Meas->show();
    }
    CheckBox_Power->setChecked(!box.twoWire);
    // Runs while powerTag_ is still 0, so the connector matches the box but its stored cable type
    // survives. Setting the tag earlier would replace that text with a default.
    CheckBox_PowerClick();
    powerTag_ = 1;
}

// Swaps the connector picture together with its fields. Once SetValues has finished, each click
// also puts the standard cable for the new terminal count into WireType, replacing whatever was
// typed there.
void TNameBoxPropForm::CheckBox_PowerClick() {
    const bool four = CheckBox_Power->isChecked();
    wire2->setVisible(!four);
    wire4->setVisible(four);
    WireCount->SetItemIndex(four ? 1 : 0);
    if (powerTag_ == 1)
        WireType->setText(four ? QStringLiteral("KLM 4 x 0,8") : QStringLiteral("KLM 2 x 0,8"));
}

// Reads only what the visible choice calls for. Position texts come from the panel that SetValues
// showed, terminal texts from the connector that matches the check box.
void TNameBoxPropForm::GetValues(TNameBox& box) const {
    box.nameLine1 = Name1Line_2w->text();
    box.nameLine2 = Name2Line_2w->text();
    // isHidden, not isVisible: the dialog itself is no longer shown when it is read.
    if (!Panel_Meas->isHidden()) {
        box.posLine1 = Pos1Line_2w->text();
        box.posLine2 = Pos2Line_2w->text();
    } else {
        box.posLine1 = Edit_RPos1->text();
        box.posLine2 = Edit_RPos2->text();
    }
    box.cableType = WireType->text();
    // For a relay these widgets lie in the hidden panel, where the user cannot reach them, so they
    // give back what SetValues put there.
    if (CheckBox_Power->isChecked()) {
        box.twoWire = false;
        box.terminalTexts = {Text1_4w->text(), Text2_4w->text(), Text3_4w->text(),
                             Text4_4w->text()};
    } else {
        box.twoWire = true;
        box.terminalTexts[0] = Text1_2w->text();
        box.terminalTexts[1] = Text2_2w->text();
    }
}

} // namespace designer
