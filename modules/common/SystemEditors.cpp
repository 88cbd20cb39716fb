/*
 * Holds two constant tables that describe form editors as data, each entry giving a number, a kind
 * of editor, an object name and a caption. The header declares both arrays without a size, so code
 * using them cannot take their length and the empty last entry marks the end.
 */
#include "SystemEditors.h"

namespace modules {

const EditorSpec kSystemGroupEditors[] = {{0, EditorKind::Static, "ST_SystemDescription", "System Description"},
                                          {1, EditorKind::Static, "ST_SystemObjectID", "System Object ID"},
                                          {2, EditorKind::Static, "ST_SystemUptime", "System Uptime"},
                                          {3, EditorKind::Edit, "ED_SystemContact", "System Contact"},
                                          {4, EditorKind::Edit, "ED_SystemName", "System Name"},
                                          {5, EditorKind::Edit, "ED_SystemLocation", "System Location"},
                                          {}};
// The numbers start again from 0, as they count within this table alone. New entries belong before
// the empty one.
const EditorSpec kTrapEnableEditors[] = {{0, EditorKind::Check, "CK_AuthenticationFail", "Authentication Fail Trap"},
                                         {1, EditorKind::Check, "CK_PortPartition", "Port Partition Trap"},
                                         {2, EditorKind::Check, "CK_SpanningTreeRoot", "Spanning Tree Root Trap"},
                                         {3, EditorKind::Check, "CK_TopologyChanged", "Topology Changed Trap"},
                                         {4, EditorKind::Check, "CK_LinkChanged", "Link Changed Trap"},
                                         {}};

} // namespace modules
