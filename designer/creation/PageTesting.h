#pragma once

// For the tests of the wizard and its pages: a main window's context with settable fields, the
// wizard's buttons as flags, and the messages that would have been shown.

#include "designer/creation/FunctionPage.h"
#include "designer/creation/TWizardConfigForm.h"
#include "designer/model/TkTable.h"
#include "platform/MessageAnswers.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/QtTestApplication.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include <algorithm>
#include <memory>

namespace designer::testing {

struct FakeContext : DesignerContext {
    int version = 0;
    bool vxnet = false;
    QStringList alarmNames = {"Pekka", "Liisa", "Vartija"};
    QStringList codes;
    int freeSlots = 99;
    int DeviceVersion() const override { return version; }
    bool ReachedThroughVXnet() const override { return vxnet; }
    QString AlarmNumberName(int n) const override { return alarmNames.value(n - 1); }
    QString DeviceIdentifier() const override { return "KOHDE1"; }
    QString ServiceCode() const override { return "4826"; }
    QStringList EntityCodes() const override { return codes; }
    int FreeEntitySlots() const override { return freeSlots; }
    int MessageLanguage() const override { return 0; }
};

struct FlagButtons : WizardButtons {
    bool previous = false;
    bool next = true;
    bool ok = false;
    void SetPreviousEnabled(bool e) override { previous = e; }
    void SetNextEnabled(bool e) override { next = e; }
    void SetOkEnabled(bool e) override { ok = e; }
};

// Collects every message box; answers OK.
struct Messages {
    QStringList texts;
    platform::ui::ScopedAnswerer answerer{[this](const platform::ui::MessageRequest& r) {
        texts << r.text;
        return platform::IDOK;
    }};
};

// What the tests of a block page share: the page on a fake context, flag buttons, recorded
// messages and its own tables, made as the wizard makes it (Make; the test runs the page's own
// SetupFunctionPages), the step it shows and the user's choices in its lists.
template <typename Page> struct BlockPageFixture : ::testing::Test {
    FakeContext context;
    FlagButtons buttons;
    Messages messages;
    Tables tables;
    std::unique_ptr<Page> page;

    // The page (of the type asked where Page is a base), at its size unless one is given, shown
    // at its first step.
    template <typename Made = Page> void Make(QSize size = {}) {
        page = std::make_unique<Made>(buttons, context);
        if (size.isValid())
            page->resize(size);
        page->show();
        page->PageControl1->ActivateFirstStep();
    }
    QWidget* Step() const { return page->PageControl1->ActivePage(); }
    QString StepName() const { return Step()->objectName(); }
    static QStringList Items(const QComboBox* combo) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }
    // As the user chooses the first item that starts with the text.
    static void Choose(QComboBox* combo, const QString& text) {
        const int index = combo->findText(text, Qt::MatchStartsWith);
        ASSERT_GE(index, 0) << text.toStdString() << " in " << Items(combo).join('|').toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
};

// The names and usage of every point kind a page can write.
inline bool SamePoints(const Tables& a, const Tables& b) {
    auto same = [](const auto& x, const auto& y) {
        return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const auto& p, const auto& q) {
            return p.name == q.name && p.usage == q.usage;
        });
    };
    return same(a.measure, b.measure) && same(a.ysignal, b.ysignal) && same(a.relay, b.relay) &&
           same(a.opoint, b.opoint) && same(a.b, b.b) && same(a.c, b.c) &&
           same(a.timeprogram, b.timeprogram) && same(a.led, b.led);
}

// The nodes of a parsed line, each as its token under its parent's token, in parse order.
inline QStringList NodeTexts(const TkTable& model) {
    QStringList texts;
    for (const PISTE& node : model.nodes()) {
        const PISTE parent = model.GetPiste(node.parentId);
        texts << node.code + u'<' + (parent.id == -1 ? QString() : parent.code);
    }
    return texts;
}

// The entity line parses, every token becomes a node in order, and the line that the model
// writes back (which may order the tokens its own way) parses to the same nodes.
inline void ExpectParsesBack(const CONFIGSTRING& record) {
    Tables tables;
    TkTable model(false, false);
    model.SetTables(&tables);
    const QString line = record.shortName + u' ' + record.longName + u'=' + record.code;
    ASSERT_TRUE(model.ParseEntityLine(line)) << line.toStdString();
    QString tokens;
    for (const PISTE& node : model.nodes())
        tokens += node.code;
    EXPECT_EQ(tokens, record.code);
    QStringList nodes = NodeTexts(model);
    const QString regenerated = model.GenerateEntityCode(-1, QString(), QString());
    TkTable again(false, false);
    Tables other;
    again.SetTables(&other);
    ASSERT_TRUE(again.ParseEntityLine(regenerated)) << regenerated.toStdString();
    QStringList back = NodeTexts(again);
    nodes.sort();
    back.sort();
    EXPECT_EQ(back, nodes) << regenerated.toStdString();
}

} // namespace designer::testing
