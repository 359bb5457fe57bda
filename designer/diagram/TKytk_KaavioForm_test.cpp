/*
 * Drives the diagram page with the events a user would cause and checks the figures, views, cursor
 * and change reports that result. The fixture shows a real page on a fake host whose current tool
 * is set directly by the test, and points given relative to a child widget are expected back as
 * diagram coordinates. Property dialogs opened by the page are handed to a replaceable callback,
 * which fills in the form and returns the result the page then acts on. The host counts change
 * reports, so a test can tell one edit from several. The last tests use the property forms and the
 * name box painter on their own, without a page.
 */
#include "designer/diagram/TKytk_KaavioForm.h"

#include "designer/diagram/DiagramArt.h"
#include "designer/diagram/DiagramDialogs.h"
#include "designer/diagram/DiagramFixedControls.h"
#include "designer/diagram/DiagramPageWidgets.h"
#include "designer/model/Tables.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TestFolders.h"

#include "common/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace designer;

// Literals with Finnish letters must be decoded as UTF-8; reading "ä" as Latin-1 would give two
// characters and the comparison would fail.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// Stands in for the page's owner. A test changes `tool` between events to choose what the next
// event does, and reads the counters to learn what the page reported back. `host` is a plain
// member of the fixture, so each test starts with the Select tool and zero counts.
struct TestHost : DiagramPageHost {
    DiagramTool tool = DiagramTool::Select;
    int edits = 0;
    int titleCalls = 0;
    QStringList titles;
    DiagramTool ToolDown() const override { return tool; }
    void SetTitleData(const QString& t1, const QString& t2, const QString& date,
                      const QString& designer, const QString& number) override {
        ++titleCalls;
        // Keeps just the latest call, in argument order: index 0 and 1 are the title rows, 2 the
        // date, 3 the designer and 4 the number. Tests read it by these indexes, so the order must
        // stay.
        titles = {t1, t2, date, designer, number};
    }
    void ConfigurationChanged() override { ++edits; }
    QString OwnerName() const override { return u("Asunto Oy Koivu"); }
    QString OwnerAddress() const override { return u("Koivutie 3"); }
};

// Mouse events as the window system sends them, through the application so that the page's
// event filter sees them first.
void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button,
          Qt::MouseButtons buttons) {
    // The global point is computed from where the widget stands now. A view that moved during a
    // drag therefore gets a matching pair of local and global points on its next event.
    QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
    // sendEvent delivers before it returns, so a test can check the page's state on the very next
    // line without running an event loop.
    QApplication::sendEvent(w, &event);
}
void press(QWidget* w, QPoint at, Qt::MouseButton b = Qt::LeftButton) {
    send(w, QEvent::MouseButtonPress, at, b, b);
}
void moveTo(QWidget* w, QPoint at, Qt::MouseButtons held = Qt::LeftButton) {
    // Qt reports a move with NoButton as the button that caused the event and the held ones in the
    // button set. A drag needs the left button in `held`; a plain hover passes NoButton.
    send(w, QEvent::MouseMove, at, Qt::NoButton, held);
}
void release(QWidget* w, QPoint at, Qt::MouseButton b = Qt::LeftButton) {
    send(w, QEvent::MouseButtonRelease, at, b, Qt::NoButton);
}
void doubleClick(QWidget* w, QPoint at) {
    // Follows Qt's own sequence, in which the second press arrives as a double-click event instead
    // of a press. The page thus handles one ordinary press and release first, which must not leave
    // a figure behind when a drawing tool is active.
    press(w, at);
    release(w, at);
    send(w, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    release(w, at);
}

// Names four points, and indexes count from zero: measure[0] is M1, measure[2] is M3, relay[1] is
// R2 and ysignal[1] is Y2. Points left unnamed get no box, which is why the tests expect exactly
// four boxes after a sync.
Tables namedPoints() {
    Tables tables;
    tables.measure[0].name = u("Ulkolämpötila");
    tables.measure[0].usage = 25;
    tables.measure[2].name = u("Meno");
    tables.relay[1].name = u("Pumppu");
    tables.ysignal[1].name = u("Venttiili");
    return tables;
}

// Gives each test a visible, active page and a dialog callback that can be replaced at any time.
// Events can be sent to `canvas` or to one of its child widgets, depending on which route the test
// is about.
class PageTest : public ::testing::Test {
protected:
    PageTest() : page(host) {
        page.resize(1064, 753);
        page.show();
        // Keyboard focus exists only in an active window, so the Delete test's hasFocus() check
        // depends on this activation and on the wait for it.
        page.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&page));
        canvas = page.PaintBox1();
        // The callback is looked up when a dialog opens, so a test may set `answer` long after
        // construction. With no answer set the dialog counts as cancelled, yet it is still counted
        // in `dialogs`.
        page.SetDialogRunner([this](QDialog& dialog) {
            ++dialogs;
            return answer ? answer(dialog) : int(QDialog::Rejected);
        });
    }
    // Puts a line in the diagram without the mouse, so no edit is reported. The reference stays
    // valid when more figures are added, since the vector moves only the owning pointers; it ends
    // when the figure is removed.
    TLine& addLine(int x1, int y1, int x2, int y2) {
        page.diagram().figures.push_back(std::make_unique<TLine>(x1, y1, x2, y2));
        return static_cast<TLine&>(*page.diagram().figures.back());
    }
    // Moves go to the `via` points only, and `to` is used just for the release. As a band ends at
    // the last move, a caller that wants the figure to end at `to` must list that point in `via`
    // too.
    void drag(QWidget* w, QPoint from, std::initializer_list<QPoint> via, QPoint to) {
        press(w, from);
        for (QPoint p : via)
            moveTo(w, p);
        release(w, to);
    }

    // Must stay above `page`: members are built in declaration order and destroyed in reverse, and
    // the page receives this host in its constructor.
    TestHost host;
    TKytk_KaavioForm page;
    QWidget* canvas = nullptr;
    int dialogs = 0;
    std::function<int(QDialog&)> answer;
};

