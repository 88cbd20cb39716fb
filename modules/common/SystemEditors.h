#pragma once
// The editors of the system pages the switch modules share: the system group (description,
// object identifier, uptime as static texts; contact, name, location as edits) and the five trap
// enable check boxes.
#include "FormDescription.h"

namespace modules {

extern const EditorSpec kSystemGroupEditors[];
extern const EditorSpec kTrapEnableEditors[];

} // namespace modules
