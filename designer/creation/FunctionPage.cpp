/*
 * Runs a wizard page as a stack of steps, with optional handlers called when a step is shown or
 * hidden. A page adds its steps and registers handlers first, then calls ActivateFirstStep, and
 * moves on with ShowStep. The first and summary steps use these handlers to switch the wizard's
 * buttons.
 */
#include "designer/creation/FunctionPage.h"

#include <QFont>
#include <QVBoxLayout>

namespace designer {

// An empty list text gives "Ei valintaa, toimintoa ei voida tehdä".
QString MissingPointMessage(const QString& listText) {
    const QString list = listText.isEmpty() ? QStringLiteral("Ei valintaa") : listText;
    return list + QStringLiteral(", toimintoa ei voida tehdä");
}

StepStack::StepStack(QWidget* parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("PageControl1"));
}

QWidget* StepStack::AddStep(const QString& name) {
    auto* step = new QWidget(this);
    step->setObjectName(name);
    addWidget(step);
    return step;
}

void StepStack::OnShow(QWidget* step, std::function<void()> handler) {
    // One handler is kept per step, and a later one replaces it. Marking a step as both first and
    // summary would therefore keep only the second pair.
    onShow_[step] = std::move(handler);
}

void StepStack::OnHide(QWidget* step, std::function<void()> handler) {
    onHide_[step] = std::move(handler);
}

// Needed even though QStackedWidget already displays the first widget added: only this sets
// active_ and runs the show handler. No hide handler is run.
void StepStack::ActivateFirstStep() {
    if (count() == 0)
        return;
    active_ = widget(0);
    setCurrentWidget(active_);
    if (auto it = onShow_.find(active_); it != onShow_.end() && it->second)
        it->second();
}

void StepStack::ShowStep(QWidget* step) {
    // A null step, the step already active and a widget outside this stack are ignored, so no
    // handler runs twice for one move.
    if (!step || step == active_ || indexOf(step) < 0)
        return;
    QWidget* old = active_;
    if (old)
        if (auto it = onHide_.find(old); it != onHide_.end() && it->second)
            it->second();
    // The old step's hide handler has run by now, so the new step's show handler has the last word
    // on buttons both touch. active_ is set before that handler, which thus sees the new step as
    // active.
    active_ = step;
    setCurrentWidget(step);
    if (auto it = onShow_.find(step); it != onShow_.end() && it->second)
        it->second();
}

QWidget* StepStack::Step(const QString& name) const {
    for (int i = 0; i < count(); ++i)
        if (widget(i)->objectName() == name)
            return widget(i);
    return nullptr;
}

TFunctionPageForm::TFunctionPageForm(WizardButtons& buttons, const DesignerContext& context,
                                     QWidget* parent)
    : QWidget(parent), PageControl1(new StepStack(this)), Buttons(buttons), Context(context) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl1);
}

TFunctionPageForm::StepParts TFunctionPageForm::AddStep(const QString& name,
                                                        const QString& titleName,
                                                        const QString& headingName,
                                                        const QString& headingText) {
    StepParts parts{};
    parts.step = PageControl1->AddStep(name);
    parts.layout = new QVBoxLayout(parts.step);
    parts.layout->setContentsMargins(6, 4, 6, 4);
    parts.layout->setSpacing(3);
    // The title is left without text for the page to fill in.
    parts.title = new QLabel(parts.step);
    parts.title->setObjectName(titleName);
    QFont bold = parts.title->font();
    bold.setBold(true);
    parts.title->setFont(bold);
    parts.layout->addWidget(parts.title);
    parts.heading = new QLabel(headingText, parts.step);
    parts.heading->setObjectName(headingName);
    parts.heading->setWordWrap(true);
    parts.layout->addWidget(parts.heading);
    return parts;
}

void TFunctionPageForm::MarkFirstStep(QWidget* step) {
    // Capturing this is fine because PageControl1, which holds the handlers, is a child of this
    // form.
    PageControl1->OnShow(step, [this] { Buttons.SetPreviousEnabled(false); });
    PageControl1->OnHide(step, [this] { Buttons.SetPreviousEnabled(true); });
}

void TFunctionPageForm::MarkSummaryStep(QWidget* step) {
    PageControl1->OnShow(step, [this] {
        Buttons.SetNextEnabled(false);
        Buttons.SetOkEnabled(true);
    });
    // Leaving the summary gives back only Next; the state of OK is not changed here.
    PageControl1->OnHide(step, [this] { Buttons.SetNextEnabled(true); });
}

} // namespace designer