// The release point is not used for the figure. The band last stood at (200, 480), because the
// move to x = -5 was ignored, so the line ends there and not at (210, 495).
TEST_F(PageTest, LineIsMadeFromThePressToTheLastPointTheBandShowed) {
    host.tool = DiagramTool::Line;
    press(canvas, {100, 400});
    moveTo(canvas, {150, 450});
    EXPECT_EQ(page.Band(), QPoint(150, 450));
    moveTo(canvas, {200, 480});
    moveTo(canvas, {-5, 490}); // off the diagram: ignored
    release(canvas, {210, 495});
    ASSERT_EQ(page.diagram().figures.size(), 1u);
    const TGraphicBase& line = *page.diagram().figures[0];
    EXPECT_EQ(line.Kind(), FigureKind::Line);
    // QRect is used here as a holder of four numbers: built from two points it keeps both corners,
    // so the comparison checks both ends at once.
    EXPECT_EQ(QRect(QPoint(line.x1, line.y1), QPoint(line.x2, line.y2)),
              QRect(QPoint(100, 400), QPoint(200, 480)));
    EXPECT_EQ(line.lineWidth, 1);
    // (-1, -1) is the value for no band, which works because a band never takes a negative point.
    EXPECT_EQ(page.Band(), QPoint(-1, -1));
    EXPECT_EQ(host.edits, 1);
}

// The cursor is set on a move, not when the host's tool changes, so each case needs a move before
// the check. The moves have no button held and start no figure.
TEST_F(PageTest, CursorTellsTheToolAndANegativeMoveDoesNothing) {
    const std::pair<DiagramTool, Qt::CursorShape> cases[] = {
        {DiagramTool::Line, Qt::CrossCursor},   {DiagramTool::Box, Qt::CrossCursor},
        {DiagramTool::Text, Qt::IBeamCursor},   {DiagramTool::Point, Qt::CrossCursor},
        {DiagramTool::Ground, Qt::CrossCursor}, {DiagramTool::Select, Qt::ArrowCursor},
        {DiagramTool::None, Qt::ArrowCursor},
    };
    for (const auto& [tool, shape] : cases) {
        host.tool = tool;
        moveTo(canvas, {300, 300}, Qt::NoButton);
        EXPECT_EQ(canvas->cursor().shape(), shape) << int(tool);
    }
    // Leaves an I-beam on the canvas first. If one of the negative moves were handled under the
    // Line tool, the cursor would turn into a cross and give it away; one negative coordinate is
    // enough for a move to be ignored.
    host.tool = DiagramTool::Text;
    moveTo(canvas, {300, 300}, Qt::NoButton);
    host.tool = DiagramTool::Line;
    moveTo(canvas, {-3, 300}, Qt::NoButton);
    moveTo(canvas, {300, -1}, Qt::NoButton);
    EXPECT_EQ(canvas->cursor().shape(), Qt::IBeamCursor); // the negative moves changed nothing
    // A control's own negative point is still on the diagram once forwarded.
    moveTo(page.FixedControl("Label3"), {-1, 5}, Qt::NoButton);
    EXPECT_EQ(canvas->cursor().shape(), Qt::CrossCursor);
}

// The page must add the box's place to the event's point and must not add the scroll offset. The
// box stands at (776, 8), so (20, 250) becomes (796, 258) and (-60, 330) becomes (716, 338), the
// same as on an unscrolled page.
TEST_F(PageTest, ScrolledLineDrawnAcrossANameBoxLandsAtItsDiagramPlace) {
    page.SyncNameBoxes(namedPoints());
    page.horizontalScrollBar()->setValue(300);
    page.verticalScrollBar()->setValue(50);
    NameBoxView* view = page.NameBoxViewOf(page.diagram().Slot('M', 0)->box.get()); // 776, 8
    host.tool = DiagramTool::Line;
    press(view, {20, 250});
    moveTo(view, {-60, 330}); // past the box, still on the diagram
    release(view, {-60, 330});
    ASSERT_EQ(page.diagram().figures.size(), 1u);
    const TGraphicBase& line = *page.diagram().figures[0];
    EXPECT_EQ(std::vector<int>({line.x1, line.y1, line.x2, line.y2}),
              std::vector<int>({796, 258, 716, 338}));
}

