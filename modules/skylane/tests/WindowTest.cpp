// The start dialog and the main window, driven offscreen; the main window reads an agent that
// lacks the access point's objects (snmpd in the test's private network namespace).
#include <devlib/controls/CvConstraint.h>
#include <devlib/core/CvSnmpControl.h>
#include <devlib/core/CvStatus.h>
#include <devlib/core/SnmpPdu.h>
#include <modules/skylane/core/MessageTables.h>
#include <modules/skylane/core/StartOptions.h>
#include <modules/skylane/ui/AssignIPForm.h>
#include <modules/skylane/ui/IniAppearance.h>
#include <modules/skylane/ui/MainForm.h>
#include <modules/skylane/ui/SiteSurveyForm.h>
#include <plat/Controls.h>
#include <plat/Dialogs.h>
#include <plat/ListView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <plat/testing/UserInput.h>
#include <tests/support/TestSupport.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <regex>

using namespace skylane;

namespace {

class SkylaneWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::testing::ensureApplication();
        ResetMessageTables();
    }
};

// Types into the edit key by key, as a user does (the edit's modified mark is set).
void keyIn(QLineEdit* edit, const std::string& text)
{
    edit->clear();
    for (char c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
        QApplication::sendEvent(edit, &press);
    }
}

} // namespace

TEST_F(SkylaneWindowTest, StartDialogShowsItsOwnTextsAndTakesIniOverrides)
{
    orvtest::TempDir dir;
    TAssignIPForm form;
    EXPECT_EQ(form.caption(), "Assign the device to configure");
    EXPECT_EQ(form.ED_IPAddress->text().toStdString(), "0.0.0.0");
    EXPECT_EQ(form.ED_ReadCommStr->text().toStdString(), "kestro");
    EXPECT_TRUE(form.ED_WriteCommStr->text().isEmpty());
    EXPECT_EQ(form.ED_WriteCommStr->echoMode(), QLineEdit::Password);
    plat::testing::type(form.ED_WriteCommStr, "private");
    EXPECT_EQ(form.ED_WriteCommStr->displayText().toStdString(), "*******");
    form.ED_WriteCommStr->clear();
    form.show();
    plat::testing::processEvents(50);
    EXPECT_TRUE(plat::testing::grabToPng(form, plat::testing::outputDir() + "/skylane-start.png"));

    dir.write("Skylane.ini", "[AssignIPForm Caption]\nAssignIPForm=Choose an AP\nBT_Ok=Go\n"
                             "[AssignIPForm Hidden]\nED_WriteCommStr=1\n"
                             "[AssignIPForm Width]\nAssignIPForm=abc\n[AssignIPForm Left]\nBT_Ok= -12x\n");
    ApplyIniAppearance(&form, "AssignIPForm", dir.file("Skylane.ini"), dir.path() + "/");
    EXPECT_EQ(form.caption(), "Choose an AP");
    EXPECT_EQ(form.BT_Ok->text().toStdString(), "Go");
    EXPECT_FALSE(form.ED_WriteCommStr->isVisible());
    EXPECT_EQ(form.BT_Ok->x(), -12);

    // OK closes with the OK result.
    plat::testing::ScriptedResponder responder;
    responder.onModal(
        [](QWidget& w) {
            auto& f = static_cast<TAssignIPForm&>(w);
            plat::testing::typeText(f.ED_IPAddress, "127.0.0.2");
            f.BT_Ok->click();
        },
        "AssignIPForm");
    EXPECT_EQ(form.showModal(), plat::mrOk);
    EXPECT_EQ(form.ED_IPAddress->text().toStdString(), "127.0.0.2");
}

