#pragma once
// Ties the three parsed tables together before an upload: every parameter that the assignments
// use must be defined, and every measuring point gets the parameter list of its assignment.

#include <string_view>

#include "base/bytes.h"
#include "base/ui.h"

namespace kv {

// What LookupAssignment gives when the user cancelled the missing-assignment warning.
inline constexpr std::string_view kAssignmentCancelled = "F";

// Whether every parameter number of the ZuoTable is defined in the ParTable. Shows the reason
// when not.
bool CheckAssignedParameters(const Bytes& par_table, const Bytes& zuo_table, Ui& ui);

// Whether a ParTable record carries the four-digit number.
bool ParameterDefined(std::string_view number, const Bytes& par_table);

// The MesTable with each point's parameter list inserted between its record's 0 and 255, or ""
// after the message that says why (or after the user cancelled a warning).
Bytes LinkTables(const Bytes& mes_table, const Bytes& zuo_table, Ui& ui);

// The parameter numbers assigned to a Messstellennummer as 4-digit groups; "" when there is no
// usable assignment (after a warning that the user accepted); kAssignmentCancelled when the user
// cancelled the missing-assignment warning.
Bytes LookupAssignment(std::string_view number, const Bytes& zuo_table, Ui& ui);

}  // namespace kv