// A click without a move never shows a band, so there is no last band point to end a figure at.
// The three tools run on one page, so a state left by one click would show up in the next.
TEST_F(PageTest, PressAndReleaseWithoutAMoveMakeNoFigure) {
    for (DiagramTool tool : {DiagramTool::Line, DiagramTool::Box, DiagramTool::Select}) {
        host.tool = tool;
        press(canvas, {300, 420});
        release(canvas, {300, 420});
    }
    EXPECT_TRUE(page.diagram().figures.empty());
    EXPECT_EQ(host.edits, 0);
}

// The drag goes up and to the left, so the second corner has the smaller coordinates. They are
// stored as drawn; code that reads a rectangle cannot count on x1 <= x2 or y1 <= y2.
TEST_F(PageTest, RectangleKeepsTheCornerOrderItWasDrawnIn) {
    host.tool = DiagramTool::Box;
    drag(canvas, {400, 600}, {{350, 560}, {320, 500}}, {320, 500});
    ASSERT_EQ(page.diagram().figures.size(), 1u);
    const TGraphicBase& box = *page.diagram().figures[0];
    EXPECT_EQ(box.Kind(), FigureKind::Rectangle);
    EXPECT_EQ(std::vector<int>({box.x1, box.y1, box.x2, box.y2}),
              std::vector<int>({400, 600, 320, 500}));
}

// The tool is asked for again at the release. When it no longer matches the band, no figure is
// made, but the band must still be cleared or it would remain on the page.
TEST_F(PageTest, BandChangedToolEndsWithoutAFigure) {
    host.tool = DiagramTool::Line;
    press(canvas, {100, 400});
    moveTo(canvas, {160, 420});
    host.tool = DiagramTool::Text;
    release(canvas, {160, 420});
    EXPECT_TRUE(page.diagram().figures.empty());
    EXPECT_EQ(page.Band(), QPoint(-1, -1));
}

// Where the press lands decides the drag. (298, 452) is 2 pixels from the end in each direction
// and takes that end alone; (200, 458) is far from both ends but close to the line, which there
// runs at about y = 459, so the whole line moves.
TEST_F(PageTest, HandleDragMovesOneEndAndBodyDragShiftsTheLine) {
    TLine& line = addLine(100, 450, 300, 450);
    press(canvas, {298, 452}); // within 4 pixels of the end
    EXPECT_EQ(canvas->cursor().shape(), Qt::CrossCursor);
    moveTo(canvas, {320, 470});
    release(canvas, {320, 470});
    EXPECT_EQ(std::vector<int>({line.x1, line.y1, line.x2, line.y2}),
              std::vector<int>({100, 450, 320, 470}));
    EXPECT_EQ(canvas->cursor().shape(), Qt::ArrowCursor);

    // The two moves add (10, 5) each, measured from the previous point and not from the press. The
    // ends (100, 450) and (320, 470) thus finish at (120, 460) and (340, 480).
    press(canvas, {200, 458});
    EXPECT_EQ(canvas->cursor().shape(), Qt::SizeAllCursor);
    moveTo(canvas, {210, 463});
    moveTo(canvas, {220, 468});
    release(canvas, {220, 468});
    EXPECT_EQ(std::vector<int>({line.x1, line.y1, line.x2, line.y2}),
              std::vector<int>({120, 460, 340, 480}));
    EXPECT_TRUE(line.IsSelected());
    EXPECT_EQ(host.edits, 3); // one per move of a figure drag
    EXPECT_EQ(page.diagram().Grabbed(), nullptr);
}

// The label stands at (178, 341), so a press at its (10, 4) is diagram point (188, 345), right on
// the line. Scrolling by (40, 20) must not enter into the sum, or the press would miss.
TEST_F(PageTest, SelectPressOnAChildCountsAtItsDiagramPlaceScrolledOrNot) {
    page.horizontalScrollBar()->setValue(40);
    page.verticalScrollBar()->setValue(20);
    QWidget* label = page.FixedControl("Label4"); // 178, 341
    TLine& line = addLine(180, 345, 260, 345);
    press(label, {10, 4});
    release(label, {10, 4});
    EXPECT_TRUE(line.IsSelected());
    // A press in a title edit is not on the diagram.
    press(page.TitleEdit("Kohde1Edit"), {5, 5});
    EXPECT_TRUE(line.IsSelected());
}

// Delete typed in a title edit belongs to the text being edited, so a selected figure must survive
// it.
TEST_F(PageTest, DeleteRemovesTheSelectionOnlyWithTheFocusOnTheDiagram) {
    TLine& line = addLine(100, 450, 300, 450);
    line.Select();
    QLineEdit* kohde = page.TitleEdit("Kohde1Edit");
    kohde->setFocus();
    QTest::keyClick(kohde, Qt::Key_Delete);
    EXPECT_EQ(page.diagram().figures.size(), 1u);
    // With the None tool a press on the canvas takes the focus but leaves the selection alone, so
    // the Delete that follows still finds the line selected.
    host.tool = DiagramTool::None;
    press(canvas, {600, 600});
    release(canvas, {600, 600});
    EXPECT_TRUE(canvas->hasFocus());
    QTest::keyClick(canvas, Qt::Key_Delete);
    EXPECT_TRUE(page.diagram().figures.empty());
    EXPECT_EQ(host.edits, 1);
}

