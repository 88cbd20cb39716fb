// The Vadra client against Vadra responders in the hosts of the private test network: discovery
// by three devices, bad replies and statuses, get and set over every value type, sequence numbers,
// time-outs, error texts and the close wait of the owning form.
#include "ProbeSupport.h"

#include <netmgr/discovery/PingControl.h>
#include <netmgr/discovery/probe/CvVadraControl.h>
#include <plat/Form.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace netmgr::discovery;
using namespace probetest;
using namespace std::chrono_literals;

namespace {

const devlib::OidLabel kStateLabels[] = {{1, "Enabled"}, {2, "Disabled"}, {}};
const devlib::OidLabel kAuthLabels[] = {{0, "Open System", "open"}, {0, "Shared Key", "shared"}, {}};

struct Seen {
    CvVadraError result;
    std::map<std::string, std::string> values; // the table's value texts at the time of the call
    uint64_t at = 0;
};

struct Collector {
    std::vector<Seen> list;
    CvVadraHandler handler()
    {
        return [this](const CvVadraError& r, VadraEntry* table) {
            Seen s{r, {}, plat::tickCount64()};
            for (VadraEntry* e = table; e->name; ++e) {
                s.values[e->name] = e->value;
                for (VadraSubEntry* sub = e->subs; sub && sub->name; ++sub)
                    s.values[sub->name] = sub->value;
            }
            list.push_back(std::move(s));
        };
    }
};

} // namespace

class VadraTest : public ProbeNetworkTest {
protected:
    VadraSubEntry discoverySubs_[5] = {{"Module Name", 1, kVadraString},
                                       {"Mac Address", 2, kVadraMac},
                                       {"IP Address", 3, kVadraIpAddress},
                                       {"Netmask", 4, kVadraIpAddress},
                                       {}};
    VadraEntry discovery_[2] = {{"Discovery", 0, 0, kVadraAsked, nullptr, discoverySubs_}, {}};
    static constexpr uint8_t kBoth = kVadraAsked | kVadraWritten;
    VadraEntry every_[7] = {{"Channel", 10, kVadraByte, kBoth},
                            {"State", 11, kVadraInt32, kBoth, kStateLabels},
                            {"Auth", 12, kVadraString, kBoth, kAuthLabels},
                            {"Gateway", 13, kVadraIpAddress, kBoth},
                            {"Peer MAC", 14, kVadraMac, kBoth},
                            {"Key", 15, kVadraBytes, kBoth},
                            {}};
    const std::vector<std::string> everyAttrs_ = {"--attr", "10:byte:-5",          "--attr", "11:int32:2",
                                                  "--attr", "12:string:shared",    "--attr", "13:ip:192.168.77.254",
                                                  "--attr", "14:mac:00a0c9123456", "--attr", "15:bytes:deadbeef"};
};

TEST_F(VadraTest, DiscoveryByThreeDevicesThenTimeout)
{
    VadraResponder d11(*network_, 11, "0011223344AA", {"--module", "VSM-7421G"});
    VadraResponder d12(*network_, 12, "0011223344bb", {"--module", "VSM-9000", "--netmask", "255.255.0.0"});
    VadraResponder d13(*network_, 13, "0011223344CC", {"--module", "Skylane AP"});
    CvVadraControl vadra;
    vadra.AddRequestTable(discovery_);
    ASSERT_EQ(0, vadra.SetTimeout(6000));
    Collector c;
    const uint64_t sent = plat::tickCount64();
    // The time this thread ran or waited of its own accord; not the time a busy machine kept it
    // from a processor, which would make the time-out late without the control's fault.
    const orvtest::ThreadClock own;
    ASSERT_EQ(0, vadra.SendRequest(discovery_, kVadraDiscovery, c.handler()));
    // The first discovery request of a control, with the empty password.
    EXPECT_EQ("092B133801000024000010008DBD873E818E1FFE83B47F228DF585B50000000000000100",
              devlib::BinaryToHexText(vadra.LastRequest().data(), vadra.LastRequest().size()));
    ASSERT_TRUE(pumpUntil([&] { return !c.list.empty() && c.list.back().result.code == kVadraTimeout; }, 60s));
    const auto told = own.unqueued();
    ASSERT_EQ(4u, c.list.size());
    std::map<std::string, std::map<std::string, std::string>> byMac;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(0, c.list[i].result.code);
        EXPECT_EQ("Ok!", c.list[i].result.text);
        byMac[c.list[i].values["Mac Address"]] = c.list[i].values;
    }
    ASSERT_EQ(3u, byMac.size());
    EXPECT_EQ("VSM-7421G", byMac["0011223344AA"]["Module Name"]);
    EXPECT_EQ("192.168.77.11", byMac["0011223344AA"]["IP Address"]);
    EXPECT_EQ("255.255.255.0", byMac["0011223344AA"]["Netmask"]);
    EXPECT_EQ("VSM-9000", byMac["0011223344BB"]["Module Name"]);
    EXPECT_EQ("255.255.0.0", byMac["0011223344BB"]["Netmask"]);
    EXPECT_EQ("192.168.77.13", byMac["0011223344CC"]["IP Address"]);
    EXPECT_EQ("Timeout!", c.list[3].result.text);
    EXPECT_GE(c.list[3].at - sent, 6000u);
    EXPECT_LT(told, 6500ms);
    EXPECT_EQ(0u, vadra.PendingCount());
    for (auto* d : {&d11, &d12, &d13})
        EXPECT_EQ("", d->errors());
}

