// The trap mail dialogs offscreen, driven as a user drives them.
#include <netmgr/app/MainForm.h>
#include <netmgr/app/tests/TestInstallation.h>
#include <netmgr/traps/TrapMailForms.h>
#include <netmgr/ui/SmallDialogs.h>
#include <plat/Controls.h>
#include <plat/Paths.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Drives the SMTP settings dialog and the trap mail rules dialog through their widgets, and checks
// the messages raised, the ini file written under the main form's resource path, and the settings
// the form's live TrapMail object then holds. The fixture gives each test its own main form, whose
// TrapMail and ResourcePath are handed to the dialogs. A message is answered by a
// ScriptedResponder, which has to exist with its answer queued before the click that raises the
// message. Both tests end by opening a second dialog on the same TrapMail, to see that the saved
// choices come back.
class TrapMailDialogsTest : public ::testing::Test {
protected:
    // The responder is set up before the form is built and shown, so that a FindWaitingForm coming
    // up on the way meets a handler; the handler is empty because the tests need nothing from that
    // form.
    void SetUp() override
    {
        plat::testing::ensureApplication();
        plat::testing::ScriptedResponder r;
        r.onModal([](QWidget&) {}, "FindWaitingForm");
        form_ = std::make_unique<netmgr::TmainForm>(inst_.db, netmgrtest::TestParts());
        form_->showForm();
        form_->FormActivate();
    }
    // Queues a TMessageForm answer that records its text.
    void ExpectMessage(plat::testing::ScriptedResponder& r)
    {
        // The handler runs later, inside the click that raises the message, so the responder
        // passed in has to outlive that click. The text is read before "Yes" is clicked, while the
        // form is still up.
        r.onModal(
            [this](QWidget& w) {
                messages_.push_back(static_cast<netmgr::TMessageForm&>(w).Label1->text().toStdString());
                plat::testing::clickButton(w, "Yes");
            },
            "MessageForm");
    }
    // Declared before form_ and so destroyed after it: the form is built on inst_.db.
    netmgrtest::Installation inst_;
    std::unique_ptr<netmgr::TmainForm> form_;
    std::vector<std::string> messages_;
};

TEST_F(TrapMailDialogsTest, SmtpSettingsRequiredFieldsAndMailIni)
{
    netmgr::TSMTPSettingForm dialog(nullptr, *form_->TrapMail, form_->ResourcePath);
    EXPECT_EQ(dialog.caption(), "Trap Mail SMTP Setting ");
    // Nothing has been edited yet, so there is nothing to save; the loop over the required fields
    // sees the button enabled once a field has been typed in.
    EXPECT_FALSE(dialog.BitBtn1->isEnabled());
    EXPECT_TRUE(dialog.Button1->isEnabled());
    // Nothing the user did not set is shown as a setting: the fields are empty, each with a hint.
    for (QLineEdit* unset : {dialog.SMTPServer, dialog.edtAccount, dialog.edtPassword, dialog.UserNameEdit,
                             dialog.Email, dialog.TrapMailEdit, dialog.CCMailEdit}) {
        EXPECT_EQ(unset->text().toStdString(), "") << unset->objectName().toStdString();
        EXPECT_FALSE(unset->placeholderText().isEmpty()) << unset->objectName().toStdString();
    }
    EXPECT_EQ(dialog.SMTPPort->text().toStdString(), "25");
    EXPECT_EQ(dialog.cboAuthType->currentIndex(), 0);
    dialog.show();
    plat::testing::grabToPng(dialog, plat::testing::outputDir() + "/smtp_setting.png");
    // CCMailEdit is left out and the port keeps its 25, so after this loop every field in the
    // required table below has a value.
    for (auto [edit, text] : {std::pair{dialog.SMTPServer, "smtp.example.com"},
                              {dialog.edtAccount, "login_account"},
                              {dialog.edtPassword, "pw"},
                              {dialog.UserNameEdit, "Name"},
                              {dialog.Email, "sender@example.com"},
                              {dialog.TrapMailEdit, "admin@example.com"}})
        plat::testing::typeText(edit, text);

    // Each required field emptied in turn gives its message, focus on it, nothing written.
    const std::pair<QLineEdit*, const char*> required[] = {
        {dialog.SMTPServer, "Please input SMTP Server"},
        {dialog.SMTPPort, "Please input SMTP server port number"},
        {dialog.edtAccount, "Please input sender account"},
        {dialog.edtPassword, "Please input sender account password"},
        {dialog.Email, "Please input sender mail address"},
        {dialog.TrapMailEdit, "Please input receiver mail address"},
    };
    for (auto [edit, message] : required) {
        // Put back at the end of each pass, so that exactly one required field is blank at a time
        // and the message can only be about that one.
        const QString kept = edit->text();
        // Blanks where the field takes them (the port takes digits only).
        plat::testing::typeText(edit, edit == dialog.edtPassword || edit == dialog.SMTPPort ? "" : "  ");
        EXPECT_TRUE(dialog.BitBtn1->isEnabled());
        plat::testing::ScriptedResponder r;
        ExpectMessage(r);
        dialog.BitBtn1->click();
        // messages_ is not cleared between passes, so back() is the newest text; the six expected
        // texts all differ, so one left from an earlier pass would not match.
        ASSERT_FALSE(messages_.empty());
        EXPECT_EQ(messages_.back(), message);
        EXPECT_FALSE(plat::fileExists(form_->ResourcePath + "Mail.ini"));
        edit->setText(kept);
    }

    // Leading zeros tell the text from the number: the file keeps "0025" as typed, while the live
    // settings hold 25.
    plat::testing::typeText(dialog.SMTPPort, "0025");
    plat::testing::typeText(dialog.edtPassword, "   "); // blanks pass
    plat::testing::typeText(dialog.CCMailEdit, "");
    dialog.cboAuthType->setCurrentIndex(1);
    // No responder is queued here, as this save is expected to raise no message.
    dialog.BitBtn1->click();
    EXPECT_FALSE(dialog.BitBtn1->isEnabled());
    const std::string path = form_->ResourcePath + "Mail.ini";
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Readable and writable by the owner alone, since the file also carries the password.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string text;
    ASSERT_TRUE(plat::readFile(path, text));
    for (const char* key :
         {"ServerName=smtp.example.com", "ServerPort=0025", "ServerUser=login_account", "UserName=Name",
          "SMTPAuthenticationType=1", "PersonalEmail=sender@example.com", "TrapEmail=admin@example.com", "CCEmail="})
        EXPECT_NE(text.find(key), std::string::npos) << key << "\n" << text;
    // Only the prefix of the stored value is checked; the three blanks themselves are compared in
    // the live settings below.
    EXPECT_NE(text.find("ServerPassword=gcm1:"), std::string::npos);
    EXPECT_EQ(form_->TrapMail->Smtp.serverPort, 25);
    EXPECT_EQ(form_->TrapMail->Smtp.serverPassword, "   ");
    EXPECT_EQ(form_->TrapMail->Smtp.authType, 1);

    // Opened again, the dialog shows what was set (the port as a number).
    netmgr::TSMTPSettingForm again(nullptr, *form_->TrapMail, form_->ResourcePath);
    EXPECT_EQ(again.SMTPPort->text().toStdString(), "25");
    EXPECT_EQ(again.edtPassword->text().toStdString(), "   ");
    EXPECT_EQ(again.cboAuthType->currentIndex(), 1);
    EXPECT_FALSE(again.BitBtn1->isEnabled());
}

