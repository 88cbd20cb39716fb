#include "WalkForm.h"

#include <mib/snmptools/snmpreq/CvSNMPSession.h>
#include <mib/snmptools/snmpreq/FixedTimeout.h>
#include <plat/Controls.h>
#include <plat/ListView.h>
#include <plat/MessageWindow.h>
#include <plat/QtText.h>
#include <plat/WalkOrder.h>
#include <plat/db/Dataset.h>
#include <plat/snmppp/Snmp.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace snmpwalk {

using namespace snmppp;

namespace {

constexpr const char* kWalkEngineId = "snmpWalk";
constexpr qint64 kEventsInterval = 50; // ms
constexpr qint64 kRowsInterval = 250;  // ms
constexpr int kValueColumn = 1;
constexpr int kWidestValueColumn = 4096; // px: a value beyond it (a long octet string) is shown cut

// Inside the subtree: the start OID is a prefix of the binding's OID by whole sub-identifiers.
bool InSubtree(const Oid& start, const Oid& oid)
{
    return oid.len() >= start.len() && oid.nCompare(start.len(), start) == 0;
}

} // namespace

TWalk_Form::TWalk_Form(QWidget* owner, WalkContext context) : plat::Form(owner), ctx_(std::move(context))
{
    setObjectName("Walk_Form");
    setCaption("Walk_Form");
    setPosition(plat::poMainFormCenter);
    resize(780, 460);
    auto* layout = new QVBoxLayout(client());
    layout->setContentsMargins(0, 0, 0, 0);
    ListView1 = plat::newReportList(client(), "ListView1");
    ListView1->addColumn("OID", 250);
    ListView1->addColumn("Value", 480);
    layout->addWidget(ListView1, 1);
    auto* panel = new QWidget(client());
    panel->setObjectName("Panel1");
    auto* buttons = new QHBoxLayout(panel);
    buttons->addStretch(1);
    BT_Stop = new QPushButton("Stop", panel);
    BT_Stop->setObjectName("BT_Stop");
    BT_Close = new QPushButton("Close", panel);
    BT_Close->setObjectName("BT_Close");
    buttons->addWidget(BT_Stop);
    buttons->addWidget(BT_Close);
    layout->addWidget(panel);
    StatusBar1 = new plat::StatusBar(this);
    setStatusBar(StatusBar1);
    for (int w : {100, 200, 100, -1})
        StatusBar1->addPanel(w);

    connect(BT_Stop, &QPushButton::clicked, this, [this] {
        walkRunning_ = false;
        BT_Stop->setEnabled(false);
    });
    connect(BT_Close, &QPushButton::clicked, this, [this] { closeForm(); });

    const int version = ctx_.snmp.security.version;
    ShowWalkStatus(1, version == 0   ? "Access Mode : SNMP V1"
                      : version == 1 ? "Access Mode : SNMP V2c"
                                     : "Access Mode : SNMP V3");
    ShowWalkStatus(2, "Port : " + std::to_string(ctx_.snmp.device.port));
    std::string module, node;
    if (ctx_.selection && ctx_.selection(module, node))
        setCaption(caption() + "    Node : " + node);

    OnActivate = [this](QObject*) {
        if (activated_)
            return;
        activated_ = true;
        walkState_ = Walking;
        walkRunning_ = true;
        BT_Stop->setEnabled(true);
        ObjectLimit = 100000000;
        // After the activation has returned: the window is up while it walks.
        walkPending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                walkPending_ = false;
                RunWalk();
            },
            Qt::QueuedConnection);
    };
    OnClose = [this](QObject*, plat::CloseAction& action) {
        // A program asked to end stops the walk itself.
        if (walkRunning_ && !plat::sessionEnding()) {
            ShowWalkStatus(3, "Process is running, please click Stop button first!");
            action = plat::caNone;
            return;
        }
        if (inWalk_) {
            // Asked for from the walk's own message processing: freed once the walk returns.
            freeAfterWalk_ = true;
            action = plat::caHide;
            return;
        }
        action = plat::caFree;
    };
    doCreate();
}

TWalk_Form::~TWalk_Form() = default;

void TWalk_Form::OwnerClosing()
{
    if (inWalk_) {
        freeAfterWalk_ = true;
        hide();
    } else {
        deleteLater();
    }
}