// The cases run in order on the same line: the first sets style 1 and width 3, and the later two
// must leave those values standing. A cancel does so silently, while "2,5" is not a whole number
// and brings one message.
TEST_F(PageTest, DoubleClickOnAFigureAppliesOrKeepsItsPen) {
    TLine& line = addLine(180, 345, 260, 345);
    struct Case {
        const char* width;
        int result;
        int style;
        int expectStyle;
        int expectWidth;
        int messages;
    };
    const Case cases[] = {
        {"3", QDialog::Accepted, 1, 1, 3, 0},
        {"5", QDialog::Rejected, 0, 1, 3, 0},
        {"2,5", QDialog::Accepted, 0, 1, 3, 1},
    };
    for (const Case& c : cases) {
        int messages = 0;
        platform::ui::ScopedAnswerer answerer([&](const platform::ui::MessageRequest&) {
            ++messages;
            return platform::IDOK;
        });
        // Replaced in each round because it captures that round's case by reference. The
        // dynamic_cast throws when the page opens another kind of dialog, which fails the test.
        answer = [&](QDialog& dialog) {
            auto& form = dynamic_cast<TLinePropForm&>(dialog);
            EXPECT_EQ(form.windowTitle(), u("Ominaisuudet"));
            form.LineType->setCurrentIndex(c.style);
            form.LineWidth->setText(QString::fromLatin1(c.width));
            return c.result;
        };
        // Varies the tool to show that the double click opens the properties both with a drawing
        // tool and with none.
        host.tool = c.result == QDialog::Accepted ? DiagramTool::Line : DiagramTool::None;
        // The line is deselected first, so the dialog can only come from hitting the line and not
        // from a selection left by the previous round.
        page.diagram().figures.front()->Deselect();
        const int before = dialogs;
        const int editsBefore = host.edits;
        doubleClick(page.FixedControl("Label4"), {50, 4}); // 228, 345: over the line
        // Only a pen that changed is an edit.
        EXPECT_EQ(host.edits - editsBefore, c.messages == 0 && c.result == QDialog::Accepted)
            << c.width;
        EXPECT_EQ(dialogs, before + 1) << c.width;
        EXPECT_EQ(line.lineStyle, c.expectStyle) << c.width;
        EXPECT_EQ(line.lineWidth, c.expectWidth) << c.width;
        EXPECT_EQ(messages, c.messages) << c.width;
    }
}

// Walks the table of fixed controls and tests each against its own row, so a row added to the
// table is covered without a change here.
TEST_F(PageTest, FixedControlsForwardOrSwallowTheMouseAsDeclared) {
    host.tool = DiagramTool::Line;
    for (const FixedControlSpec& row : FixedControlSpecs()) {
        QWidget* control = page.FixedControl(QString::fromLatin1(row.name));
        ASSERT_NE(control, nullptr) << row.name;
        EXPECT_EQ(control->geometry(), row.place) << row.name;
        EXPECT_EQ(control->isVisibleTo(canvas), row.shown) << row.name;
        // Comes after the visibility check, since it overrides the state being checked. It lets
        // rows that start hidden take part in the mouse test as well.
        control->show();
        // Emptied per row so that the figure count concerns this control alone.
        page.diagram().figures.clear();
        const QPoint from(1, 1);
        // Stays one pixel inside the far edges. For a 50 by 17 control the drag runs from (1, 1)
        // to (48, 15), and a forwarded figure has both points shifted by the control's top left
        // corner.
        const QPoint to(row.place.width() - 2, row.place.height() - 2);
        drag(control, from, {to}, to);
        if (row.mouse == MouseRouting::Forwarded) {
            ASSERT_EQ(page.diagram().figures.size(), 1u) << row.name;
            const TGraphicBase& f = *page.diagram().figures[0];
            EXPECT_EQ(QPoint(f.x1, f.y1), row.place.topLeft() + from) << row.name;
            EXPECT_EQ(QPoint(f.x2, f.y2), row.place.topLeft() + to) << row.name;
        } else {
            EXPECT_TRUE(page.diagram().figures.empty()) << row.name;
        }
    }
}

// The label is added before its dialog opens, so accepting counts as a second edit and cancelling
// leaves the default label in place. The right button places a label just as the left one does.
TEST_F(PageTest, TextToolPlacesALabelAndAsksForItsText) {
    host.tool = DiagramTool::Text;
    answer = [](QDialog& dialog) {
        auto& form = dynamic_cast<TTextPropForm&>(dialog);
        EXPECT_EQ(form.TextEdit->text(), u("Teksti"));
        form.TextEdit->setText(u("Pumppu"));
        form.FontSize->setEditText("8");
        form.Angle->setCurrentIndex(1);
        return int(QDialog::Accepted);
    };
    press(canvas, {500, 500}, Qt::RightButton);
    ASSERT_EQ(page.diagram().textBoxes.size(), 1u);
    const TTextBox& label = *page.diagram().textBoxes[0];
    EXPECT_EQ(label.text, u("Pumppu"));
    EXPECT_EQ(label.angle, 90);
    QWidget* view = page.ViewOf(&label);
    ASSERT_NE(view, nullptr);
    const LabelLayout layout = label.Layout(page.PixelsPerInch());
    // The view's top is 10 pixels above the press: a press at y = 500 gives 490. Its size comes
    // from the label's layout at the page's resolution.
    EXPECT_EQ(view->geometry(), QRect(500, 490, layout.width, layout.height));
    // The pixel size is fixed only at 96 pixels per inch; at other resolutions the comparison with
    // the layout has to do.
    if (page.PixelsPerInch() == 96) {
        EXPECT_EQ(view->size(), QSize(10, 37));
    }
    EXPECT_EQ(view->toolTip(), u("Paina hiiren oikeaa näppäintä"));
    EXPECT_EQ(host.edits, 2); // placed, then edited

    // Cancelled: the default label stays.
    answer = nullptr;
    press(canvas, {600, 500});
    EXPECT_EQ(page.diagram().textBoxes.back()->text, u("Teksti"));
    EXPECT_EQ(page.diagram().textBoxes.back()->fontSize, 12);
}

