#pragma once
// Ties the three parsed tables together before an upload: every parameter that the assignments
// use must be defined, and every measuring point gets the parameter list of its assignment.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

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

// The parameter numbers of a ParTable, looked up without a scan: one check of a whole
// assignment table stays linear in its size.
class ParameterIndex {
 public:
  explicit ParameterIndex(const Bytes& par_table);
  bool Defined(std::string_view number) const;

 private:
  std::vector<std::uint64_t> numbers_;  // sorted keys of the record starts
};

// The records of a ZuoTable by their Messstellennummer. The first record of a number wins, as a
// scan from the table's start would find it. The table must outlive the index.
class AssignmentIndex {
 public:
  explicit AssignmentIndex(const Bytes& zuo_table);
  // As LookupAssignment.
  Bytes Lookup(std::string_view number, Ui& ui);

 private:
  struct Record {
    std::uint64_t number;  // the eight bytes as one key
    std::size_t list;      // start of the parameter groups
    std::size_t end;       // the record's closing 0
  };
  const Bytes& table_;
  std::vector<Record> records_;  // by number, records of one number in table order
  std::size_t next_ = 0;         // the record after the last one found
  // A record without its closing 0 ends the table: a number not found before it is a broken
  // table, not a missing assignment.
  bool broken_end_ = false;
};

// The MesTable with each point's parameter list inserted between its record's 0 and 255, or ""
// after the message that says why (or after the user cancelled a warning).
Bytes LinkTables(const Bytes& mes_table, const Bytes& zuo_table, Ui& ui);

// The parameter numbers assigned to a Messstellennummer as 4-digit groups; "" when there is no
// usable assignment (after a warning that the user accepted); kAssignmentCancelled when the user
// cancelled the missing-assignment warning.
Bytes LookupAssignment(std::string_view number, const Bytes& zuo_table, Ui& ui);

}  // namespace kv
