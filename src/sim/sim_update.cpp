// Update mode of the simulated Kelvane: the block receiver and the blocks of table uploads and
// program updates.
//
// On the update line the PC announces every block with "S"; the device admits it with "A" and
// then takes the block: letter, 0x13, 0x58, 0x00, address high, address low, data length modulo
// 256, a check byte that makes the eight add up to 0 modulo 256, then the data (a "P" block with
// length 0 carries 256 bytes). A header that does not add up, or whose fixed bytes are wrong, is
// refused with "N" after its data, and nothing of it is used. The answers, per block:
//
//   "V"        "A" when the program in program memory carries its right checksum, else "N"
//              (so a device already in update mode answers the probe with "A"). The checksum,
//              low byte first in the last two program bytes: 1 plus the sum of the other bytes
//              for a KV 1 or KV 2 (32768 bytes), 2 plus that sum for a KV 3 (65536 bytes).
//   "W"        "A" when the table memory carries its right checksum, else "N": low byte first
//              in the last two of the 16384 bytes, 1 (text layout) or 2 (KV3 layout) plus the
//              sum of the other bytes. Before a layout is chosen the model's own layout counts.
//   "a" "b" "c" the layout choice: a KV 1 accepts "a", a KV 2 "b" (text layout at 0x8000), a
//              KV 3 "c" (KV3 layout at 0x0000); the others are refused. For a KV 3 "c" also
//              starts a program update: "P" blocks after it go to program memory.
//   "2"        the table transfer (after an accepted layout): the table memory is erased, and
//              "A" comes after the erase time; "P" blocks go to table memory from then on.
//   "0" "1"    a KV 2 erases the first or the second half of its program memory and answers "A"
//              after the erase time; "P" blocks go to program memory from then on. Other models
//              refuse them.
//   "P"        256 bytes (or as many as the length byte says) written at the block address:
//              table memory offset = address - 0x8000 (text layout) or the address itself
//              (KV3 layout); program memory offset = the address. "A", or "N" when no transfer
//              was started or the bytes would not fit.
//   "L"        "A".
//   "X"        "A", and the device is back in dialogue mode.
//   others     "N".

#include "sim/sim_device.h"

namespace kv {
namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr unsigned kTextLayoutBase = 0x8000;

// How many data bytes follow the header.
std::size_t DataLength(const Bytes& header) {
  const std::size_t length = Byte(header[6]);
  return length == 0 && header[0] == 'P' ? 256 : length;
}

bool HeaderSound(const Bytes& block) {
  return Byte(block[1]) == 0x13 && Byte(block[2]) == 0x58 && Byte(block[3]) == 0x00 &&
         ByteSum(std::string_view(block).substr(0, kHeaderSize)) == 0;
}

unsigned Address(const Bytes& block) {
  return Byte(block[4]) * 256 + Byte(block[5]);
}

// Start value plus every byte but the last two, modulo 65536, against the last two (low first).
bool ChecksumRight(const Bytes& memory, unsigned start) {
  const std::size_t size = memory.size();
  unsigned sum = start;
  for (std::size_t i = 0; i + 2 < size; ++i) {
    sum = (sum + Byte(memory[i])) & 0xFFFF;
  }
  return sum == Byte(memory[size - 2]) + Byte(memory[size - 1]) * 256;
}

char LayoutLetter(SimModel model) {
  switch (model) {
    case SimModel::kKv1:
      return 'a';
    case SimModel::kKv2:
      return 'b';
    case SimModel::kModem:  // never in update mode
    case SimModel::kKv3:
      break;
  }
  return 'c';
}

}  // namespace

std::size_t ProgramMemorySize(SimModel model) {
  return model == SimModel::kKv3 ? 65536 : 32768;
}

void SimDevice::HearUpdate(double time, char byte) {
  switch (state_) {
    case State::kIdle:
      // Outside a block only an announcement means something.
      if (byte == 'S') {
        TakeUnit(time, Bytes(1, byte), &SimDevice::HandleAnnouncement);
      }
      return;
    case State::kAdmitted:
      if (byte == 'N') {
        // The PC did not take the admission and withdraws its announcement.
        Forget();
        return;
      }
      state_ = State::kBlock;
      unit_ = Bytes(1, byte);
      return;
    case State::kBlock: {
      unit_ += byte;
      if (unit_.size() < kHeaderSize || unit_.size() < kHeaderSize + DataLength(unit_)) {
        return;
      }
      Bytes block = unit_;
      Forget();
      const int step = step_ + 1;
      Handler handler = BlockHandler(block);
      if (FindFault(config_.faults, SimFaultKind::kBadCheck, step) != nullptr) {
        handler = &SimDevice::HandleRefuse;
      }
      if (block.size() > kHeaderSize &&
          FindFault(config_.faults, SimFaultKind::kCorrupt, step) != nullptr) {
        block[kHeaderSize] = Char(Byte(block[kHeaderSize]) ^ 0x01);
      }
      TakeUnit(time, block, handler);
      return;
    }
    case State::kCalled:
    case State::kRequest:
      Forget();
      return;
  }
}