// A sign is centred on the press, so its 20 by 20 square starts at (490, 490). The drag from (500,
// 500) to (507, 510) shifts it by (7, 10) to (497, 500). The two moves give one edit in all,
// unlike a figure drag, which reports each move.
TEST_F(PageTest, SignsAndLabelsDragWithTheGrabbedSpotAndReportOnce) {
    host.tool = DiagramTool::Point;
    press(canvas, {500, 500});
    release(canvas, {500, 500});
    ASSERT_EQ(page.diagram().symbols.size(), 1u);
    TSymbol& sign = *page.diagram().symbols[0];
    EXPECT_EQ(QRect(sign.left, sign.top, sign.width, sign.height), QRect(490, 490, 20, 20));
    QWidget* view = page.ViewOf(&sign);
    ASSERT_NE(view, nullptr);
    host.tool = DiagramTool::Select;
    host.edits = 0;
    // The mouse goes (500, 500), (505, 508), (507, 510) on the canvas; the view under it moves.
    press(view, QPoint(500, 500) - view->pos());
    EXPECT_TRUE(sign.selected);
    // The local point is worked out again before each event because the view has moved in the
    // meantime. Reusing the first offset would send a different canvas point.
    moveTo(view, QPoint(505, 508) - view->pos());
    moveTo(view, QPoint(507, 510) - view->pos());
    release(view, QPoint(507, 510) - view->pos());
    EXPECT_EQ(QPoint(sign.left, sign.top), QPoint(497, 500));
    EXPECT_EQ(view->pos(), QPoint(497, 500));
    EXPECT_EQ(host.edits, 1);
}

// The label is selected through the model, not by the mouse, so the single edit counted at the end
// comes from the deletion.
TEST_F(PageTest, DeletingALabelRemovesItsView) {
    page.diagram().textBoxes.push_back(std::make_unique<TTextBox>(400, 500));
    page.diagram().textBoxes.back()->Select();
    page.DeleteSelectedObjects();
    EXPECT_TRUE(page.diagram().textBoxes.empty());
    EXPECT_EQ(host.edits, 1);
}

// Follows one box through its whole life: placing, hiding, showing, accepted properties and
// cancelled ones. The edit count runs on through the steps, 2 after hide and show and 3 after the
// accepted dialog, and must stay at 3 after the cancel.
TEST_F(PageTest, NameBoxesStandAtTheirSlotsWithMenuHideAndProperties) {
    page.SyncNameBoxes(namedPoints());
    EXPECT_EQ(page.diagram().NameBoxCount(), 4);
    // Slots count from zero, so 'M' with 0 is M1. The reference is used to the end of the test and
    // relies on the box not being replaced by these steps.
    TNameBox& m1 = *page.diagram().Slot('M', 0)->box;
    EXPECT_FALSE(m1.twoWire);
    NameBoxView* view = page.NameBoxViewOf(&m1);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->geometry(), QRect(776, 8, 67, 297));
    // The cable box is given in diagram coordinates, not relative to the name box: (786, 108) is
    // 10 to the right of and 100 below the box's corner at (776, 8).
    EXPECT_EQ(view->cableBox()->geometry(), QRect(786, 108, 14, 79));
    EXPECT_EQ(view->toolTip(), u("Paina hiiren oikeaa näppäintä"));
    QStringList entries;
    for (QAction* a : view->popupMenu()->actions())
        entries << a->text();
    EXPECT_EQ(entries, QStringList({u("Ominaisuudet"), u("Piilota")}));
    EXPECT_FALSE(host.titles.isEmpty()); // the first sync set the date and passed it on

    host.edits = 0;
    // The same menu entry hides and shows the box, and its text follows the state. Hiding keeps
    // the box in the diagram and only clears `shown`, so it can be brought back.
    view->hideItem()->trigger();
    EXPECT_FALSE(m1.shown);
    EXPECT_TRUE(view->cableBox()->isHidden());
    EXPECT_EQ(view->hideItem()->text(), u("Näytä kanava"));
    view->propertiesItem()->trigger();
    EXPECT_EQ(dialogs, 0); // a hidden box has no properties
    view->hideItem()->trigger();
    EXPECT_TRUE(m1.shown);
    EXPECT_FALSE(view->cableBox()->isHidden());
    EXPECT_EQ(host.edits, 2);

    answer = [](QDialog& dialog) {
        auto& form = dynamic_cast<TNameBoxPropForm&>(dialog);
        EXPECT_EQ(form.windowTitle(), u("M1 Ominaisuudet"));
        EXPECT_FALSE(form.Panel_Meas->isHidden());
        EXPECT_TRUE(form.CheckBox_Power->isChecked());
        EXPECT_EQ(form.WireType->text(), u("KLM 4 x 0,8")); // filling keeps the stored cable
        // The box was four-wire, with power checked. A click by the user clears it and replaces
        // the proposed cable, while filling the form must leave a stored cable as it is.
        form.CheckBox_Power->click();
        EXPECT_EQ(form.WireType->text(), u("KLM 2 x 0,8"));
        form.Pos1Line_2w->setText("TE01");
        form.Text1_2w->setText("1");
        form.Text2_2w->setText("2");
        return int(QDialog::Accepted);
    };
    doubleClick(view, {30, 30});
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(m1.twoWire);
    EXPECT_EQ(m1.posLine1, u("TE01"));
    EXPECT_EQ(m1.cableType, u("KLM 2 x 0,8"));
    EXPECT_EQ(m1.terminalTexts[1], u("2"));
    EXPECT_EQ(host.edits, 3);

    answer = [](QDialog& dialog) {
        dynamic_cast<TNameBoxPropForm&>(dialog).WireType->setText("X");
        return int(QDialog::Rejected);
    };
    // The form is changed and then cancelled, which shows that the dialog works on its own copies
    // and the box is written only on acceptance.
    view->propertiesItem()->trigger();
    EXPECT_EQ(m1.cableType, u("KLM 2 x 0,8"));
    EXPECT_EQ(host.edits, 3);
}