void TWalk_Form::ShowWalkStatus(int panel, const std::string& text)
{
    ShowRows();
    StatusBar1->panel(panel)->setText(text);
    // The walk's messages run over several lines; the panel shows their start, the tip all of them.
    if (panel == 3)
        StatusBar1->panel(3)->setToolTip(plat::toQ(text));
    StatusBar1->panel(0)->setText("Count : " + std::to_string(ListView1->items().count()));
}

void TWalk_Form::ShowRows()
{
    if (pendingRows_.empty())
        return;
    WidenValueColumn();
    ListView1->items().addItems(std::move(pendingRows_));
    pendingRows_.clear();
    StatusBar1->panel(0)->setText("Count : " + std::to_string(ListView1->items().count()));
}

void TWalk_Form::WidenValueColumn()
{
    // Measuring a text is costly: a value too short to widen the column even were each of its
    // bytes the font's widest character is passed over.
    const int start = ListView1->columnWidth(kValueColumn);
    int width = start;
    const int padding = ListView1->widthForText(std::string());
    const int widest = ListView1->reportView()->fontMetrics().maxWidth();
    for (const plat::NewListItem& row : pendingRows_) {
        if (row.subItems.empty() || width >= kWidestValueColumn)
            continue;
        const std::string& value = row.subItems.front();
        if (padding + static_cast<int>(std::min<size_t>(value.size(), kWidestValueColumn)) * widest <= width)
            continue;
        width = std::max(width, std::min(ListView1->widthForText(value), kWidestValueColumn));
    }
    if (width != start)
        ListView1->setColumnWidth(kValueColumn, width);
}

void TWalk_Form::Fail()
{
    BT_Stop->setEnabled(false);
    walkState_ = Failed;
}

bool TWalk_Form::LookupStartOid(const std::string& node, std::string& oid)
{
    std::string module, selected;
    if (ctx_.selection)
        ctx_.selection(module, selected);
    if (module.empty()) {
        ShowWalkStatus(3, "Query Failed!");
        walkState_ = Failed;
        return false;
    }
    plat::db::Query q(ctx_.db);
    q.setSql("SELECT * FROM " + plat::db::quoteIdentifier(module) + " WHERE StrComp(Label, :l, 0) = 0");
    q.paramByName("l").setValue(node);
    q.open();
    q.first();
    if (q.eof() || q.fieldByName("OID").isNull() || q.fieldByName("OID").asString().empty()) {
        // A node without a row has no OID to start from: nothing is sent.
        ShowWalkStatus(3, "Query Failed!");
        walkState_ = Failed;
        return false;
    }
    oid = q.fieldByName("OID").asString();
    return true;
}

// What one walk works with, from its start to its end.
struct TWalk_Form::Walk {
    explicit Walk(TWalk_Form* form) : self(form) {}
    QPointer<TWalk_Form> self;
    UdpAddress address;
    Oid startOid;
    std::string asked; // the last OID asked for, or listed
    std::unique_ptr<Snmp> session;
    std::unique_ptr<SnmpTarget> target;
    Pdu pdu;
    unsigned long requests = 0;
    unsigned long objects = 0;
    QElapsedTimer sinceEvents;
    qint64 eventsInterval = kEventsInterval;
    QElapsedTimer sinceRows; // since the list last took in rows (not started before the first)

    std::string Totals(const char* between) const
    {
        return "Total # of Requests = " + std::to_string(requests) + between +
               "Total # of Objects  = " + std::to_string(objects);
    }
};

void TWalk_Form::RunWalk()
{
    inWalk_ = true;
    struct Leave {
        QPointer<TWalk_Form> w;
        ~Leave()
        {
            if (!w)
                return;
            w->inWalk_ = false;
            w->walkRunning_ = false;
            if (w->freeAfterWalk_)
                w->deleteLater();
        }
    } leave{this};

    walkRunning_ = false;
    Walk walk(this);
    if (!ResolveStart(walk) || !OpenSession(walk))
        return;
    ListView1->items().clear();
    QCoreApplication::processEvents();
    if (!walk.self)
        return;
    walkRunning_ = true;
    WalkAnswers(walk);
}