// The input checks speak with the common message table, placeholders filled.
TEST_F(SkylaneWindowTest, InputChecksUseTheCommonMessages)
{
    orvtest::TempDir dir;
    dir.write("common_err.txt", "Hoechstens [MAXLEN] Zeichen.\nGenau [LEN] Zeichen.\nZwischen [MIN] und [MAX].\n");
    LoadMessageFiles(dir.path() + "/");
    UseCommonMessagesForChecks();
    plat::Form form;
    auto* longest = new QLineEdit(form.client());
    auto* exact = new QLineEdit(form.client());
    auto* range = new QLineEdit(form.client());
    devlib::CvEditConstraint rules(&form, true);
    rules.AddMaxLength(longest, 3, false);
    rules.AddExactLength(exact, 4, true);
    rules.AddSignedRange(range, 128, 2346, 4);
    rules.SetLimits(range, 1.5, 2346, 4);
    struct Case {
        QLineEdit* edit;
        const char* typed;
        const char* message;
    } cases[] = {{exact, "abc", "Genau 4 Zeichen."}, {range, "1", "Zwischen 1.5 und 2346."}};
    plat::testing::ScriptedResponder responder;
    for (const Case& c : cases) {
        responder.answerMessage(plat::mrOk, c.message);
        plat::testing::typeText(c.edit, c.typed);
        plat::testing::leave(c.edit);
        EXPECT_EQ(c.edit->text().toStdString(), "") << c.message;
    }
    EXPECT_EQ(responder.messageTexts(), (std::vector<std::string>{"Genau 4 Zeichen.", "Zwischen 1.5 und 2346."}));
    EXPECT_STREQ(devlib::MessageText(devlib::g_CvConstraintMessages, 1), "Hoechstens [MAXLEN] Zeichen.");
    EXPECT_TRUE(responder.unexpected().empty());
    ResetMessageTables();
    UseCommonMessagesForChecks();
    EXPECT_STREQ(devlib::MessageText(devlib::g_CvConstraintMessages, 3),
                 "Please enter a number between [MIN] and [MAX].");
}

TEST_F(SkylaneWindowTest, LeadingNumbers)
{
    struct Case {
        const char* text;
        int n;
    } cases[] = {{"120", 120}, {"  -7px", -7}, {"+3", 3}, {"abc", 0}, {"", 0}, {"99999999999", 2147483647}};
    for (const Case& c : cases)
        EXPECT_EQ(LeadingNumber(c.text), c.n) << c.text;
}