// The relay form shows other panels than the measurement form, and the position typed in its own
// field ends up in the box's posLine1. The four terminal texts are not touched in the dialog and
// must come back unchanged, including the two that a two-wire box would not need.
TEST_F(PageTest, RelayDialogKeepsWiringAndTakesTheRelayPositions) {
    page.SyncNameBoxes(namedPoints());
    TNameBox& r2 = *page.diagram().Slot('R', 1)->box;
    r2.terminalTexts = {"11", "12", "13", "14"};
    answer = [](QDialog& dialog) {
        auto& form = dynamic_cast<TNameBoxPropForm&>(dialog);
        EXPECT_TRUE(form.Panel_Meas->isHidden());
        EXPECT_FALSE(form.Panel_Relay->isHidden());
        EXPECT_EQ(form.Name1Line_2w->y(), 201);
        EXPECT_EQ(form.WireType->maxLength(), 19);
        form.Edit_RPos1->setText("P1");
        return int(QDialog::Accepted);
    };
    page.ShowNameBoxProperties(r2);
    EXPECT_TRUE(r2.twoWire);
    EXPECT_EQ(r2.posLine1, u("P1"));
    EXPECT_EQ(r2.terminalTexts, (std::array<QString, 4>{"11", "12", "13", "14"}));
    EXPECT_EQ(r2.cableType, u("MMJ 2 x 1,5"));
}

// With the box at (654, 8), a drag from (5, 250) to (40, 280) gives x1 = 659 and y2 = 288. The
// same tool over the cable box adds nothing, so the count remains 1.
TEST_F(PageTest, SwallowingNameBoxPartsAndForwardingBox) {
    page.SyncNameBoxes(namedPoints());
    NameBoxView* view = page.NameBoxViewOf(page.diagram().Slot('M', 2)->box.get()); // 654, 8
    host.tool = DiagramTool::Line;
    drag(view, {5, 250}, {{40, 280}}, {40, 280});
    ASSERT_EQ(page.diagram().figures.size(), 1u);
    EXPECT_EQ(page.diagram().figures[0]->x1, 659);
    EXPECT_EQ(page.diagram().figures[0]->y2, 288);
    drag(view->cableBox(), {2, 2}, {{10, 50}}, {10, 50});
    EXPECT_EQ(page.diagram().figures.size(), 1u);
}

// Typing in a title row goes to the host through SetTitleData and is not counted as a
// configuration edit; typing the company name is.
TEST_F(PageTest, TitleBlockPassesItsRowsOnAndCompanyEditsCount) {
    EXPECT_EQ(host.titleCalls, 0); // the first filling is not passed on
    EXPECT_EQ(page.TitleEdit("Kohde1Edit")->text(), u("Asunto Oy Koivu"));
    EXPECT_EQ(page.TitleEdit("Sisalto1Edit")->text(), u("KELVO VX-310 KYTKENTÄKAAVIO"));
    EXPECT_EQ(page.TitleEdit("PvmEdit")->maxLength(), 18);
    EXPECT_EQ(page.TitleEdit("Sisalto2Edit")->maxLength(), 99);
    QTest::keyClicks(page.TitleEdit("PiirNroEdit"), "K-7");
    EXPECT_EQ(host.titles.value(4), u("K-7"));
    EXPECT_EQ(page.diagram().titles.PiirNro, u("K-7"));
    EXPECT_EQ(host.edits, 0);
    QTest::keyClicks(page.TitleEdit("CompanyEdit"), "X");
    EXPECT_EQ(host.edits, 1);

    // Clearing empties the rows but sets a new date. The date check also proves that the titles
    // were passed on, since value() gives an empty string for an index that is not there and the
    // first two checks alone would not show it.
    page.ClearDiagram();
    EXPECT_EQ(host.titles.value(0), QString());
    EXPECT_EQ(host.titles.value(4), QString());
    EXPECT_FALSE(host.titles.value(2).isEmpty()); // today
}