SimDevice::Handler SimDevice::BlockHandler(const Bytes& block) {
  if (!HeaderSound(block)) {
    return &SimDevice::HandleRefuse;
  }
  switch (block[0]) {
    case 'V':
      return &SimDevice::HandleVerify;
    case 'W':
      return &SimDevice::HandleTableCheck;
    case 'a':
    case 'b':
    case 'c':
      return &SimDevice::HandleLayout;
    case '2':
      return &SimDevice::HandleTableStart;
    case '0':
    case '1':
      return &SimDevice::HandleErase;
    case 'P':
      return &SimDevice::HandlePage;
    case 'L':
      return &SimDevice::HandleAccept;
    case 'X':
      return &SimDevice::HandleExit;
    default:
      return &SimDevice::HandleRefuse;
  }
}

SimDevice::Reply SimDevice::HandleAnnouncement(double /*time*/, const Bytes& /*unit*/) {
  state_ = State::kAdmitted;
  return {{0.0, "A"}};
}

bool SimDevice::ProgramChecksumRight() const {
  return ChecksumRight(program_memory_, config_.model == SimModel::kKv3 ? 2 : 1);
}

bool SimDevice::TableChecksumRight() const {
  const bool kv3 =
      layout_ == Layout::kKv3 || (layout_ == Layout::kNone && config_.model == SimModel::kKv3);
  return ChecksumRight(table_memory_, kv3 ? 2 : 1);
}

SimDevice::Reply SimDevice::HandleVerify(double /*time*/, const Bytes& /*block*/) {
  return {{0.0, ProgramChecksumRight() ? "A" : "N"}};
}

SimDevice::Reply SimDevice::HandleTableCheck(double /*time*/, const Bytes& /*block*/) {
  return {{0.0, TableChecksumRight() ? "A" : "N"}};
}

SimDevice::Reply SimDevice::HandleLayout(double /*time*/, const Bytes& block) {
  if (block[0] != LayoutLetter(config_.model)) {
    return {{0.0, Refusal()}};
  }
  layout_ = block[0] == 'c' ? Layout::kKv3 : Layout::kText;
  target_ = config_.model == SimModel::kKv3 ? Target::kProgram : Target::kNone;
  return {{0.0, "A"}};
}

SimDevice::Reply SimDevice::HandleTableStart(double /*time*/, const Bytes& /*block*/) {
  if (layout_ == Layout::kNone) {
    return {{0.0, Refusal()}};
  }
  table_memory_.assign(kSimTableMemorySize, Char(255));
  target_ = Target::kTables;
  return {{config_.timing.erase, "A"}};
}

SimDevice::Reply SimDevice::HandleErase(double /*time*/, const Bytes& block) {
  if (config_.model != SimModel::kKv2) {
    return {{0.0, Refusal()}};
  }
  const std::size_t half = program_memory_.size() / 2;
  program_memory_.replace(block[0] == '0' ? 0 : half, half, half, Char(255));
  target_ = Target::kProgram;
  return {{config_.timing.erase, "A"}};
}

SimDevice::Reply SimDevice::HandlePage(double /*time*/, const Bytes& block) {
  const Bytes data = block.substr(kHeaderSize);
  const unsigned address = Address(block);
  Bytes* memory = nullptr;
  std::size_t offset = address;
  if (target_ == Target::kTables) {
    memory = &table_memory_;
    if (layout_ == Layout::kText) {
      if (address < kTextLayoutBase) {
        return {{0.0, Refusal()}};
      }
      offset = address - kTextLayoutBase;
    }
  } else if (target_ == Target::kProgram) {
    memory = &program_memory_;
  }
  if (memory == nullptr || offset + data.size() > memory->size()) {
    return {{0.0, Refusal()}};
  }
  memory->replace(offset, data.size(), data);
  return {{0.0, "A"}};
}

SimDevice::Reply SimDevice::HandleAccept(double /*time*/, const Bytes& /*block*/) {
  return {{0.0, "A"}};
}

SimDevice::Reply SimDevice::HandleExit(double /*time*/, const Bytes& /*block*/) {
  mode_after_reply_ = Mode::kDialogue;
  return {{0.0, "A"}};
}

SimDevice::Reply SimDevice::HandleRefuse(double /*time*/, const Bytes& /*block*/) {
  return {{0.0, Refusal()}};
}

}  // namespace kv
