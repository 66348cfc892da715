#pragma once
// The table upload or a program update of its window against a simulated device in virtual
// time, the window's port on a FaultyLine, the connection test on a port of its own; and the
// verdict on a run that reported success: did the device take what the PC took as accepted?
// Used by the seeded fault test and the fuzz targets of the update line.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/settings.h"
#include "link/verbindungstest.h"
#include "sim/sim_config.h"
#include "sim/sim_device.h"
#include "sim/sim_port.h"
#include "support/chooser_stub.h"
#include "support/fake_clock.h"
#include "support/faulty_line.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "tables/table_fixtures.h"
#include "tables/updatetab.h"
#include "update/program_fixtures.h"
#include "update/program_update.h"

namespace kv::test {

enum class Procedure { kTables, kKv2Program, kKv3Program };

struct UpdateSetup {
  Procedure procedure;
  const char* device;  // a "sim:" name
};

// The files every run loads: the good table set of tests/data and a program file per model,
// written once per process.
class UpdateFiles {
 public:
  static const UpdateFiles& Get() {
    static const UpdateFiles files;
    return files;
  }
  std::string Table(const char* name) const {
    return std::string(KV_TEST_DATA_DIR) + "/tables/" + name;
  }
  std::string Program(Procedure procedure) const {
    return dir_.File(procedure == Procedure::kKv2Program ? "kv2.pro" : "kv3.pr3");
  }

 private:
  UpdateFiles() {
    dir_.Write("kv2.pro", WriteProgramFile(PatternPages(128, 3)));
    dir_.Write("kv3.pr3", WriteProgramFile(WithKv3Checksum(PatternPages(256, 5))));
  }
  TempDir dir_;
};

// The device's own check of a memory: start value plus every byte but the last two, modulo
// 65536, against the last two (low byte first).
inline bool DeviceChecksumRight(const Bytes& memory, unsigned start) {
  unsigned sum = start;
  for (std::size_t i = 0; i + 2 < memory.size(); ++i) {
    sum += Byte(memory[i]);
  }
  return sum % 65536 == Byte(memory[memory.size() - 2]) + 256u * Byte(memory.back());
}

// One run of a procedure.
struct UpdateLineRun {
  explicit UpdateLineRun(const UpdateSetup& s) : setup(s) {
    auto config = ParseSimName(setup.device, true);
    device = std::make_unique<SimDevice>(config ? *config : SimConfig{});
    duep = std::make_unique<SimPort>(*device, clock);
    line = std::make_unique<FaultyLine>(*duep, clock);
    test_port = std::make_unique<SimPort>(*device, clock);
    verbindungstest = std::make_unique<Verbindungstest>(*test_port, settings, clock, ui);
    settings.BaudRate = "9600";
    settings.Parity = "E";
  }

  // Loads the files and runs the procedure; true when it reported success.
  bool Go() {
    const UpdateFiles& files = UpdateFiles::Get();
    if (setup.procedure == Procedure::kTables) {
      updatetab window(*line, settings, clock, ui, *verbindungstest, chooser);
      ui.ShowModal(window);
      chooser.answers = {files.Table("good.mes"), files.Table("good.par"), files.Table("good.zuo")};
      window.ChMes.checked = true;
      window.ChMesClick();
      window.ChPar.checked = true;
      window.ChParClick();
      window.ChZuo.checked = true;
      window.ChZuoClick();
      loaded = window.TabStart.enabled;
      messages_before = ui.messages.size();
      const UploadResult result = window.UploadTables();
      released = window.TabEnd.enabled && window.TabStart.enabled && window.ChMes.enabled &&
                 window.ChPar.enabled && window.ChZuo.enabled;
      layout = result.layout;
      return result.outcome == UploadOutcome::kDone;
    }
    const bool kv2 = setup.procedure == Procedure::kKv2Program;
    std::unique_ptr<ProgramUpdateWindow> window;
    if (kv2) {
      window = std::make_unique<updatepro>(*line, settings, clock, ui, *verbindungstest, chooser);
    } else {
      window =
          std::make_unique<UpdateproKv3>(*line, settings, clock, ui, *verbindungstest, chooser);
    }
    ui.ShowModal(*window);
    chooser.answer = files.Program(setup.procedure);
    window->ChPro.checked = true;
    window->ChProClick();
    loaded = window->ProStart.enabled;
    messages_before = ui.messages.size();
    window->ProStartClick();
    released = window->proEnd.enabled && window->ProStart.enabled && window->ChPro.enabled;
    for (std::size_t p = 0; p < RecordCount(kv2 ? ProgramKind::kKv2 : ProgramKind::kKv3); ++p) {
      image += PageOf(window->Image(), p);
    }
    return window->LastEnd() == ProgramUpdateEnd::kSucceeded;
  }

