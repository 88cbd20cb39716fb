// The source editor keeps a file's bytes, counts lines as a line list does, searches from the caret
// and sets bookmarks from the keyboard.
#include <plat/SourceEdit.h>
#include <plat/testing/GuiTest.h>

#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each case gets a fresh editor, so line count and saved bytes depend only on what was loaded,
// including octets that are not valid UTF-8.
TEST(SourceEdit, LoadAndSaveKeepEncodingAndLineEnds)
{
    plat::testing::ensureApplication();
    struct Case {
        const char* name;
        std::string bytes;
        int lines;
        std::string saved; // what a save writes back
    };
    // A final line break ends a line rather than opening another, so "a\nb\n" and "a\nb" both
    // count 2; saving adds the break the latter lacks. The NUL case passes its length, 4, because
    // a plain literal would end at the NUL.
    const Case cases[] = {
        {"empty", "", 0, ""},
        {"LF", "a\nb\n", 2, "a\nb\n"},
        {"CR LF", "a\r\nb\r\n", 2, "a\r\nb\r\n"},
        {"no final line break", "a\nb", 2, "a\nb\n"},
        {"UTF-8", "caf\xC3\xA9\n", 1, "caf\xC3\xA9\n"},
        {"Latin-1 is not UTF-8", "caf\xE9 \xFF\n", 1, "caf\xE9 \xFF\n"},
        {"NUL octets", std::string("a\0b\n", 4), 1, std::string("a\0b\n", 4)},
        {"empty lines", "\n\nx\n", 3, "\n\nx\n"},
    };
    for (const Case& c : cases) {
        plat::SourceEdit e;
        e.loadText(c.bytes);
        EXPECT_EQ(e.lineCount(), c.lines) << c.name;
        EXPECT_EQ(e.savedText(), c.saved) << c.name;
    }
}

TEST(SourceEdit, SearchStartsAtTheCaretAndBookmarksFollowTheKeys)
{
    plat::testing::ensureApplication();
    plat::SourceEdit e;
    e.loadText("one Two\ntwo\nnetwork two\n");
    e.setCaret(1, 1);
    EXPECT_TRUE(e.search("two", {}));
    EXPECT_EQ(e.caretLine(), 1);
    EXPECT_TRUE(e.search("two", {.matchCase = true}));
    EXPECT_EQ(e.caretLine(), 2);
    EXPECT_TRUE(e.search("two", {.wholeWord = true}));
    EXPECT_EQ(e.textCursor().selectionStart(), e.document()->findBlockByNumber(2).position() + 8);
    // The last match is already selected and the search does not wrap to the top.
    EXPECT_FALSE(e.search("two", {}));
    EXPECT_TRUE(e.search("one", {.backwards = true}));
    EXPECT_EQ(e.caretLine(), 1);

    e.setCaret(3, 4);
    // Shift turns the 3 key into "#", so only the native virtual key still carries the digit.
    QKeyEvent set(QEvent::KeyPress, Qt::Key_NumberSign, Qt::ControlModifier | Qt::ShiftModifier, 0, '3', 0, "#");
    QApplication::sendEvent(&e, &set);
    EXPECT_EQ(e.bookmark(3), 3);
    e.setCaret(1, 1);
    QTest::keyClick(&e, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(e.caretLine(), 3);
    // The bookmark was set at column 4, but the jump lands at the line's start.
    EXPECT_EQ(e.caretColumn(), 1);
}

} // namespace
