/*
 * Lets the user edit 24 point names on three tab pages and stores them only once all of them pass
 * the check. The constructor builds the pages and gives each edit its own typing limit;
 * FillNames() then loads the names, remembers the tables and tags the edits that start empty.
 * Button_SaveClick() checks the edits against those tags before it writes. FillNames() has to run
 * before the user saves, because there are no tables to write to until then. The tables are held
 * by pointer and are not owned here.
 */
#include "designer/diagram/TForm_IO_Names.h"

#include "designer/model/Tables.h"
#include "platform/ui/MessageBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValidator>

namespace designer {

namespace {

const QString kOutputsNote =
    QStringLiteral("HUOM! Lähtöjen ja ledien nimet eivät välity laitteelle!");

// Holds what the user types to the limit while a longer stored name still shows whole and can
// be shortened: a change is refused only when it makes a text over the limit longer. The edit's
// own text already holds the change while it is validated, so the last taken text is kept.
class TypingLimit : public QValidator {
public:
    // The edit is the parent, so the validator is deleted with it. Typing and setText() both
    // update taken_, even while the validator is detached from the edit.
    TypingLimit(QLineEdit* edit, int limit) : QValidator(edit), limit_(limit) {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) { taken_ = t; });
    }
    // With a limit of 20, a text of 25 characters refuses a 26th (26 > 20 and 26 > 25), but one
    // can be removed (24 is not above 25). Once the text is down to 20 it cannot pass 20 again. An
    // empty text is acceptable here; Button_SaveClick() deals with it.
    State validate(QString& input, int&) const override {
        if (input.size() > limit_ && input.size() > taken_.size())
            return Invalid;
        return Acceptable;
    }

private:
    int limit_;
    QString taken_;
};

QLineEdit* nameEdit(const QString& name, QWidget* page) {
    auto* edit = new QLineEdit(page);
    edit->setObjectName(name);
    edit->setValidator(new TypingLimit(edit, TForm_IO_Names::kTypedLimit));
    edit->setMinimumWidth(249);
    return edit;
}

// One page: an optional note, then a label and an edit per row.
QWidget* namePage(const QString& name, const QString& note, QTabWidget* tabs,
                  const QString& caption) {
    // The page has no parent yet; addTab() below hands it to the tab widget, which then owns it.
    auto* page = new QWidget;
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    if (!note.isEmpty()) {
        auto* label = new QLabel(note, page);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    auto* grid = new QGridLayout;
    // addRow() finds the grid again by this name, so both places must build it the same way.
    grid->setObjectName(name + QStringLiteral("Grid"));
    layout->addLayout(grid);
    layout->addStretch(1);
    tabs->addTab(page, caption);
    return page;
}

// The grid belongs to the page's layout, not directly to the page, and is reached because
// findChild() searches recursively. Each row goes below those already there, so the order of the
// calls is the order on the page: Y1 and Y2 come under R6.
void addRow(QWidget* page, const QString& label, QLineEdit* edit) {
    auto* grid = page->findChild<QGridLayout*>(page->objectName() + QStringLiteral("Grid"));
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(label, page), row, 0);
    grid->addWidget(edit, row, 1);
}

} // namespace

