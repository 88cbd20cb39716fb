// Feeds arbitrary datagrams through the browser's receive path as an answer to a request of the
// rows of one table: the answer decode with its failure box text, the status of an agent error
// with its row, the values written into the rows by display type, the index rows decoded from the
// instance, and the status text.
#include <devlib/core/SnmpPdu.h>
#include <mib/browser/core/BrowserSession.h>

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using namespace devlib;

namespace {

// The one table that the session registers and each run reads, static so that its address stays
// valid. Index rows have an empty but non-null OID; only the closing empty row has a null one, and
// the loops over the table stop there.
OidDescriptor* Table()
{
    static OidDescriptor rows[] = {{"", "Index", CV_TYPE_INTEGER, CV_ACCESS_INDEX},
                                   {"", "Name", CV_TYPE_OCTETS, CV_ACCESS_INDEX},
                                   {"", "Mac", CV_TYPE_MAC, CV_ACCESS_INDEX},
                                   {"1.3.6.1.2.1.2.2.1.2", "Description", CV_TYPE_OCTETS, CV_ACCESS_READ},
                                   {"1.3.6.1.2.1.2.2.1.3", "Type", CV_TYPE_INTEGER, CV_ACCESS_READ},
                                   {"1.3.6.1.2.1.2.2.1.6", "Address", CV_TYPE_MAC, CV_ACCESS_READ},
                                   {"1.3.6.1.2.1.2.2.1.9", "Change", CV_TYPE_TIMETICKS, CV_ACCESS_READ},
                                   {"1.3.6.1.2.1.4.20.1.1", "Ip", CV_TYPE_IPADDRESS, CV_ACCESS_READ},
                                   {"1.3.6.1.2.1.1.2", "Object", CV_TYPE_OID, CV_ACCESS_READ},
                                   {"1.3.6.1.2.1.2.2.1.10", "Octets", CV_TYPE_COUNTER, CV_ACCESS_READ},
                                   {"1.3.6.1.2.1.2.2.1.7", "Status", CV_TYPE_BOOL, CV_ACCESS_READ},
                                   {"1.3.6.1.2.1.2.2.1.11", "Binary", CV_TYPE_BINARY, CV_ACCESS_READ},
                                   {"1.3.6.1.2.1.31.1.1.1.6", "Wide", CV_TYPE_UINT64, CV_ACCESS_READ},
                                   {}};
    return rows;
}

// Built on the first call and kept for all later inputs. The application object comes before the
// session, so it is also destroyed after it; it refers to argc and argv, which therefore have to
// be static too.
CvSnmpControl& Session()
{
    static int argc = 1;
    static char name[] = "browser_receive_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static std::unique_ptr<CvSnmpControl> session = [] {
        std::unique_ptr<CvSnmpControl> s = maskell::NewBrowserSession();
        s->RegisterTable(Table());
        return s;
    }();
    return *session;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CvSnmpControl& session = Session();
    OidDescriptor* table = Table();
    const int readable = CountRequestRows(table, SNMP_PDU_GET);

    SnmpPdu answer;
    // Before decoding, the answer gets the shape of a request for the table's readable rows.
    answer.varbinds.resize(size_t(readable));
    answer.varbindCount = uint16_t(readable);
    SnmpDecodeStep step = SnmpDecodeStep::None;
    int32_t status = 0;
    int32_t row = 0;
    std::string text;
    if (DecodeSnmpResponse(&answer, data, size, &step) != 0) {
        text = maskell::DecodeFailureText(step);
        status = maskell::kBrowserUnexpected;
    } else if (answer.errorStatus != 0) {
        status = answer.errorStatus;
        // The agent counts variable bindings, which leave out the index rows, so its error index
        // has to be turned into a table row.
        row = RowOfVarBindIndex(table, SNMP_PDU_GET, answer.errorIndex);
    } else {
        // The loop below trusts the decoded count as its bound on the vector, so a larger count
        // has to stop the run here.
        if (answer.varbindCount > answer.varbinds.size())
            __builtin_trap();
        size_t next = 0;
        std::string instance;
        int position = 0;
        // The position counts index rows as well, while next moves only with readable ones: the
        // first binding belongs to "Description" at position 3. The first row that fails ends the
        // loop and gives the status its row.
        for (OidDescriptor* r = table; r->oid && status == 0; ++r, ++position) {
            if (!(r->access & CV_ACCESS_READ))
                continue;
            // The answer may hold fewer bindings than the table has readable rows.
            if (next >= answer.varbindCount) {
                status = CVSNMP_EMPTY_PACKET;
                row = position;
                break;
            }
            const SnmpVarBind& vb = answer.varbinds[next++];
            // Taken from the first binding whose name gives a text, as the whole name including
            // the column's part.
            if (instance.empty())
                instance = SubidsToText(vb.name, vb.nameLength);
            if (int s = VarBindToText(*r, vb, session.Traits().types); s != 0) {
                status = s;
                row = position;
            }
        }
        // Runs after a failed row too, and with an empty instance if no binding gave one, so the
        // index decoding also meets short and unfitting input.
        for (OidDescriptor* r = table; r->oid; ++r)
            if (r->access == CV_ACCESS_INDEX)
                session.IndexToValue(*r, instance);
    }
    // Appended, since after a failed decode the text already holds that step's box text.
    text += FormatStatusText(session.Traits().statusTexts, status, row, table);
    // Each outcome, success included, has to give some text to show.
    if (text.empty())
        __builtin_trap();
    return 0;
}