// The file must hold diagram coordinates, not places on the screen. The page is saved scrolled by
// (100, 30) and loaded into a smaller window at horizontal scroll 0; any scroll offset leaking
// into the file would shift the objects by that amount.
TEST_F(PageTest, SavedScrolledAndLoadedScrolledOtherwiseLandsInPlace) {
    vxtest::TempFolder folder("diagram-page");
    const QString path = QString::fromStdString(folder.file("kaavio.drw"));
    page.SyncNameBoxes(namedPoints());
    page.horizontalScrollBar()->setValue(100);
    page.verticalScrollBar()->setValue(30);
    host.tool = DiagramTool::Ground;
    // A ground sign is placed by the press itself and is centred like the other signs: (300, 500)
    // becomes a view at (290, 490).
    press(canvas, {300, 500});
    host.tool = DiagramTool::Line;
    drag(canvas, {100, 600}, {{200, 650}}, {200, 650});
    page.diagram().textBoxes.push_back(std::make_unique<TTextBox>(700, 600));
    page.TitleEdit("Kohde2Edit")->setText("Tie 1");
    // ASSERT stops the test here when saving fails, as the load below would then only repeat the
    // failure.
    ASSERT_TRUE(page.SaveDiagram(path).ok);

    // A second host keeps the loaded page's titles apart from those of the saved one. It is
    // declared first because `loaded` refers to it.
    TestHost other;
    TKytk_KaavioForm loaded(other);
    loaded.resize(500, 400);
    loaded.show();
    loaded.horizontalScrollBar()->setValue(0);
    const DiagramFileResult result = loaded.LoadDiagram(path);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    ASSERT_EQ(loaded.diagram().symbols.size(), 1u);
    EXPECT_EQ(loaded.ViewOf(loaded.diagram().symbols[0].get())->pos(), QPoint(290, 490));
    ASSERT_EQ(loaded.diagram().textBoxes.size(), 1u);
    QWidget* label = loaded.ViewOf(loaded.diagram().textBoxes[0].get());
    // The label's place is (700, 600) and its view stands 10 pixels higher, the same rule as for a
    // label placed by the mouse.
    EXPECT_EQ(label->pos(), QPoint(700, 590));
    EXPECT_TRUE(label->toolTip().isEmpty());
    ASSERT_EQ(loaded.diagram().figures.size(), 1u);
    EXPECT_EQ(loaded.diagram().figures[0]->x2, 200);
    EXPECT_EQ(loaded.diagram().NameBoxCount(), 4);
    EXPECT_EQ(loaded.TitleEdit("Kohde2Edit")->text(), u("Tie 1"));
    EXPECT_EQ(other.titles.value(1), u("Tie 1"));
}

// The backup needs 128 more pixels of width, 1212 against 1084, and the same height. Switching it
// off must restore the first state in full, and neither change is an edit of the configuration.
TEST_F(PageTest, BatteryBackupWidensTheSheetAndSwapsTheSupplyLabels) {
    page.ShowBatteryBackup(true);
    EXPECT_EQ(canvas->size(), QSize(1212, 787));
    EXPECT_FALSE(page.FixedControl("Akku1")->isHidden());
    EXPECT_TRUE(page.FixedControl("SyottoLabel")->isHidden());
    page.ShowBatteryBackup(false);
    EXPECT_EQ(canvas->size(), QSize(1084, 787));
    EXPECT_TRUE(page.FixedControl("Akku19")->isHidden());
    EXPECT_FALSE(page.FixedControl("Syotto_L_N")->isHidden());
    EXPECT_EQ(host.edits, 0);
}

// Selection marks would otherwise show in the picture. Figures and signs keep their selection in
// different ways, so one of each is checked.
TEST_F(PageTest, PrepareForCaptureDeselectsEverything) {
    addLine(10, 10, 50, 50).Select();
    page.diagram().symbols.push_back(std::make_unique<TSymbol>(1, 400, 400));
    page.diagram().symbols.back()->Select();
    page.PrepareForCapture();
    EXPECT_FALSE(page.diagram().figures[0]->IsSelected());
    EXPECT_FALSE(page.diagram().symbols[0]->selected);
}

// accept() is called directly, without showing the form. A refused size leaves result() at its
// initial value, Rejected, and brings one message; "7.5" is refused because it is not whole and
// "14" is the one good value.
TEST(TextPropForm, RefusesAFontSizeThatIsNotAWholeNumberOfAtLeastOne) {
    for (const char* size : {"abc", "0", "-3", "7.5", "14"}) {
        QStringList messages;
        platform::ui::ScopedAnswerer answerer([&](const platform::ui::MessageRequest& r) {
            messages << r.text;
            return platform::IDOK;
        });
        TTextPropForm form;
        form.SetValues("A", 12, 270);
        EXPECT_EQ(form.Angle->currentText(), u("270"));
        form.FontSize->setEditText(QString::fromLatin1(size));
        form.accept();
        const bool good = QString::fromLatin1(size) == "14";
        EXPECT_EQ(form.result() == QDialog::Accepted, good) << size;
        EXPECT_EQ(messages.size(), good ? 0 : 1) << size;
        EXPECT_EQ(form.TextEdit->maxLength(), 255);
    }
}

