#pragma once

// The controls that block pages are made of: name edits with the '/' guard, the LED and relay
// indication grids on their shared usage counters, input and relay choosers over the free-point
// lists, the alarm-routing choice, and the time-program and measurement-type combos. Each
// follows the event rules of FunctionPage.h.

#include "common/RadioGroup.h"
#include "designer/creation/PageHelpers.h"
#include "designer/main/DesignerServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace designer {

// A point or function name. Typed and pasted text is held to MaxNameLength characters and
// never takes a '/' (the user is told so, and a '/' already in the edit goes too) unless the page
// allows it; text set by code through NameEdit::setText keeps its full length.
class NameEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int MaxNameLength = 20;
    enum SlashRule { RefuseSlash, AllowSlash };
    explicit NameEdit(QWidget* parent = nullptr, int maxLength = MaxNameLength,
                      SlashRule slash = RefuseSlash);
    void setText(const QString& text);

private:
    class Guard;
    Guard* guard_;
};

// The indication counters of one page: per LED D1-D8 how many things use it for indication,
// per relay R1-R6 whether it is taken (1), free (0) or only indicates (negative). Boxes of the
// page's grids move the counters as they are checked and unchecked.
class IndicationGrid;
class IndicationUsage {
public:
    // The counters from the tables' names; then every attached box is recoloured.
    void Load(const Tables& tables);
    void Recolour();

    IndicationFlags LedUse{};
    IndicationFlags RelayUse{};

private:
    friend class IndicationGrid;
    std::vector<QPointer<IndicationGrid>> grids_;
};

// Eight LED boxes ("LED D1" ...) or six relay boxes ("Rele R1" ...) in two columns.
class IndicationGrid : public QWidget {
    Q_OBJECT
public:
    enum Kind { Leds, Relays };
    IndicationGrid(Kind kind, IndicationUsage& usage, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    int count() const { return static_cast<int>(boxes_.size()); }
    // Box of LED or relay n (1-based).
    QCheckBox* Box(int n) const { return boxes_.at(static_cast<size_t>(n - 1)); }
    // The numbers of the checked boxes, ascending.
    std::vector<int> Checked() const;
    // Whether box n shows red (used for indication elsewhere).
    bool IsRed(int n) const;
    // Called after the counters moved, with the box's number.
    std::function<void(int n)> onChanged;

private:
    void Toggled(int n, bool checked);
    void Recolour();
    friend class IndicationUsage;

    Kind kind_;
    IndicationUsage& usage_;
    std::vector<QCheckBox*> boxes_;
    std::vector<bool> counted_; // the checked state the counters hold for each box
};

// Box n of a parallel-relay grid checked as a third one is refused: the user is told and the box
// unchecked again, which moves the counters back to where they were before the click.
bool RefuseThirdSlaveRelay(IndicationGrid& grid, int n, QWidget* parent);

// An input combo with its name edit: filled from the free inputs of a code, leaving out what
// sibling choosers show, choosing the remembered item again, and showing the chosen point's
// existing name in the edit.
class InputChooser : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString firstItem;                 // such as "Ei käytössä"; empty for none
        int code = 0;                      // the function code the inputs must take
        bool withBus = true;               // offer bus inputs too
        bool freeOnly = false;             // leave out inputs already used with the code
        bool twoCharacterFallback = false; // prefer an input without a name yet
    };
    InputChooser(QComboBox* combo, QLineEdit* nameEdit, Options options,
                 const DesignerContext& context, QObject* parent = nullptr);

    void SetTables(Tables* tables) { tables_ = tables; }
    // Items equal to the sibling's current text are left out (only while when() holds, if
    // given).
    void Exclude(const InputChooser* sibling, std::function<bool()> when = {}) {
        siblings_.push_back({sibling, std::move(when)});
    }
    // Each of the choosers leaves out what the others show.
    static void ExcludeEachOther(const std::vector<InputChooser*>& choosers);
    // A new code forgets the choice and refills.
    void SetCode(int code);
    int code() const { return options_.code; }
    void Forget() { Remembered.clear(); }
    // Clears the combo and fills it again, choosing the remembered item.
    void Refill();
    QString Text() const { return combo_->currentText(); }

    QString Remembered; // the last item chosen

private:
    void Activated(int index);

    QComboBox* combo_;
    QLineEdit* nameEdit_;
    Options options_;
    const DesignerContext& context_;
    Tables* tables_ = nullptr;
    struct Sibling {
        const InputChooser* chooser;
        std::function<bool()> when;
    };
    std::vector<Sibling> siblings_;
};