TForm_IO_Names::TForm_IO_Names(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("Form_IO_Names"));
    setWindowTitle(QStringLiteral("IO-pisteiden nimet"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 =
        namePage(QStringLiteral("TabSheet1"), {}, PageControl1, QStringLiteral("Mittaustulot"));
    TabSheet2 =
        namePage(QStringLiteral("TabSheet2"), kOutputsNote, PageControl1, QStringLiteral("Lähdöt"));
    TabSheet3 =
        namePage(QStringLiteral("TabSheet3"), kOutputsNote, PageControl1, QStringLiteral("Ledit"));
    // Arrays count from 0 and names from 1: editM[4] is Edit_M5 and has the label "M5:".
    for (int i = 0; i < 8; ++i) {
        editM[i] = nameEdit(QStringLiteral("Edit_M%1").arg(i + 1), TabSheet1);
        addRow(TabSheet1, QStringLiteral("M%1:").arg(i + 1), editM[i]);
    }
    for (int i = 0; i < 6; ++i) {
        editR[i] = nameEdit(QStringLiteral("Edit_R%1").arg(i + 1), TabSheet2);
        addRow(TabSheet2, QStringLiteral("R%1:").arg(i + 1), editR[i]);
    }
    for (int i = 0; i < 2; ++i) {
        editY[i] = nameEdit(QStringLiteral("Edit_Y%1").arg(i + 1), TabSheet2);
        addRow(TabSheet2, QStringLiteral("Y%1:").arg(i + 1), editY[i]);
    }
    for (int i = 0; i < 8; ++i) {
        editD[i] = nameEdit(QStringLiteral("Edit_D%1").arg(i + 1), TabSheet3);
        addRow(TabSheet3, QStringLiteral("Led %1:").arg(i + 1), editD[i]);
    }

    Button_Save = new QPushButton(QStringLiteral("OK"), this);
    Button_Save->setObjectName(QStringLiteral("Button_Save"));
    Button_Save->setDefault(true);
    Button1 = new QPushButton(QStringLiteral("Peruuta"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button_Save, &QPushButton::clicked, this, [this] { Button_SaveClick(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button_Save);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
    // Ties the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TForm_IO_Names::FillNames(Tables* newTables) {
    tables = newTables;
    // The tag: the point had no name when the dialog was filled, so it may stay without one.
    auto fill = [](QLineEdit* edit, const QString& name) {
        // Set without the typing limit, so that a longer stored name counts as valid input.
        const QValidator* limit = edit->validator();
        edit->setValidator(nullptr);
        edit->setText(name);
        edit->setValidator(limit);
        edit->setProperty("tag", name.isEmpty() ? 1 : 0);
    };
    for (int i = 0; i < 8; ++i) {
        fill(editM[i], tables->measure[i].name);
        fill(editD[i], tables->led[i].name);
    }
    for (int i = 0; i < 6; ++i)
        fill(editR[i], tables->relay[i].name);
    for (int i = 0; i < 2; ++i)
        fill(editY[i], tables->ysignal[i].name);
}

void TForm_IO_Names::Button_SaveClick() {
    // The order in which missing names are reported: M1, D1, M2, D2 up to M8, D8, then R1 to R6,
    // then Y1 and Y2. Each edit is paired with its page, which may not be the one in front.
    std::vector<std::pair<QLineEdit*, QWidget*>> order;
    for (int i = 0; i < 8; ++i) {
        order.emplace_back(editM[i], TabSheet1);
        order.emplace_back(editD[i], TabSheet3);
    }
    for (QLineEdit* edit : editR)
        order.emplace_back(edit, TabSheet2);
    for (QLineEdit* edit : editY)
        order.emplace_back(edit, TabSheet2);
    // All edits are checked before anything is written, so a refusal leaves the tables as they
    // were. Blanks count as a name. A tag that was never set reads as 0, so such an edit needs a
    // name too.
    for (const auto& [edit, page] : order) {
        if (edit->text().isEmpty() && edit->property("tag").toInt() == 0) {
            PageControl1->setCurrentWidget(page);
            platform::ui::ShowMessage(QStringLiteral("Anna nimi!"), this);
            // The focus is set after the message has been closed and with the edit's page in
            // front, so the user can type at once.
            edit->setFocus();
            return;
        }
    }
    if (!tables)
        return reject();
    for (int i = 0; i < 8; ++i) {
        tables->measure[i].name = editM[i]->text();
        tables->led[i].name = editD[i]->text();
    }
    for (int i = 0; i < 6; ++i)
        tables->relay[i].name = editR[i]->text();
    for (int i = 0; i < 2; ++i)
        tables->ysignal[i].name = editY[i]->text();
    accept();
}

} // namespace designer