// A custom cable text must survive the filling, although filling also sets the power box. Later
// clicks propose a cable anew: checked gives the 4-wire one and wire count index 1, unchecked
// gives the 2-wire one.
TEST(NameBoxPropForm, PowerProposesTheStandardCableOnlyAfterFilling) {
    TNameBox box(0, 0, "M4", true);
    box.cableType = "OMA";
    TNameBoxPropForm form;
    form.SetValues(box);
    EXPECT_EQ(form.WireType->text(), u("OMA"));
    EXPECT_TRUE(form.WireCount->isHidden());
    EXPECT_EQ(form.WireCount->ItemIndex(), 0);
    form.CheckBox_Power->click();
    EXPECT_EQ(form.WireType->text(), u("KLM 4 x 0,8"));
    EXPECT_EQ(form.WireCount->ItemIndex(), 1);
    EXPECT_TRUE(form.wire2->isHidden());
    form.CheckBox_Power->click();
    EXPECT_EQ(form.WireType->text(), u("KLM 2 x 0,8"));
    EXPECT_EQ(form.Memo1->toPlainText().split('\n').value(2),
              u("\"Muokkaa->IO-pisteiden nimet\"!"));
}

// The terminal pictures, rendered and probed at points of their pixel tables.
QImage render(const TNameBox& box) {
    // Drawn into a plain image of the box's own size, so pixel positions are the painter's
    // coordinates and no window is needed.
    QImage image(TNameBox::kWidth, TNameBox::kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    PaintNameBox(p, box);
    return image;
}

bool black(const QImage& image, int x, int y) {
    // Mid grey is the limit, so a pixel darkened only slightly by smoothing does not count as ink.
    return qGray(image.pixel(x, y)) < 128;
}

// Looks at single pixels that differ between the box kinds, so the wrong wiring picture shows up.
// At (53, 282), for example, M3 has its diagonal while M1 has none, and at (34, 285) it is the
// other way round.
TEST(NameBoxDrawing, ProbesOfThePixelTables) {
    struct Probe {
        const char* id;
        bool twoWire;
        QPoint at;
        bool black;
        // Exact rows on a slanted line depend on how the line is rasterised, so these probes
        // accept ink one pixel higher or lower. Straight parts are checked exactly.
        bool diagonal = false; // a slanted line: its pixel may be one above or below
    };
    const Probe probes[] = {
        {"M1", true, {25, 190}, true},       // the junction dot
        {"M1", true, {13, 250}, true},       // the lead's first leg
        {"M1", true, {13, 200}, true},       // a corner of the lead
        {"M1", true, {34, 285}, true},       // the lead's straight last leg
        {"M1", true, {53, 282}, false},      // no diagonal for M1
        {"M3", true, {53, 282}, true, true}, // the diagonal towards (72, 292)
        {"M3", true, {34, 285}, false},
        {"M8", false, {64, 288}, true, true},
        {"M1", true, {2, 80}, true}, // two-terminal connector outline
        {"M1", false, {2, 80}, false},
        {"M1", false, {13, 80}, true},  // four-terminal outline
        {"M1", false, {18, 108}, true}, // wire below a terminal
        {"Y2", true, {53, 282}, true, true},
        {"R1", true, {25, 100}, true}, // the relay's dot
        {"R1", true, {13, 50}, true},  // the relay lead going up
        {"R1", true, {34, 30}, true},
        {"R1", true, {2, 240}, true}, // relay connector outline
        {"R1", true, {25, 190}, false},
    };
    for (const Probe& p : probes) {
        TNameBox box(0, 0, QString::fromLatin1(p.id), p.twoWire);
        const QImage image = render(box);
        const bool inked = black(image, p.at.x(), p.at.y()) ||
                           (p.diagonal && (black(image, p.at.x(), p.at.y() - 1) ||
                                           black(image, p.at.x(), p.at.y() + 1)));
        EXPECT_EQ(inked, p.black) << p.id << (p.twoWire ? " two-wire " : " four-wire ") << p.at.x()
                                  << "," << p.at.y();
    }
}

// Counts the ink in the name's strip, x 0 to 59 and y 32 to 45, which is 840 pixels. The limit of
// 20 is low on purpose because letter shapes vary with the installed font.
TEST(NameBoxDrawing, HiddenBoxDrawsNothingAndNamesShowWhereTheTableSays) {
    TNameBox box(0, 0, "M1", true);
    box.SetText("WWWWWWWWWW", QString());
    const QImage named = render(box);
    int inked = 0;
    for (int x = 0; x < 60; ++x)
        for (int y = 32; y < 46; ++y)
            inked += black(named, x, y);
    EXPECT_GT(inked, 20);
    box.shown = false;
    const QImage hidden = render(box);
    // Compares the whole image with a blank one, so a single stray pixel from a hidden box fails
    // the test.
    EXPECT_EQ(hidden, [] {
        QImage white(TNameBox::kWidth, TNameBox::kHeight, QImage::Format_RGB32);
        white.fill(Qt::white);
        return white;
    }());
}

} // namespace