bool TWalk_Form::ResolveStart(Walk& walk)
{
    const std::string agentText = ctx_.agentText ? ctx_.agentText() : std::string();
    walk.address = UdpAddress(agentText);
    if (!walk.address.valid()) {
        ShowWalkStatus(3, "Invalid Address or DNS Name, " + agentText);
        Fail();
        return false;
    }
    std::string module, node;
    if (!ctx_.selection || !ctx_.selection(module, node)) {
        Fail();
        return false;
    }
    std::string startText;
    try {
        if (!LookupStartOid(node, startText)) {
            Fail();
            return false;
        }
    } catch (const std::exception&) {
        ShowWalkStatus(3, "Initial oid Table error!");
        Fail();
        freeAfterWalk_ = true;
        hide();
        return false;
    }
    walk.startOid = Oid(startText);
    walk.asked = walk.startOid.get_printable();
    return true;
}

bool TWalk_Form::OpenSession(Walk& walk)
{
    const cvsnmp::CvSNMPSecurity& sec = ctx_.snmp.security;
    const cvsnmp::CvSNMPScope& scope = ctx_.snmp.scope;
    // A walk without the community or user name its version needs says so and sends nothing.
    if (const cvsnmp::CvSNMPErrorCode missing = cvsnmp::CvSNMPMissingSetting(sec, false)) {
        ShowWalkStatus(3, cvsnmp::CvSNMPErrorText(missing));
        Fail();
        return false;
    }
    walk.address.set_port(ctx_.snmp.device.port);

    int status = 0;
    walk.session = std::make_unique<Snmp>(status);
    if (status != 0) {
        ShowWalkStatus(3, "Session Create Fail, ");
        Fail();
        return false;
    }
    walk.pdu += Vb(walk.startOid);
    if (sec.version == 0 || sec.version == 1) {
        auto c = std::make_unique<CTarget>(walk.address);
        c->set_version(sec.version == 0 ? version1 : version2c);
        c->set_readcommunity(sec.readCommunity.c_str());
        walk.target = std::move(c);
    } else {
        auto u = std::make_unique<UTarget>(walk.address);
        u->set_version(version3);
        u->set_security_model(SNMP_SECURITY_MODEL_USM);
        u->set_security_name(sec.securityName.c_str());
        walk.pdu.set_security_level(sec.securityLevel);
        walk.pdu.set_context_name(scope.contextName.c_str());
        walk.pdu.set_context_engine_id(scope.contextEngineId.c_str());
        walk.target = std::move(u);
    }
    // Three seconds a try, and one retry.
    walk.target->set_retry(1);
    walk.target->set_timeout(std::uint32_t(cvsnmp::FixedTimeoutSeconds(3)) * 100);
    if (sec.version != 0 && sec.version != 1)
        return StartEngine(*walk.session, sec);
    return true;
}

bool TWalk_Form::StartEngine(Snmp& session, const cvsnmp::CvSNMPSecurity& sec)
{
    const std::string bootFile = cvsnmp::CvSNMPBootFilePath(snmpStateDir());
    unsigned boots = 0;
    const int got = getBootCounter(bootFile, kWalkEngineId, boots);
    if (got < SNMPv3_FILEOPEN_ERROR) {
        ShowWalkStatus(3, "Error loading snmpEngineBoots counter: " + std::to_string(got));
        Fail();
        return false;
    }
    if (got != SNMPv3_OK)
        boots = 0;
    ++boots;
    if (int saved = saveBootCounter(bootFile, kWalkEngineId, boots); saved != SNMPv3_OK) {
        ShowWalkStatus(3, "Error saving snmpEngineBoots counter: " + std::to_string(saved));
        Fail();
        return false;
    }
    mpInit(&session, kWalkEngineId, boots);
    usmAddUserName(sec.securityName.c_str(), sec.authProtocol, sec.privProtocol, sec.authPassword.c_str(),
                   sec.privPassword.c_str());
    return true;
}

void TWalk_Form::WalkAnswers(Walk& walk)
{
    walk.sinceEvents.start();
    while (WalkOn(walk)) {}
    // Whatever ended the walk, the list holds every row received.
    if (walk.self)
        ShowRows();
}

