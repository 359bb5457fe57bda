/*
 * Edits a script of messages, one to a line, together with its sending interval and a repeat
 * choice, and opens and saves it as a file. Both file actions get their path from Ask, which uses
 * the function given to the constructor or else Qt's dialogs. FileName is the shared state: a
 * successful open or save sets it, and it decides whether "Tallenna" has to ask for a name.
 * Accepting the dialog saves nothing to a file; the text and choices stay in the widgets.
 */
#include "textbench/TSkriptForm.h"

#include "platform/ui/MessageBox.h"
#include "textbench/Script.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace textbench {

namespace {

// "Name (*.x)|*.x|..." as Qt's filter list.
QString QtFilter(const char* filter) {
    // The parts alternate between description and pattern. Qt takes the pattern from the
    // parentheses in the description, so only every other part is kept: "A (*.a)|*.a|B (*.b)|*.b"
    // becomes "A (*.a);;B (*.b)". A last part without a partner is dropped.
    const QStringList parts = QString::fromUtf8(filter).split(QLatin1Char('|'));
    QStringList names;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        names << parts[i];
    return names.join(QStringLiteral(";;"));
}

} // namespace

TSkriptForm::TSkriptForm(QWidget* owner, const QString& programFolder, FileDialog fileDialog)
    : QDialog(owner), folder_(programFolder), fileDialog_(std::move(fileDialog)) {
    setObjectName(QStringLiteral("SkriptForm"));
    setWindowTitle(QStringLiteral("Skriptit"));
    resize(520, 380);
    auto* column = new QVBoxLayout(this);
    MainMenu = new QMenuBar(this);
    QMenu* file = MainMenu->addMenu(QStringLiteral("Tiedosto"));
    connect(file->addAction(QStringLiteral("Avaa")), &QAction::triggered, this,
            &TSkriptForm::Avaa1Click);
    connect(file->addAction(QStringLiteral("Tallenna")), &QAction::triggered, this,
            &TSkriptForm::Tallenna1Click);
    connect(file->addAction(QStringLiteral("Tallenna nimellä")), &QAction::triggered, this,
            &TSkriptForm::Tallennanimell1Click);
    file->addSeparator();
    // Closing from the menu acts as Ok, not as cancel: a script that is not blank is accepted.
    connect(file->addAction(QStringLiteral("Sulje")), &QAction::triggered, this,
            &TSkriptForm::OkClick);
    column->setMenuBar(MainMenu);

    column->addWidget(new QLabel(
        QStringLiteral("Laitteelle lähetettävät viestit (kirjoita yksi viesti per rivi):"), this));
    SkriptMemo = new QPlainTextEdit(this);
    SkriptMemo->setObjectName(QStringLiteral("SkriptMemo"));
    SkriptMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    SkriptMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SkriptMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(SkriptMemo, 1);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Lähetysväli (s):"), this));
    LahetysvaliEdit = new QSpinBox(this);
    LahetysvaliEdit->setObjectName(QStringLiteral("LahetysvaliEdit"));
    LahetysvaliEdit->setRange(1, 3600);
    LahetysvaliEdit->setValue(5);
    row->addWidget(LahetysvaliEdit);
    JatkuvaLahetysCB = new QCheckBox(QStringLiteral("Jatkuva lähetys"), this);
    row->addWidget(JatkuvaLahetysCB);
    row->addStretch();
    Ok = new QPushButton(QStringLiteral("Ok"), this);
    Ok->setDefault(true);
    PeruutaButton = new QPushButton(QStringLiteral("Peruuta"), this);
    row->addWidget(Ok);
    row->addWidget(PeruutaButton);
    column->addLayout(row);
    connect(Ok, &QPushButton::clicked, this, &TSkriptForm::OkClick);
    connect(PeruutaButton, &QPushButton::clicked, this, &TSkriptForm::PeruutaButtonClick);
}

// Blank lines are kept, and an empty memo gives a list of one empty string, not an empty list.
QStringList TSkriptForm::Lines() const {
    return SkriptMemo->toPlainText().split(QLatin1Char('\n'));
}

// An empty result means that the user cancelled, and both callers then do nothing.
QString TSkriptForm::Ask(bool save) {
    if (fileDialog_)
        return fileDialog_(save, folder_);
    const QString filter = QtFilter(ScriptFilter);
    return save ? QFileDialog::getSaveFileName(this, {}, folder_, filter)
                : QFileDialog::getOpenFileName(this, {}, folder_, filter);
}

void TSkriptForm::Avaa1Click() {
    const QString path = Ask(false);
    if (path.isEmpty())
        return;
    QStringList lines;
    QString error;
    // The lines go to a local list first, so a failed read leaves the memo and FileName as they
    // were.
    if (!ReadScriptFile(path, &lines, &error)) {
        platform::ui::MessageBox(error, QStringLiteral("Virhe"), platform::ui::Buttons::Ok,
                                 platform::ui::Icon::Error, this);
        return;
    }
    SkriptMemo->setPlainText(lines.join(QLatin1Char('\n')));
    FileName = path;
}

void TSkriptForm::Save(const QString& path) {
    QString error;
    if (!SaveScriptFile(path, Lines(), &error)) {
        platform::ui::MessageBox(error, QStringLiteral("Virhe"), platform::ui::Buttons::Ok,
                                 platform::ui::Icon::Error, this);
        return;
    }
    // Set only after a successful save: if saving under a new name fails, the next "Tallenna"
    // still goes to the earlier file.
    FileName = path;
}

void TSkriptForm::Tallenna1Click() {
    if (FileName.isEmpty())
        Tallennanimell1Click();
    else
        Save(FileName);
}

// The extension is settled before Save, so FileName holds the path really written and later saves
// go to the same file.
void TSkriptForm::Tallennanimell1Click() {
    const QString path = Ask(true);
    if (!path.isEmpty())
        Save(WithSkriptExtension(path));
}

void TSkriptForm::OkClick() {
    // A script of nothing but white space counts as cancelled, so an accepted dialog holds at
    // least one line with text.
    if (SkriptMemo->toPlainText().trimmed().isEmpty())
        reject();
    else
        accept();
}

void TSkriptForm::PeruutaButtonClick() {
    reject();
}

} // namespace textbench