  // The memory the procedure writes, the image it must hold, the start value of its check.
  const Bytes& Memory() const {
    return setup.procedure == Procedure::kTables ? device->table_memory()
                                                 : device->program_memory();
  }
  Bytes Expected() const {
    if (setup.procedure != Procedure::kTables) {
      return image;
    }
    return layout == TableLayout::kKv3 ? SealedImage(GoodKv3Content(), 2)
                                       : SealedImage(GoodTextContent(), 1);
  }
  unsigned CheckStart() const {
    if (setup.procedure == Procedure::kTables) {
      return layout == TableLayout::kKv3 ? 2 : 1;
    }
    return setup.procedure == Procedure::kKv3Program ? 2 : 1;
  }

  // Blocks whose reply must be exactly "A" for a success: the pages, the erase or transfer
  // blocks, and the last check ("W" or "V").
  std::vector<std::size_t> MustAccept() const {
    std::vector<std::size_t> out;
    std::optional<std::size_t> last_check;
    for (std::size_t b = 0; b < line->blocks.size(); ++b) {
      const char letter = line->blocks[b].Letter();
      if (letter == 'P' || letter == '0' || letter == '1' || letter == '2') {
        out.push_back(b);
      }
      if (letter == 'W' || letter == 'V') {
        last_check = b;
      }
    }
    if (last_check) {
      out.push_back(*last_check);
    }
    return out;
  }

  // Of a run that reported success: the blocks given anything but exactly "A" where it must be,
  // and those given "A" that the device did not answer with "A" itself. Empty when the PC took
  // only what the device gave.
  std::string Unaccepted() const {
    std::string out;
    for (const std::size_t b : MustAccept()) {
      const BlockRecord& r = line->blocks[b];
      if (r.given_reply != Bytes("A")) {
        out += " block " + std::to_string(b) + " '" + r.Letter() + "' was given \"" +
               r.given_reply.value_or("") + "\";";
      } else if (!r.device_reply.empty() && r.device_reply[0] != 'A') {
        // An empty device reply is no refusal: a held-back answer of an earlier phase reached
        // the PC first and the device's own answer came after the PC had moved on (it is seen
        // in the next phase). Whether the device took the block is then its memory's word.
        out += " block " + std::to_string(b) + " '" + r.Letter() + "' was refused by the device;";
      }
    }
    return out;
  }

  // Messages shown by the procedure itself.
  std::vector<std::string> Shown() const {
    return {ui.messages.begin() + static_cast<std::ptrdiff_t>(messages_before), ui.messages.end()};
  }

  const UpdateSetup& setup;
  std::unique_ptr<SimDevice> device;
  FakeClock clock;
  RecordingUi ui{clock};
  Settings settings;
  std::unique_ptr<SimPort> duep;
  std::unique_ptr<FaultyLine> line;
  std::unique_ptr<SimPort> test_port;
  std::unique_ptr<Verbindungstest> verbindungstest;
  ChooserStub chooser{settings};
  bool loaded = false;
  std::size_t messages_before = 0;
  bool released = false;
  std::optional<TableLayout> layout;
  Bytes image;
};

}  // namespace kv::test