TEST_F(TrapMailDialogsTest, RulesDialogInputsMessagesAndFile)
{
    // Written after SetUp has built the main form, so the row expected below shows that the rules
    // are read when the dialog opens.
    inst_.root.write("conf/Resources/TrapMailList.ini",
                     "[IP-10.0.0.9-All]\nIP Address=10.0.0.9\nAlarm Level=All\nAlarm Message=kept\n");
    netmgr::TTrapMailSetingForm d(nullptr, *form_->TrapMail, form_->ResourcePath);
    EXPECT_EQ(d.caption(), "Trap Mail Setting ");
    ASSERT_EQ(d.ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(d.ListView1->topLevelItem(0)->text(1), "All");
    EXPECT_TRUE(d.AlarmItervalCB->isChecked());
    EXPECT_FALSE(d.Button2->isEnabled());

    struct Step {
        std::function<void()> input;
        QPushButton* button;
        std::string message; // empty: added
    };
    // The inner lambda runs after this call has returned, so it copies its arguments; only d,
    // which outlives the steps, is held by reference. A level of -1 leaves the combo box with no
    // selection, and 2 is "Link Down", as the saved section name shows.
    auto ip = [&](const char* a, int level, const char* m) {
        return [&d, a, level, m] {
            d.IPEdit->setText(a);
            d.AlarmCBox->setCurrentIndex(level);
            d.AlarmMsgEdit->setText(m);
        };
    };
    auto oid = [&](const char* o, const char* a, const char* m) {
        return [&d, o, a, m] {
            d.OIDEdit->setText(o);
            d.IPAddEdit2->setText(a);
            d.AlarmMsgEdit2->setText(m);
        };
    };
    auto time = [&](const char* h, const char* m) {
        return [&d, h, m] {
            d.Edit2->setText(h);
            d.Edit3->setText(m);
        };
    };
    const std::vector<Step> steps = {
        {ip("", 2, "x"), d.Button1, "You should input IP Address"},
        {ip("1.2.3", 2, "x"), d.Button1, "IP Address From 1.0.0.0 To 223.255.255.255"},
        {ip("224.0.0.1", 2, "x"), d.Button1, "IP Address From 1.0.0.0 To 223.255.255.255"},
        {ip("10.0.0.5", -1, "x"), d.Button1, "You should select a alarm level"},
        {ip("10.0.0.5", 2, ""), d.Button1, "You should input the alarm message"},
        {ip("10.0.0.5", 2, "uplink"), d.Button1, ""},
        {ip("10.0.0.5", 2, "again"), d.Button1, "The IP existed already "},
        {ip("10.0.0.5", 0, "cold"), d.Button1, ""},
        {oid("", "", "x"), d.Button3, "You should input OID"},
        {oid("1.3.6", "0.1.2.3", "x"), d.Button3, "IP Address From 1.0.0.0 To 223.255.255.255"},
        {oid("1.3.6", "", ""), d.Button3, "You should input the alarm message"},
        {oid("1.3.6.1.2.1", "", "mib2"), d.Button3, ""},
        {oid("1.3.6.1.2.1", "10.0.0.5", "other"), d.Button3, "The OID existed already "},
        {time("", "5"), d.AddBtn, "You should input the hours"},
        {time("7", ""), d.AddBtn, "Please input the minutes"},
        {time("7", "5"), d.AddBtn, ""},
        {time("07", "05"), d.AddBtn, "The time existed already "},
    };
    for (const auto& step : steps) {
        plat::testing::ScriptedResponder r;
        if (!step.message.empty())
            ExpectMessage(r);
        // Cleared for each step, so that an empty list after the click means no message came and
        // the row was added.
        messages_.clear();
        step.input();
        step.button->click();
        EXPECT_EQ(messages_.empty() ? std::string() : messages_.back(), step.message);
    }
    // The edits refuse what cannot be an hour or a minute; the checks hold for what gets through.
    for (const char* refused : {"24", "3x", "99"}) {
        // validate() takes its text by non-const reference, hence the local copy. Invalid, unlike
        // Intermediate, means that further typing cannot make the text acceptable.
        QString hour = refused;
        int pos = 0;
        EXPECT_EQ(d.Edit2->validator()->validate(hour, pos), QValidator::Invalid) << refused;
    }
    // One row from the file and two added by the steps; with the single OID row they make the four
    // rules TrapMail holds after the save.
    EXPECT_EQ(d.ListView1->topLevelItemCount(), 3);
    EXPECT_EQ(d.ListView2->topLevelItem(0)->text(1), "All");
    EXPECT_EQ(d.ListView3->topLevelItem(0)->text(0), "07");

    // Interval "00" is refused and every row stays.
    d.Edit1->setText("00");
    {
        plat::testing::ScriptedResponder r;
        ExpectMessage(r);
        messages_.clear();
        d.BitBtn1->click();
        EXPECT_EQ(messages_, std::vector<std::string>{"Alarm interval should not be 0"});
    }
    EXPECT_EQ(d.ListView1->topLevelItemCount(), 3);
    d.show();
    plat::testing::grabToPng(d, plat::testing::outputDir() + "/trap_mail_setting.png");
    d.Edit1->setText("15");
    // With the interval off, the 15 just entered must not reach the file, which is why "Times" is
    // looked for and not found below.
    d.AlarmItervalCB->setChecked(false);
    EXPECT_FALSE(d.Edit1->isEnabled());
    d.BitBtn1->click();
    std::string text;
    ASSERT_TRUE(plat::readFile(form_->ResourcePath + "TrapMailList.ini", text));
    // The section name joins hour and minute with a dash, the time value with a colon; the OID
    // rule entered without an address is saved with "All".
    for (const char* line :
         {"[IP-10.0.0.9-All]", "Alarm Level=All", "[IP-10.0.0.5-Link Down]", "[OID-1.3.6.1.2.1-mib2]", "IP Address=All",
          "Set=Schedule", "[Schedule:07-05]", "time=07:05"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(text.find("Times"), std::string::npos);
    // The main window uses the new rules at once.
    EXPECT_EQ(form_->TrapMail->TrapMailAlarmList.size(), 4u);
    EXPECT_TRUE(form_->TrapMail->ScheduleMailOn);
    EXPECT_FALSE(form_->TrapMail->IntervalMailOn);

    // Neither box ticked: Disabled, no times.
    netmgr::TTrapMailSetingForm off(nullptr, *form_->TrapMail, form_->ResourcePath);
    EXPECT_FALSE(off.AlarmItervalCB->isChecked());
    off.AlarmScheduleCB->setChecked(false);
    EXPECT_FALSE(off.Edit2->isEnabled());
    off.BitBtn1->click();
    ASSERT_TRUE(plat::readFile(form_->ResourcePath + "TrapMailList.ini", text));
    EXPECT_NE(text.find("Set=Disabled"), std::string::npos);
    // The colon matters: it matches the section of a saved time such as "[Schedule:07-05]" but not
    // the mode line "Set=Schedule". The 07:05 entry is thus gone from the file once the schedule
    // is off.
    EXPECT_EQ(text.find("Schedule:"), std::string::npos);
    EXPECT_FALSE(form_->TrapMail->ScheduleMailOn);
}

} // namespace
