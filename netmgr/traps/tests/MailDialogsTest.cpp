// The trap mail dialogs offscreen, driven as a user drives them.
#include "TrapMailForms.h"

#include <MainForm.h>
#include <SmallDialogs.h>
#include <TestInstallation.h>

#include <plat/Controls.h>
#include <plat/Paths.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class TrapMailDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::testing::ensureApplication();
        plat::testing::ScriptedResponder r;
        r.onModal([](QWidget&) {}, "FindWaitingForm");
        form_ = std::make_unique<netmgr::TmainForm>(inst_.db);
        form_->showForm();
        form_->FormActivate();
    }
    // Queues a TMessageForm answer that records its text.
    void ExpectMessage(plat::testing::ScriptedResponder& r)
    {
        r.onModal(
            [this](QWidget& w) {
                messages_.push_back(static_cast<netmgr::TMessageForm&>(w).Label1->text().toStdString());
                plat::testing::clickButton(w, "Yes");
            },
            "MessageForm");
    }
    netmgrtest::Installation inst_;
    std::unique_ptr<netmgr::TmainForm> form_;
    std::vector<std::string> messages_;
};

TEST_F(TrapMailDialogsTest, SmtpSettingsRequiredFieldsAndMailIni)
{
    netmgr::TSMTPSettingForm dialog(nullptr, *form_);
    EXPECT_EQ(dialog.caption(), "Trap Mail SMTP Setting ");
    EXPECT_FALSE(dialog.BitBtn1->isEnabled());
    EXPECT_TRUE(dialog.Button1->isEnabled());
    EXPECT_EQ(dialog.edtAccount->text().toStdString(), "login_account");
    EXPECT_EQ(dialog.edtPassword->text().toStdString(), "quillmer");
    EXPECT_EQ(dialog.cboAuthType->currentIndex(), 0);
    dialog.show();
    plat::testing::grabToPng(dialog, plat::testing::outputDir() + "/smtp_setting.png");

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
        const QString kept = edit->text();
        plat::testing::typeText(edit, edit == dialog.edtPassword ? "" : "  ");
        EXPECT_TRUE(dialog.BitBtn1->isEnabled());
        plat::testing::ScriptedResponder r;
        ExpectMessage(r);
        dialog.BitBtn1->click();
        ASSERT_FALSE(messages_.empty());
        EXPECT_EQ(messages_.back(), message);
        EXPECT_FALSE(plat::fileExists(form_->ResourcePath + "Mail.ini"));
        edit->setText(kept);
    }

    plat::testing::typeText(dialog.SMTPPort, "0025");
    plat::testing::typeText(dialog.edtPassword, "   ");   // blanks pass
    plat::testing::typeText(dialog.CCMailEdit, "");
    dialog.cboAuthType->setCurrentIndex(1);
    dialog.BitBtn1->click();
    EXPECT_FALSE(dialog.BitBtn1->isEnabled());
    const std::string path = form_->ResourcePath + "Mail.ini";
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string text;
    ASSERT_TRUE(plat::readFile(path, text));
    for (const char* key : {"ServerName=smtp.example.com", "ServerPort=0025", "ServerUser=login_account",
                            "UserName=Name", "SMTPAuthenticationType=1", "PersonalEmail=sender@example.com",
                            "TrapEmail=admin@example.com", "CCEmail="})
        EXPECT_NE(text.find(key), std::string::npos) << key << "\n" << text;
    EXPECT_NE(text.find("ServerPassword=gcm1:"), std::string::npos);
    EXPECT_EQ(form_->Smtp.serverPort, 25);
    EXPECT_EQ(form_->Smtp.serverPassword, "   ");
    EXPECT_EQ(form_->Smtp.authType, 1);

    // Opened again, the dialog shows what was set (the port as a number).
    netmgr::TSMTPSettingForm again(nullptr, *form_);
    EXPECT_EQ(again.SMTPPort->text().toStdString(), "25");
    EXPECT_EQ(again.edtPassword->text().toStdString(), "   ");
    EXPECT_EQ(again.cboAuthType->currentIndex(), 1);
    EXPECT_FALSE(again.BitBtn1->isEnabled());
}

} // namespace