class StepStack;
// When the step is shown, the focus goes to the edit and each chooser fills its list again.
void RefillOnShow(StepStack& steps, QWidget* step, QWidget* focus,
                  std::vector<InputChooser*> choosers);

// A chooser of a page's own code-set lists: "Ei käytössä" first when the input is optional.
InputChooser* MakeInputChooser(QComboBox* combo, QLineEdit* nameEdit, bool optional, bool withBus,
                               bool twoCharacterFallback, const DesignerContext& context,
                               QObject* parent);

// The alarm routing (HalytysPrioriteettiRG) and its restriction (RajoitusRG).
class AlarmRoutingBox : public QObject {
    Q_OBJECT
public:
    AlarmRoutingBox(RadioGroup* routing, RadioGroup* restriction, QObject* parent = nullptr);

    // The eight items from the alarm numbers' names, with the default chosen. Under VXnet the
    // routing is "Ei tekstiviestiä" and neither group can be changed.
    void Fill(const DesignerContext& context, int defaultItem);
    int Routing() const { return routing_->ItemIndex(); }
    void SetRouting(int item) { routing_->SetItemIndex(item); }
    // "A" + the routing (+10 without the restriction; A0 whatever it is) + "F" + the code.
    QString Token(int alarmCode) const;
    bool RequestsAlarmClock() const { return Routing() == AlarmClockRouting; }

    static QString Token(int routing, bool restricted, int alarmCode);

private:
    RadioGroup* routing_;
    RadioGroup* restriction_;
};

// The texts of the restriction group.
QStringList RestrictionItems();

// A relay combo: the relays R1-R6 that are free on this page, already used with one of the
// shareable function codes, or the one shown now; "R" n and the relay's name. The chosen relay
// is reserved in the page's indication counters (its boxes grey out) and released again, when
// the tables leave it free, as the choice moves on.
class RelayChooser : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString firstItem;               // such as "Ei käytössä"; empty for none
        std::vector<int> shareableCodes; // relay usage codes that may be shared
    };
    RelayChooser(QComboBox* combo, IndicationUsage& usage, Options options,
                 QObject* parent = nullptr);

    void SetTables(const Tables* tables) { tables_ = tables; }
    // New codes forget the choice; the caller refills.
    void SetShareableCodes(std::vector<int> codes);
    // FillFreeRelays: the list again, choosing the remembered relay, else the first relay
    // without a name.
    void Refill();
    // ReleCBChange: reserves the shown relay and releases the one chosen before. Runs on the
    // user's choice; a page whose rules run it from code calls it.
    void Changed();
    std::optional<int> Relay() const { return ExtractPointNumber(combo_->currentText()); }
    QString Text() const { return combo_->currentText(); }

    QString Remembered;

private:
    QComboBox* combo_;
    IndicationUsage& usage_;
    Options options_;
    const Tables* tables_ = nullptr;
};

inline const QString NoFreeRelays = QStringLiteral("Ei vapaita releitä");

// A time-program combo: the programs of one usage code and the first unused one ("Uusi
// ohjelma"), optionally with "Ei käytössä" first.
class TimeProgramChooser : public QObject {
    Q_OBJECT
public:
    struct Options {
        int usageCode = 1;
        bool selectNew = true;
        bool addNotInUse = false;
    };
    TimeProgramChooser(QComboBox* combo, Options options, QObject* parent = nullptr);

    void Fill(const Tables& tables);
    // The chosen program's number; none for "Ei käytössä" or an empty list.
    std::optional<int> Program() const;
    // The program's token ("Q" n "F" code) after naming it, when it has no name yet; empty
    // without a program.
    QString Take(Tables& tables, const QString& name, int functionCode) const;

private:
    QComboBox* combo_;
    Options options_;
};

// A measurement-type combo over the rows a page offers, filtered by the firmware version.
class MeasurementTypeCombo : public QObject {
    Q_OBJECT
public:
    MeasurementTypeCombo(QComboBox* combo, OfferedTypes offered, QObject* parent = nullptr);

    void Fill(int version);
    // The chosen row of MeasurementTypes; none without a choice.
    std::optional<int> Row() const { return OfferedTypeRow(offered_, combo_->currentIndex()); }
    int Code() const { return MeasurementTypeCode(combo_, offered_); }
    QString CodeText() const { return MeasurementTypeCodeText(combo_, offered_); }
    QString Name() const { return MeasurementTypeName(combo_, offered_); }
    const OfferedTypes& offered() const { return offered_; }

private:
    QComboBox* combo_;
    OfferedTypes offered_;
};

} // namespace designer
