/*
 * Starts the one QApplication the GUI tests share and gives them helpers that find, drive and read
 * widgets as a user would. ensureApplication has to run before a widget is made; it also installs
 * the watches that look at windows as they are shown. Whether a window manager is there is kept in
 * one flag, which waitForWindowManager sets. Until a test has called that with success,
 * waitForPlacement returns at once and the text watch leaves out its placement checks.
 */
#include "plat/testing/GuiTest.h"

#include "Desktop.h"

#include <plat/Fonts.h>
#include <plat/ListView.h>
#include <plat/Pictures.h>
#include <plat/QtText.h>
#include <plat/testing/TextFit.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace plat::testing {

std::string fontsConfig()
{
    return ORV_TEST_FONTS_CONF;
}

void ensureApplication()
{
    // With an application already there, whoever made it, none of the setup below happens: no
    // fonts, no icon, no watches.
    if (QCoreApplication::instance())
        return;
    // The project's fonts only (a test that wants others sets its own configuration first).
    setenv("FONTCONFIG_FILE", ORV_TEST_FONTS_CONF, 0);
    // Offscreen, a screen of 1024 x 768 (the toolkit's own is 800 x 600), so that the windows are
    // checked against a screen of the size users have.
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"); platform && std::string(platform) == "offscreen")
        setenv("QT_QPA_PLATFORM", "offscreen:configfile=" ORV_TEST_SCREEN_CONF, 1);
    // QApplication keeps referring to argc and argv for as long as it lives, so they are static as
    // well.
    static int argc = 1;
    static char name[] = "orv-gui-test";
    static char* argv[] = {name, nullptr};
    // Lives until the program ends.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    plat::useFormFonts();
    // As the programs do: every window then carries the program's icon, which the check below sees.
    plat::useProgramIcon();
    // On an X server, what the window system says of the windows is watched from the start.
    desktop::watch();
    // Needs qApp, as the watch is an event filter on it; a window shown before this line goes
    // unchecked.
    watchTextFit();
}

bool grabToPng(QWidget& widget, const std::string& path)
{
    processEvents(0);
    const QPixmap pixmap = widget.grab();
    if (pixmap.isNull())
        return false;
    // An error in making the folder is dropped here; the save below then fails and gives the
    // false.
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    return pixmap.save(toQ(path), "PNG");
}

std::string outputDir()
{
    // With ORV_BINARY_DIR at "/b" the folder is "/b/test-output"; unset or empty, it lies under
    // the system's temporary folder.
    const char* bin = std::getenv("ORV_BINARY_DIR");
    std::string dir = (bin && *bin) ? std::string(bin) + "/test-output"
                                    : std::filesystem::temp_directory_path().string() + "/orv-test-output";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

namespace {

// Starts false and never returns to false once set, so a manager that ends later still counts as
// running.
bool& windowManagerSeen()
{
    static bool seen = false;
    return seen;
}

} // namespace

bool windowManagerRunning()
{
    // Reads the flag only, without asking the X server.
    return windowManagerSeen();
}

bool waitForWindowManager(std::chrono::milliseconds limit)
{
    // A success is remembered and later calls return at once; after a failure the next call waits
    // again, up to its own limit.
    if (!windowManagerSeen())
        windowManagerSeen() = desktop::waitForManager(limit);
    return windowManagerSeen();
}

::testing::AssertionResult waitForPlacement(QWidget& window, std::chrono::milliseconds limit)
{
    processEvents(0);
    // Success here means only that there was nothing to wait for.
    if (!windowManagerSeen())
        return ::testing::AssertionSuccess();
    if (const std::string problem = desktop::waitUntilPlaced(window, limit); !problem.empty())
        return ::testing::AssertionFailure() << problem;
    return ::testing::AssertionSuccess();
}

QRect frameOnScreen(QWidget& window)
{
    return desktop::frameOnScreen(window).value_or(window.frameGeometry());
}

std::string shownCaption(const QWidget& window)
{
    // An unset display name reads as the application's name.
    const QString display = QGuiApplication::applicationDisplayName();
    QString caption = window.windowTitle();
    if (display != QCoreApplication::applicationName() && !caption.endsWith(display))
        caption += QString::fromUtf8(caption.isEmpty() ? "" : " \u2014 ") + display;
    return fromQ(caption);
}

QAbstractButton* findButton(QWidget& root, const std::string& text)
{
    const QString wanted = toQ(text);
    for (QAbstractButton* b : root.findChildren<QAbstractButton*>()) {
        // The mnemonic mark is taken out of the button's text, so "&Close" is found as "Close".
        QString t = b->text();
        t.remove(QLatin1Char('&'));
        // Visible relative to root: a root not yet shown still gives its buttons, while one on a
        // hidden page is passed over.
        if (t == wanted && b->isVisibleTo(&root))
            return b;
    }
    return nullptr;
}

bool clickButton(QWidget& root, const std::string& text)
{
    QAbstractButton* b = findButton(root, text);
    if (!b)
        return false;
    // The true below says that the button was found; click() has no effect on a disabled one.
    b->click();
    return true;
}

std::string shownText(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text().toStdString();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText().toStdString();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text().toStdString();
    if (auto* b = qobject_cast<QCheckBox*>(w))
        return b->isChecked() ? "ticked" : "clear";
    if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        return m->toPlainText().toStdString();
    // Also the answer for a null pointer, as each cast above then gives null.
    return "?";
}

std::vector<std::string> itemTexts(plat::ListItem* item)
{
    // The caption comes first and the sub-items follow in order, so index 0 is the caption.
    std::vector<std::string> texts{item->caption()};
    texts.insert(texts.end(), item->subItems().begin(), item->subItems().end());
    return texts;
}

plat::ListItem* itemWith(plat::ListView* list, const std::string& text)
{
    // The first item with a text equal to the whole of `text`, in any column, wins; a part of a
    // text does not match.
    for (int i = 0; i < list->items().count(); ++i) {
        const std::vector<std::string> texts = itemTexts(list->items().item(i));
        for (const std::string& t : texts)
            if (t == text)
                return list->items().item(i);
    }
    return nullptr;
}

void typeText(QLineEdit* edit, const std::string& text)
{
    // An edit as the user makes it: the text carries the modified mark while its change is seen.
    edit->selectAll();
    // Everything is selected, so both calls replace the old text. insert() also obeys the edit's
    // validator and maximum length, so the edit may refuse or shorten the text.
    if (text.empty())
        edit->del();
    else
        edit->insert(toQ(text));
}

void enter(QWidget* widget)
{
    // Sent straight to the widget and handled before this returns. The application's real focus
    // does not move, so the handlers run even where no window is active.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(widget, &in);
}

void leave(QWidget* widget)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(widget, &out);
}

void typeInto(QWidget* edit, const std::string& text)
{
    auto* e = qobject_cast<QLineEdit*>(edit);
    // Anything but a QLineEdit is left alone, without a failure.
    if (!e)
        return;
    // Focus comes first and goes last, so that handlers for leaving the field see the new text.
    enter(e);
    typeText(e, text);
    leave(e);
}

} // namespace plat::testing
