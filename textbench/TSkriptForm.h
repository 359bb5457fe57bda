#pragma once

// "Skriptit": the commands of a script, one per line, its send interval and whether it repeats;
// kept in ".skript" files.

#include <QCheckBox>
#include <QDialog>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include <functional>

namespace textbench {

class TSkriptForm : public QDialog {
    Q_OBJECT
public:
    // Answers the file dialogs instead of showing them (tests): the chosen path, empty for
    // Peruuta.
    using FileDialog = std::function<QString(bool save, const QString& folder)>;

    TSkriptForm(QWidget* owner, const QString& programFolder, FileDialog fileDialog = {});

    QStringList Lines() const;

    QMenuBar* MainMenu;
    QPlainTextEdit* SkriptMemo;
    QSpinBox* LahetysvaliEdit;
    QCheckBox* JatkuvaLahetysCB;
    QPushButton* Ok;
    QPushButton* PeruutaButton;
    QString FileName;

public slots:
    void Avaa1Click();
    void Tallenna1Click();
    void Tallennanimell1Click();
    void OkClick();
    void PeruutaButtonClick();

private:
    QString Ask(bool save);
    void Save(const QString& path);
    QString folder_;
    FileDialog fileDialog_;
};

} // namespace textbench