TEST_F(VadraTest, BadRepliesStatusesAndEveryValueType)
{
    std::vector<std::string> args = {"--password", "s3cret", "--replies",
                                     "badport+badlength+badmagic+badseq+othermac;order;overrun;"
                                     "status1;status2;status3;status5;ok"};
    args.insert(args.end(), everyAttrs_.begin(), everyAttrs_.end());
    VadraResponder device(*network_, 11, "0011223344AA", args);
    CvVadraControl vadra;
    vadra.AddRequestTable(every_);
    vadra.SetTarget("0011223344AA", "s3cret");
    vadra.SetTimeout(600);
    auto request = [&](uint8_t type) {
        Collector c;
        EXPECT_GE(vadra.SendRequest(every_, type, c.handler()), 0);
        EXPECT_TRUE(pumpUntil([&] { return !c.list.empty(); }, 60s));
        pumpFor(50ms);
        EXPECT_EQ(1u, c.list.size());
        return c.list.empty() ? Seen{} : c.list.front();
    };

    // Another source port, a length field that is not the size, a wrong magic, an unknown
    // sequence and another device's MAC are all dropped: the get request expires.
    Seen dropped = request(kVadraGet);
    EXPECT_EQ(kVadraTimeout, dropped.result.code);
    EXPECT_EQ("0011223344AA", dropped.result.mac);
    vadra.SetTimeout(60000); // the rest are answered: a busy machine must not time them out first

    struct Case {
        int code;
        const char* text;
    };
    for (const Case& c :
         {Case{kVadraBadPacket, "Bad Packet!"}, Case{kVadraBadPacket, "Bad Packet!"},
          Case{kVadraPasswordError, "Password Error!"}, Case{kVadraNotDone, "Not Done!"},
          Case{kVadraBadRequestType, "Bad Request Type!"}, Case{kVadraUnknownStatus, "Unknown Error!"}}) {
        Seen s = request(kVadraGet);
        EXPECT_EQ(c.code, s.result.code) << c.text;
        EXPECT_EQ(c.text, s.result.text);
        EXPECT_EQ(kVadraGet, s.result.requestType);
    }

    Seen got = request(kVadraGet);
    ASSERT_EQ(0, got.result.code);
    EXPECT_EQ("-5", got.values["Channel"]);
    EXPECT_EQ("Disabled", got.values["State"]);
    EXPECT_EQ("Shared Key", got.values["Auth"]);
    EXPECT_EQ("192.168.77.254", got.values["Gateway"]);
    EXPECT_EQ("00A0C9123456", got.values["Peer MAC"]);
    EXPECT_EQ("DEADBEEF", got.values["Key"]);
    EXPECT_EQ(0, vadra.Outstanding());

    every_[0].value = "11";
    every_[1].value = "Enabled";
    every_[2].value = "Open System";
    every_[3].value = "10.1.2.3";
    every_[4].value = "0011223344ff";
    every_[5].value = "0102AB";
    EXPECT_EQ(0, request(kVadraSet).result.code);

    auto seen = device.requests();
    ASSERT_EQ(9u, seen.size());
    // The get requests ask for every entry by id, length 3 and no value.
    EXPECT_EQ("5 ", seen[0].substr(0, 2));
    EXPECT_EQ("0a00030b00030c00030d00030e00030f0003", seen[0].substr(2 + 72));
    EXPECT_EQ("3 ", seen[8].substr(0, 2));
    EXPECT_EQ("0a00040b"
              "0b000700000001"
              "0c00076f70656e"
              "0d00070a010203"
              "0e00090011223344ff"
              "0f000601"
              "02ab",
              seen[8].substr(2 + 72));
    EXPECT_EQ("", device.errors());
}