bool TWalk_Form::WalkOn(Walk& walk)
{
    const int st = walk.session->get_bulk(walk.pdu, *walk.target, 0, 10);
    if (st != 0) {
        EndWithStatus(walk, st);
        return false;
    }
    if (!HandleEvents(walk))
        return false;
    if (!walkRunning_ || plat::sessionEnding()) {
        walkState_ = Stopped;
        BT_Stop->setEnabled(false);
        return false;
    }
    if (walk.objects > ObjectLimit) {
        End(Finished);
        return false;
    }
    ++walk.requests;
    return ListAnswer(walk);
}

void TWalk_Form::EndWithStatus(const Walk& walk, int status)
{
    if (!walkRunning_ || status == SNMP_CLASS_SHUTDOWN) {
        // Stopped, or the program is ending: the request was given up, the agent did not fail.
        walkState_ = Stopped;
        BT_Stop->setEnabled(false);
    } else if (status == SNMP_ERROR_NO_SUCH_NAME) {
        End(Finished);
    } else {
        ShowWalkStatus(3, "Error, " + Snmp::error_msg(status) + "\n" + walk.Totals(""));
        End(Failed);
    }
}

bool TWalk_Form::HandleEvents(Walk& walk)
{
    // Pending window messages (Stop, Close, repainting the list) are handled between requests,
    // though not after every answer: a repaint costs more than an answer from a fast agent, so
    // they wait until ten times the last round's cost has passed, 50 ms at least. Stop is thus
    // seen within a fraction of a second.
    if (walk.sinceEvents.elapsed() < walk.eventsInterval)
        return true;
    // The list takes in the rows received meanwhile a few times a second, the first ones at once:
    // each time it does, it lays itself out and repaints whole.
    if (!pendingRows_.empty() && (!walk.sinceRows.isValid() || walk.sinceRows.elapsed() >= kRowsInterval)) {
        ShowRows();
        walk.sinceRows.start();
    }
    QElapsedTimer cost;
    cost.start();
    QCoreApplication::processEvents();
    if (!walk.self)
        return false;
    walk.eventsInterval = std::max<qint64>(kEventsInterval, 10 * cost.elapsed());
    walk.sinceEvents.restart();
    return true;
}

bool TWalk_Form::ListAnswer(Walk& walk)
{
    Pdu& pdu = walk.pdu;
    const int count = pdu.get_vb_count();
    for (int i = 0; i < count; ++i) {
        const Vb& vb = pdu.vb(i);
        if (pdu.get_type() == sNMP_PDU_REPORT) {
            pendingRows_.push_back({vb.get_printable_oid(), {vb.get_printable_value()}});
            ShowWalkStatus(0, std::string());
            End(Failed);
            return false;
        }
        if (vb.get_syntax() == sNMP_SYNTAX_ENDOFMIBVIEW || !InSubtree(walk.startOid, vb.get_oid())) {
            // The end of the agent's view or of the subtree.
            if (vb.get_syntax() == sNMP_SYNTAX_ENDOFMIBVIEW && InSubtree(walk.startOid, vb.get_oid()))
                ++walk.objects;
            ShowWalkStatus(3, "End of MIB Reached\n" + walk.Totals("\n"));
            End(Finished);
            return false;
        }
        // Each object must come after the one before it (the first after the one asked about):
        // an agent that loops back to an earlier row or repeats one would be walked for ever.
        std::string oid = vb.get_printable_oid();
        if (!plat::walkMovesOn(walk.asked, oid)) {
            ShowWalkStatus(3, std::string(plat::kNoNewRowText) + "\n" + walk.Totals("\n"));
            End(Finished);
            return false;
        }
        ++walk.objects;
        // The row takes the texts made for it; the OID asked keeps its room from row to row.
        walk.asked.assign(oid);
        plat::NewListItem& row = pendingRows_.emplace_back();
        row.caption = std::move(oid);
        row.subItems.push_back(vb.get_printable_value());
    }
    if (count == 0) {
        // An answer without bindings cannot move the walk on.
        ShowWalkStatus(3, "End of MIB Reached\n" + walk.Totals("\n"));
        End(Finished);
        return false;
    }
    const Vb last = pdu.vb(count - 1);
    pdu.set_vblist(&last, 1);
    return true;
}

void TWalk_Form::End(State state)
{
    walkState_ = state;
    walkRunning_ = false;
    BT_Stop->setEnabled(false);
}

} // namespace snmpwalk
