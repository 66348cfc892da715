#pragma once
// Every time-out and fixed pause of the program, in seconds of elapsed time (steady clock).
// Waits are built on base/wait.h and take their limits from here, so each number lives in one
// place.

namespace kv::timeouts {

// Dialogue line.
inline constexpr double kAnswer = 1.0;         // first answer to a call ("S"), modem answer
inline constexpr double kCharacterGap = 1.0;   // between two characters of one reply frame
inline constexpr double kProbeAnswer = 0.5;    // "A" to the probe's "S"
inline constexpr double kProbeIdentity = 1.0;  // the identity, from the same start as "A"
inline constexpr double kCyclicPause = 10.0;   // between two cyclic collective queries

// Update line.
inline constexpr double kUpdateAck = 5.0;       // "@UPDATEACK" + CR after the switch-over request
inline constexpr double kAdmission = 1.0;       // "A" admitting an announced block
inline constexpr double kBlockReply = 1.0;      // "V", "a", "b", "c", "W", "X"
inline constexpr double kLoadReply = 3.0;       // "L"
inline constexpr double kTablePageReply = 3.0;  // a table block "P"
inline constexpr double kKv2PageReply = 5.0;    // a KV II program page "P"
inline constexpr double kKv3PageReply = 10.0;   // a KV III program page "P"
inline constexpr double kEraseReply = 30.0;     // "2" (table memory), "0" and "1" (flash erase)

// Power monitor and modem.
inline constexpr double kPowerTick = 1.0;       // the monitor's timer interval
inline constexpr double kPowerLogEvery = 59.5;  // an unchanged power state is logged this often
inline constexpr double kDtrPulse = 1.0;        // DTR held low

}  // namespace kv::timeouts