TEST_F(VadraTest, RequestsRefusedBeforeSending)
{
    // The tables outlive the control: it empties the value texts of its tables when it goes.
    VadraEntry odd[] = {{"Odd", 20, 9, kVadraWritten}, {}};
    VadraEntry badIp[] = {{"Gateway", 13, kVadraIpAddress, kVadraWritten}, {}};
    CvVadraControl vadra;
    badIp[0].value = "10.1.2"; // the table's value texts are emptied when it is registered
    EXPECT_EQ(kVadraNoMemory, vadra.SendRequest(odd, kVadraSet, nullptr)); // not registered
    vadra.AddRequestTable(odd);
    vadra.AddRequestTable(badIp);
    badIp[0].value = "10.1.2";
    EXPECT_EQ(kVadraBadValueType, vadra.SendRequest(odd, kVadraSet, nullptr));
    EXPECT_EQ(kVadraBadValueType, vadra.SendRequest(badIp, kVadraSet, nullptr));
    EXPECT_EQ(kVadraBadRequestType, vadra.SendRequest(odd, 2, nullptr));
    EXPECT_EQ(0, vadra.Outstanding());
    EXPECT_EQ(0u, vadra.PendingCount());

    EXPECT_EQ(kVadraBadTimeout, vadra.SetTimeout(29));
    EXPECT_EQ(1000u, vadra.Timeout());
    EXPECT_EQ(0, vadra.SetTimeout(30));
    EXPECT_EQ(30u, vadra.Timeout());

    // Sequence numbers count from 0 and wrap: the 257th request uses 0 again.
    vadra.AddRequestTable(discovery_);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(i, vadra.SendRequest(discovery_, kVadraDiscovery, nullptr));
    EXPECT_EQ(0, vadra.SendRequest(discovery_, kVadraDiscovery, nullptr));

    struct Text {
        int code;
        const char* text;
    };
    for (const Text& t :
         {Text{0, "Ok!"}, Text{-1, "No Memory!"}, Text{-2, "Bad timeout value.It should be more than 30 !"},
          Text{-3, "Password Error!"}, Text{-4, "Not Done!"}, Text{-5, "Bad Request Type!"},
          Text{-6, "Bad Attribute Value Type!"}, Text{-7, "Socket Not Ready! Please check if the network is ready."},
          Text{-8, "Socket: Read/Write Error!"}, Text{-9, "Timeout!"}, Text{-10, "Bad Packet!"},
          Text{-11, "Unknown Error!"}, Text{7, "Unknown Error!"}}) {
        CvVadraError e;
        e.code = t.code;
        EXPECT_EQ(t.text, vadra.GetErrorText(e));
    }
}

TEST_F(VadraTest, ClosingFormWaitsForGetAndSetAtMostThirtySeconds)
{
    plat::Form form;
    CvVadraControl vadra;
    HookFormClose(form, vadra);
    vadra.AddRequestTable(every_);
    vadra.SetTarget("EEEEEEEEEEEE", "");
    vadra.SetTimeout(700);
    ASSERT_GE(vadra.SendRequest(every_, kVadraGet, nullptr), 0);
    ASSERT_EQ(1, vadra.Outstanding());
    auto start = std::chrono::steady_clock::now();
    form.closeForm();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(0, vadra.Outstanding());
    EXPECT_GE(ms, 650);
    EXPECT_LT(ms, 10000); // ended by the request's time-out, far from the 30 s the close would wait

    // A request that outlives the close wait: the wait ends after 30 s of the clock.
    CvVadraControl slow;
    slow.AddRequestTable(every_);
    slow.SetTimeout(120000);
    ASSERT_GE(slow.SendRequest(every_, kVadraGet, nullptr), 0);
    const uint64_t base = plat::tickCount64();
    int reads = 0;
    plat::setTickSource([&] { return base + (++reads > 5 ? 30000u : 0u); });
    EXPECT_FALSE(slow.CloseWait());
    plat::setTickSource({});
    EXPECT_EQ(1, slow.Outstanding());
}