TEST_F(SkylaneWindowTest, MainWindowAgainstAnAgentWithoutTheObjects)
{
    orvtest::SnmpdConfig cfg;
    cfg.listen = "udp:127.0.0.2:161";
    cfg.roCommunity = "public";
    orvtest::Snmpd snmpd(cfg);
    orvtest::TempDir dir;
    dir.write("Skylane.ini", "[MainForm Caption]\nLB_ESSID=Network name :\nTS_About=Info\nApplication=Renamed\n");
    dir.write("transmitrate_opt.txt", "82848B96,Auto\n82,1 Mbps\n");

    SnmpData = {"127.0.0.2", "public", "private", ""};
    SysIniInfo = {"Wireless AP SNMP Utility", false};
    plat::testing::ScriptedResponder responder;
    responder.answerMessage(plat::mrOk, "Retrieved data is not complete!");
    auto* form = new TMainForm(dir.path() + "/", dir.file("Skylane.ini"));
    form->show();
    EXPECT_EQ(form->caption(), "Wireless AP SNMP Utility : 127.0.0.2");
    EXPECT_EQ(form->PageControl->tabText(5).toStdString(), "Info");
    // The INI's application title names the message boxes; no window caption grows by it.
    EXPECT_EQ(plat::applicationTitle(), "Renamed");
    EXPECT_EQ(plat::testing::shownCaption(*form), "Wireless AP SNMP Utility : 127.0.0.2");
    EXPECT_EQ(form->CB_TransmitRate->count(), 2);
    EXPECT_EQ(form->CB_TransmitRate->currentText().toStdString(), "Auto");

    // The first read runs once the window is up; every group fails twice.
    ASSERT_TRUE(orvtest::waitFor(
        [&] {
            plat::testing::processEvents(20);
            return !responder.messages().empty();
        },
        std::chrono::seconds(60)));
    EXPECT_EQ(responder.messageTexts().front(), "Retrieved data is not complete!");
    EXPECT_TRUE(responder.unexpected().empty());
    // The status line ends with the first group not read whole, not with a later group's line;
    // snmpd names the row it lacks.
    EXPECT_TRUE(std::regex_match(form->StatusBar->panel(1)->text(),
                                 std::regex(R"(Get:No such OID in field\(Mac Address\)!\.Request:System Info\.)"
                                            R"(Received at \d\d:\d\d:\d\d (AM|PM)\.)")))
        << form->StatusBar->panel(1)->text();
    // A line longer than the panel reads from its start, the outcome and the request it answers,
    // and is cut at its end; the whole line is the tool tip.
    {
        plat::StatusPanel* panel = form->StatusBar->panel(1);
        const std::string outcome = "Get:No such OID in field(Mac Address, IP Address)!";
        const std::string line = outcome + ".Request:Encryption Authentication Mode.Received at 10:11:12 AM.";
        panel->setText(line, outcome.size());
        plat::testing::processEvents(0);
        const std::string shown = panel->QLabel::text().toStdString();
        EXPECT_EQ(0u, shown.rfind(outcome + ".Request:Encryption Authentication", 0)) << shown;
        EXPECT_EQ(panel->toolTip().toStdString(), shown == line ? std::string() : line);
        EXPECT_LE(panel->fontMetrics().horizontalAdvance(panel->QLabel::text()), panel->contentsRect().width());
    }
    for (int i = 0; i < 3; ++i) {
        form->PageControl->setCurrentIndex(i);
        plat::testing::processEvents(20);
        EXPECT_TRUE(
            plat::testing::grabToPng(*form, plat::testing::outputDir() + "/skylane-page" + std::to_string(i) + ".png"));
    }

    // The About page: a picture above three lines.
    form->PageControl->setCurrentIndex(5);
    plat::testing::processEvents(20);
    QWidget* about = form->PageControl->widget(5);
    auto* picture = about->findChild<QLabel*>("IM_About");
    ASSERT_NE(nullptr, picture);
    EXPECT_TRUE(picture->isVisible());
    EXPECT_FALSE(picture->pixmap().isNull());
    int lines = 0;
    for (QLabel* l : about->findChildren<QLabel*>())
        if (l != picture && l->isVisible() && !l->text().isEmpty()) {
            ++lines;
            EXPECT_GT(l->y(), picture->y()) << l->text().toStdString();
        }
    EXPECT_EQ(lines, 3);
    EXPECT_TRUE(plat::testing::grabToPng(*form, plat::testing::outputDir() + "/skylane-about.png"));
    // The community strings show "*" for each character.
    for (QLineEdit* e : {form->ED_ReadCommStr, form->ED_ConfirmWriteCommStr}) {
        plat::testing::type(e, "kestro");
        EXPECT_EQ(e->displayText().toStdString(), "******");
    }

    // A failed statistics read writes its status line; its counters show nothing, never 0.
    form->PageControl->setCurrentIndex(4);
    EXPECT_NE(form->StatusBar->panel(1)->text().find(")!.Request:Ethernet Packet."), std::string::npos)
        << form->StatusBar->panel(1)->text();
    EXPECT_EQ(form->LV_Rx->items().item(0)->subItem(0), "");
    form->PageControl->setCurrentIndex(2);
    EXPECT_FALSE(form->TimerStatic->isActive());

    // The survey can't read the bridge mode: its message, nothing switched, nothing restored.
    plat::testing::choose(form->CB_OPMode, 2);
    emit form->CB_OPMode->activated(2);
    ASSERT_TRUE(form->BT_SiteSurvey->isEnabled());
    responder.answerMessage(plat::mrOk, "No such OID in field(Bridge Mode)!");
    bool surveyed = false;
    responder.onModal(
        [&](QWidget& w) {
            auto& f = static_cast<TSiteSurveyForm&>(w);
            EXPECT_EQ(f.LV_Sites->items().count(), 0);
            EXPECT_EQ(f.SavedBridgeMode(), "");
            surveyed = true;
            f.BT_Close->click();
        },
        "SiteSurveyForm");
    const size_t messagesBefore = responder.messages().size();
    form->BT_SiteSurvey->click();
    EXPECT_TRUE(surveyed);
    EXPECT_EQ(responder.messages().size(), messagesBefore + 1);

    // Changed groups whose reads failed (the bridge mode chosen above, the communities): the first
    // is refused as such, by name in the status line, before any check; nothing is sent, the
    // window is still modified.
    keyIn(form->ED_ReadCommStr, "one");
    keyIn(form->ED_ConfirmReadCommStr, "two");
    EXPECT_TRUE(form->IsModified());
    EXPECT_FALSE(form->ApplyChanges());
    EXPECT_EQ(0u, form->StatusBar->panel(1)->text().rfind(std::string("Set:") + devlib::kReadFailedText, 0))
        << form->StatusBar->panel(1)->text();
    EXPECT_TRUE(form->IsModified());
    // Closing with changes asks; No sends nothing.
    responder.answerMessage(plat::mrNo, "You have changed some values!");
    EXPECT_TRUE(form->closeForm());
    EXPECT_TRUE(responder.unexpected().empty());
    delete form;
    devlib::DestroySnmpSession();
}
