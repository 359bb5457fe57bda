/*
 * Checks the label's layout, placement, hit test and file record. Layout cases run from a table of
 * inputs and expected boxes, while the record tests save to a writer in memory, compare its bytes
 * and load them into a second label.
 */
#include "designer/diagram/DiagramStream.h"
#include "designer/diagram/TTextBox.h"

#include "designer/model/TestPrinting.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using designer::LabelLayout;
using designer::TTextBox;

// One label and the box expected for it; originX and originY are relative to the box's corner, not
// to the diagram.
struct LayoutCase {
    const char* text;
    int fontSize;
    int angle;
    int ppi;
    int width, height, originX, originY;
};

constexpr int kMax = std::numeric_limits<std::int32_t>::max();
constexpr int kMin = std::numeric_limits<std::int32_t>::min();

// Expected sizes are truncated, not rounded: 37.6 gives 37 and 10.67 gives 10. An angle of -90 is
// not taken as 270. With kMax the length would be about 1.4 times the limit, so both sides stop at
// kMax.
const LayoutCase kLayouts[] = {
    {"Teksti", 8, 0, 96, 37, 10, 0, 0},    // 6 x 5.6 + 4 = 37.6; 96 x 8 / 72 = 10.67
    {"Teksti", 8, 90, 96, 10, 37, 0, 37},  // reads upward from the bottom
    {"Teksti", 8, 270, 96, 10, 37, 10, 0}, // reads downward from the right
    {"", 12, 0, 96, 4, 16, 0, 0},          // an empty label is 4 long
    {"", 12, 90, 96, 16, 4, 0, 4},
    {"ABCDE", 12, 0, 96, 45, 16, 0, 0}, // 12 x 0.7 in doubles is just below 8.4
    {"Teksti", 12, 0, 120, 54, 20, 0, 0},
    {"Teksti", 12, 45, 96, 54, 16, 0, 0}, // another angle is laid out as 0
    {"Teksti", 12, -90, 96, 54, 16, 0, 0},
    {"XX", kMax, 0, 96, kMax, kMax, 0, 0}, // sizes from a file saturate
    {"XX", kMin, 0, 96, kMin, kMin, 0, 0},
};

TEST(TextBoxLayout, SizesTheBoxToTheText) {
    for (const LayoutCase& c : kLayouts) {
        TTextBox label(0, 0);
        label.text = QString::fromUtf8(c.text);
        label.fontSize = c.fontSize;
        label.angle = c.angle;
        const LabelLayout layout = label.Layout(c.ppi);
        EXPECT_EQ(layout.width, c.width) << c.text << " " << c.fontSize << " " << c.angle;
        EXPECT_EQ(layout.height, c.height) << c.text << " " << c.fontSize << " " << c.angle;
        EXPECT_EQ(layout.origin, QPoint(c.originX, c.originY)) << c.text << " " << c.angle;
    }
}

// Counting the 7 bytes instead would give 62 rather than 45.
TEST(TextBoxLayout, CountsCharactersNotBytes) {
    TTextBox label(0, 0);
    label.text = QString::fromUtf8("Pääty"); // 5 characters, 7 bytes of UTF-8
    label.fontSize = 12;
    EXPECT_EQ(label.Layout(96).textWidth, 45);
}

TEST(TextBoxPlace, NewLabelStandsTenPixelsAboveThePress) {
    const TTextBox label(100, 50);
    EXPECT_EQ(label.left, 100);
    EXPECT_EQ(label.top, 40);
    EXPECT_EQ(label.text, QStringLiteral("Teksti"));
    EXPECT_EQ(label.fontSize, 12);
    EXPECT_EQ(label.angle, 0);
    EXPECT_FALSE(label.selected);
}

// The box spans 100 to 154 across and 40 to 56 down, so 101 to 153 and 41 to 55 are the outermost
// hits. Turned to 90 it spans 100 to 116 and 40 to 94: x = 120 now misses and y = 90 now hits.
TEST(TextBoxHitTest, TheBorderDoesNotCountAndTheSidesSwapWhenTurned) {
    TTextBox label(100, 50); // "Teksti" 12 pt at 96 ppi: 54 x 16 from (100, 40)
    EXPECT_TRUE(label.HitTest(101, 41, 96));
    EXPECT_TRUE(label.HitTest(153, 55, 96));
    EXPECT_FALSE(label.HitTest(100, 45, 96));
    EXPECT_FALSE(label.HitTest(154, 45, 96));
    EXPECT_FALSE(label.HitTest(120, 56, 96));
    label.angle = 90; // 16 x 54
    EXPECT_FALSE(label.HitTest(120, 45, 96));
    EXPECT_TRUE(label.HitTest(110, 90, 96));
}

TEST(TextBoxRecord, Is272BytesWithTheTextInAFieldOf256) {
    TTextBox label(10, 30);
    label.text = QString::fromUtf8("Ä 2");
    label.fontSize = 8;
    label.angle = 270;
    designer::DiagramWriter out;
    label.Save(out);
    ASSERT_EQ(out.bytes().size(), 272);
    // The explicit length of 11 is needed because the literal holds zero bytes: two little-endian
    // numbers of 4 bytes and 3 of text. The top is 30 - 10 = 20, or 0x14, and the text field
    // stores one byte for the first letter, not its two UTF-8 bytes.
    QByteArray expected("\x0a\0\0\0\x14\0\0\0\xc4 2", 11);
    expected.append(256 - 3, '\0');
    // 270 is 0x10e, so its low byte 0x0e comes first.
    expected.append(QByteArray("\x08\0\0\0\x0e\x01\0\0", 8));
    EXPECT_EQ(out.bytes(), expected);

    designer::DiagramReader in(out.bytes());
    TTextBox loaded;
    loaded.Load(in);
    EXPECT_EQ(loaded.text, label.text);
    EXPECT_EQ(loaded.left, 10);
    EXPECT_EQ(loaded.top, 20);
    EXPECT_EQ(loaded.fontSize, 8);
    EXPECT_EQ(loaded.angle, 270);
}

// The limit is one less than the 256-byte field. The cut is not silent: the writer then reports
// that it was not lossless.
TEST(TextBoxRecord, TextIsCutToTwoHundredFiftyFiveCharacters) {
    TTextBox label(0, 10);
    label.text = QString(300, QLatin1Char('x'));
    designer::DiagramWriter out;
    label.Save(out);
    EXPECT_FALSE(out.lossless());
    designer::DiagramReader in(out.bytes());
    TTextBox loaded;
    loaded.Load(in);
    EXPECT_EQ(loaded.text, QString(255, QLatin1Char('x')));
}

} // namespace

namespace {

TEST(TextBoxRecord, AnOddAngleFromAFileIsSavedBackAsRead) {
    designer::DiagramWriter file;
    file.i32(5);
    file.i32(6);
    file.text(QStringLiteral("vino"), TTextBox::kTextField);
    file.i32(10);
    file.i32(45);
    designer::DiagramReader in(file.bytes());
    TTextBox label;
    label.Load(in);
    EXPECT_EQ(label.Layout(96).width, label.Layout(96).textWidth); // laid out as 0
    // Comparing whole records shows that neither Load nor Layout turned the 45 into 0.
    designer::DiagramWriter again;
    label.Save(again);
    EXPECT_EQ(again.bytes(), file.bytes());
}

} // namespace
