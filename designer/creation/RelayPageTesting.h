#pragma once

// For the tests of the relay pages: a page opened as the wizard opens it, walked step by step
// with the user's choices, and its records as text.

#include "common/RadioGroup.h"
#include "designer/creation/PageTesting.h"

#include <QComboBox>

#include <functional>

namespace designer::testing {

inline QString u(const char* text) {
    return QString::fromUtf8(text);
}

inline QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// As the user chooses an item.
inline void Choose(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString() << " in " << Items(combo).join('|').toStdString();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

inline void Click(RadioGroup* group, int item) {
    group->Item(item)->click();
}

template <typename Page> struct PageFixture : ::testing::Test {
    FakeContext context;
    FlagButtons buttons;
    Messages messages;
    Tables tables;
    std::unique_ptr<Page> page;

    void Open(const char* title, const char* longName = "Toiminto") {
        page = std::make_unique<Page>(buttons, context);
        page->resize(490, 349);
        page->show();
        page->PageControl1->ActivateFirstStep();
        page->SetupFunctionPages("VO-04", &tables, u(title), u(longName));
    }
    QString StepName() const { return page->PageControl1->ActivePage()->objectName(); }
    // "Seuraava >" until the step stays, running the action on each step first.
    QStringList Walk(const std::function<void(const QString&)>& act = {}) {
        QStringList steps{StepName()};
        for (int i = 0; i < 20; ++i) {
            if (act)
                act(StepName());
            page->NextWizardPage();
            if (StepName() == steps.last())
                break;
            steps << StepName();
        }
        return steps;
    }
    QStringList WalkBack() {
        QStringList steps{StepName()};
        for (int i = 0; i < 20; ++i) {
            page->PrevWizardPage();
            if (StepName() == steps.last())
                break;
            steps << StepName();
        }
        return steps;
    }
    PageBuild Build() {
        PageBuild build;
        EXPECT_TRUE(page->BuildFunctionEntities(build)) << build.failure.toStdString();
        return build;
    }
};

// The records' "long name=code", joined by " | ".
inline QString Records(const PageBuild& build) {
    QStringList records;
    for (int i = 0; i < build.count; ++i)
        records << build.results[static_cast<size_t>(i)].longName + u'=' +
                       build.results[static_cast<size_t>(i)].code;
    return records.join(" | ");
}

} // namespace designer::testing
