#pragma once

// The protocol between the guided-creation wizard and its block pages.
//
// Life of a page: the wizard creates it, makes it visible (which shows its first step and runs
// that step's show handler), calls the page's own SetupFunctionPages with the arguments of its
// dispatch row, steps it with NextWizardPage/PrevWizardPage, builds it with
// BuildFunctionEntities on "Valmis" and destroys it when another leaf is opened or the wizard
// closes. (The thermostat page is made visible after its set-up.)
//
// Build policy, the same for every page:
// - The tables given to SetupFunctionPages are the wizard's staging copy of the document's
//   tables. A page writes point names only there; the main window takes the copy over when it
//   adds the results, so nothing reaches the document unless the whole build succeeded.
// - BuildFunctionEntities either fills PageBuild and returns true, or returns false with
//   PageBuild::failure set. A missing point number fails with MissingPointMessage(the list's
//   text). The wizard then shows the failure, resets the staging copy and stays on the step.
// - A page never adds the alarm clock itself: routing to it sets PageBuild::alarmClock, and the
//   wizard checks that a time program is left for it and that everything fits in the list.
// - Notices (the bus reminder among them) are shown by the wizard after a successful build.
//
// Event rules:
// - Combo handlers run on QComboBox::activated (user choices only); fills and selections made
//   by code run with the combo's signals blocked. Where a page's rules run a handler from code,
//   the code calls it.
// - Edit change handlers follow every text change (textChanged), so copy chains of names work
//   whether the user or the code changed the first edit.
// - An effect tied to a state ("when ... becomes unchecked") is called by whatever changes it.
// - Indication counters follow the boxes' checked state, never the clicks, so a box unchecked
//   again inside its own handler leaves the counters as they were.
// - Texts set by code keep their full length; only typed or pasted text is held to a name edit's
//   limit (NameEdit).

#include "designer/main/DesignerServices.h"

#include <QLabel>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class QVBoxLayout;

namespace designer {

// The wizard's step buttons, as the pages drive them.
class WizardButtons {
public:
    virtual ~WizardButtons() = default;
    virtual void SetPreviousEnabled(bool enabled) = 0; // "< Edellinen"
    virtual void SetNextEnabled(bool enabled) = 0;     // "Seuraava >"
    virtual void SetOkEnabled(bool enabled) = 0;       // "Valmis"
};

// What a successful build gives the wizard.
struct PageBuild {
    WizardResults results{};
    int count = 0;
    // The alarm is routed to the alarm clock, which the main window adds unless one exists.
    bool alarmClock = false;
    // Shown once after a successful build, in this order.
    QStringList notices;
    // A text the user may copy to the clipboard, offered after the notices; see
    // ClipboardNotice.h. Nothing reaches the clipboard unless the user asks.
    struct ClipboardOffer {
        QString shown;     // the notice, with secrets masked
        QString copied;    // what the copy button puts on the clipboard
        QString afterCopy; // shown once the text is on the clipboard
    };
    std::optional<ClipboardOffer> clipboardOffer;
    // Why the build failed; shown by the wizard.
    QString failure;
};

inline const QString BusReminder =
    QStringLiteral("Olet valinnut väylämittauksen käyttöön. Muista tehdä mittausten siirrot "
                   "kohdassa 'Väylämittaukset'.");
inline const QString SlashRefused = QStringLiteral("'/'-merkkiä ei voi käyttää nimissä");
inline const QString NameTheFunction = QStringLiteral("Anna toiminnolle nimi!");
inline const QString NameTheInput = QStringLiteral("Anna mittaustulolle nimi!");

// The failure of a build whose list gave no point: the list's text, or "Ei valintaa" for an
// empty list, followed by ", toimintoa ei voida tehdä".
QString MissingPointMessage(const QString& listText);

// The hidden steps of a page (the form's PageControl1 with its tabs Sivu1, Sivu2, ...). Changing
// the step runs the old step's hide handler, then the new step's show handler.
class StepStack : public QStackedWidget {
    Q_OBJECT
public:
    explicit StepStack(QWidget* parent = nullptr);

    // A new step at the end, named as the form names its tab.
    QWidget* AddStep(const QString& name);
    void OnShow(QWidget* step, std::function<void()> handler);
    void OnHide(QWidget* step, std::function<void()> handler);

    // Shows the first step (the form's active tab) and runs its show handler; what a page
    // becoming visible does.
    void ActivateFirstStep();
    // Changes to step (nothing when it is already shown).
    void ShowStep(QWidget* step);
    QWidget* ActivePage() const { return active_; }
    int ActivePageIndex() const { return active_ ? indexOf(active_) : -1; }
    QWidget* Step(const QString& name) const;

private:
    QWidget* active_ = nullptr;
    std::map<QWidget*, std::function<void()>> onShow_;
    std::map<QWidget*, std::function<void()>> onHide_;
};

// A block page of the wizard (TFunctionPageForm). Each page class adds its own
// SetupFunctionPages with its argument list; the wizard's dispatch table calls it.
class TFunctionPageForm : public QWidget {
    Q_OBJECT
public:
    TFunctionPageForm(WizardButtons& buttons, const DesignerContext& context,
                      QWidget* parent = nullptr);

    // Check the current step and move to the next or previous one.
    virtual void NextWizardPage() = 0;
    virtual void PrevWizardPage() = 0;
    // Fills build and writes the points' names into the tables of the set-up; see above.
    virtual bool BuildFunctionEntities(PageBuild& build) = 0;

    StepStack* PageControl1;

protected:
    // A step with the bold title label at its top and a heading under it; the step's layout
    // takes the controls.
    struct StepParts {
        QWidget* step;
        QLabel* title;
        QLabel* heading;
        QVBoxLayout* layout;
    };
    StepParts AddStep(const QString& name, const QString& titleName, const QString& headingName,
                      const QString& headingText);
    // The first step disables "< Edellinen" while shown.
    void MarkFirstStep(QWidget* step);
    // The summary step disables "Seuraava >" while shown and enables "Valmis".
    void MarkSummaryStep(QWidget* step);

    WizardButtons& Buttons;
    const DesignerContext& Context;
};

} // namespace designer
