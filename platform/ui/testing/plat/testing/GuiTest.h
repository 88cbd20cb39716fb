#pragma once
// Helpers for driving forms in GUI tests the way a user would, and for grabbing a window to PNG.
// The event pumping (processEvents, processEventsUntil) comes with plat/testing/EventPump.h.
#include <plat/testing/EventPump.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QRect;
class QLineEdit;
class QWidget;

namespace plat {
class ListItem;
class ListView;
} // namespace plat

namespace plat::testing {

// Creates the QApplication of the test program on first use (tests link gtest_main, so there is
// no main() of their own to do it). Call it from a fixture's SetUp or at the start of a test.
void ensureApplication();
// The font configuration GUI tests run with: only the fonts the project installs. A test that
// needs other fonts writes a configuration that includes this one and sets FONTCONFIG_FILE to it
// before the application exists (in a child process).
std::string fontsConfig();

// Grabs the widget (a whole window when given one) to a PNG file; false when writing failed.
bool grabToPng(QWidget& widget, const std::string& path);
// The folder for test output under the build tree (ORV_BINARY_DIR/test-output, created).
std::string outputDir();

// On an X server with a window manager (a desktop's, or openbox in a test): true once the window
// manager has announced itself (its _NET_SUPPORTING_WM_CHECK window set), woken by that property's
// change; false when none did within `limit`, and at once on a platform without one (offscreen).
bool waitForWindowManager(std::chrono::milliseconds limit = std::chrono::seconds(60));
// True once waitForWindowManager has seen one.
bool windowManagerRunning();
// Lets events run until the shown window is where it stays. Under a window manager that is once
// the window system has said that the manager mapped and framed it (the notifications the program
// places its windows on), the program has placed it, and the manager has carried that out; elsewhere
// at once. Woken by those notifications only, and waiting at most `limit` (long enough for a window
// manager on a machine busy with other tests): a failure says whether the window manager (the test's
// environment) or the program failed. Where the window then is, screenFault tells.
::testing::AssertionResult waitForPlacement(QWidget& window,
                                            std::chrono::milliseconds limit = std::chrono::seconds(60));

// The window's frame where the window system has it: on an X server as the server knows it (the
// toolkit may take in a move or a frame later), elsewhere the toolkit's frame geometry.
QRect frameOnScreen(QWidget& window);

// The caption a window system shows for the window: Qt adds " — " and the application's display
// name, once a program has set one, after the window's own title.
std::string shownCaption(const QWidget& window);

// The first visible button under `root` whose text (without "&") equals `text`, or null.
QAbstractButton* findButton(QWidget& root, const std::string& text);
// Clicks that button (fails the test when there is none); true when found.
bool clickButton(QWidget& root, const std::string& text);
// What a widget shows: an edit's, combo box's, label's or memo's text, "ticked" or "clear" for a
// check box, "?" for anything else.
std::string shownText(QWidget* w);
// A list item's texts, its caption first; the first item of a list with this caption or cell text
// (null when none).
std::vector<std::string> itemTexts(plat::ListItem* item);
plat::ListItem* itemWith(plat::ListView* list, const std::string& text);
// Replaces the edit's text as typing would: change events fire and the edit is marked modified.
void typeText(QLineEdit* edit, const std::string& text);
// Focus arrives at / leaves the widget (enter and exit events fire).
void enter(QWidget* widget);
void leave(QWidget* widget);
// Types into the edit as a user moving on does: the focus arrives, the text is typed, the focus
// leaves (the edit's exit checks run). Anything but an edit is left alone.
void typeInto(QWidget* edit, const std::string& text);

} // namespace plat::testing
