#include "scheduler/TIFTimeProgram.h"

#include <QGridLayout>
#include <QHeaderView>

namespace scheduler {

namespace {

// Texts are Windows-1252 bytes; the window shows them as Latin-1, which agrees on every letter
// the controller uses.
QString Text(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString StateName(uint8_t code) {
    if (code == kUnusedState)
        return QString();
    const auto text = StateText(code);
    return text ? Text(*text) : QString::number(code);
}

QString DaysText(uint8_t days) {
    static const char* names[] = {"Ma", "Ti", "Ke", "To", "Pe", "La", "Su"};
    QStringList list;
    for (int d = 0; d < 7; ++d)
        if (days & (1 << d))
            list << QString::fromLatin1(names[d]);
    return list.join(u' ');
}

QTableWidget* Grid(QWidget* parent, const QStringList& titles, int rows) {
    auto* grid = new QTableWidget(rows, static_cast<int>(titles.size()), parent);
    grid->setHorizontalHeaderLabels(titles);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(18);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

void Put(QTableWidget* grid, int row, int column, const QString& text) {
    grid->setItem(row, column, new QTableWidgetItem(text));
}

} // namespace

TIFTimeProgram::TIFTimeProgram(QWidget* parent) : QWidget(parent) {
    auto* layout = new QGridLayout(this);
    NameLabel = new QLabel(this);
    ModeLabel = new QLabel(this);
    WeekGrid =
        Grid(this, {QStringLiteral("Aika"), QStringLiteral("Tila"), QStringLiteral("Päivät")},
             kWeekRows);
    SpecialGrid = Grid(this, {QStringLiteral("Aika"), QStringLiteral("Tila")}, kSpecialRows);
    ExceptionGrid =
        Grid(this, {QStringLiteral("Pvm"), QStringLiteral("Aika"), QStringLiteral("Tila")},
             kExceptionRows);
    layout->addWidget(NameLabel, 0, 0, 1, 2);
    layout->addWidget(ModeLabel, 1, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Viikko-ohjelma"), this), 2, 0);
    layout->addWidget(WeekGrid, 3, 0, 3, 1);
    layout->addWidget(new QLabel(QStringLiteral("Erikoispäivä"), this), 2, 1);
    layout->addWidget(SpecialGrid, 3, 1);
    layout->addWidget(new QLabel(QStringLiteral("Poikkeuskalenteri"), this), 4, 1);
    layout->addWidget(ExceptionGrid, 5, 1);
}

void TIFTimeProgram::Load(const TTimeProgram& program) {
    loaded_ = program;
    NameLabel->setText(Text(program.Id) + QStringLiteral("  ") + Text(program.Name));
    const auto mode = ModeText(program.Mode);
    QString modeText = mode ? Text(*mode) : QString::number(program.Mode);
    if (program.TimerMinutes)
        modeText += QStringLiteral(", ajastin %1 min").arg(program.TimerMinutes);
    ModeLabel->setText(modeText);
    for (int r = 0; r < kWeekRows; ++r) {
        const bool used = program.WeekStates[r] != kUnusedState;
        Put(WeekGrid, r, 0, used ? Text(program.WeekTimes[r]) : QString());
        Put(WeekGrid, r, 1, StateName(program.WeekStates[r]));
        Put(WeekGrid, r, 2, used ? DaysText(program.WeekDays[r]) : QString());
    }
    for (int r = 0; r < kSpecialRows; ++r) {
        const bool used = program.SpecialStates[r] != kUnusedState;
        Put(SpecialGrid, r, 0, used ? Text(program.SpecialTimes[r]) : QString());
        Put(SpecialGrid, r, 1, StateName(program.SpecialStates[r]));
    }
    for (int r = 0; r < kExceptionRows; ++r) {
        const bool used = program.ExceptionStates[r] != kUnusedState;
        Put(ExceptionGrid, r, 0, used ? Text(program.ExceptionDates[r]) : QString());
        Put(ExceptionGrid, r, 1, used ? Text(program.ExceptionTimes[r]) : QString());
        Put(ExceptionGrid, r, 2, StateName(program.ExceptionStates[r]));
    }
    for (QTableWidget* grid : {WeekGrid, SpecialGrid, ExceptionGrid})
        grid->resizeColumnsToContents();
}

bool TIFTimeProgram::Collect(TTimeProgram& program) const {
    program = loaded_;
    return true;
}

} // namespace scheduler
