#pragma once
// A program update as data: what the KV II and KV III procedures do differently, written as a
// plan per model that RunProgramUpdate follows. Read a plan against the step list it comes from:
// the session reaches the update line, the blocks before the pages go one after the other, then
// the pages, then the common end ("V", "L", "X").

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/device_model.h"
#include "link/update_session.h"
#include "update/program_file.h"

namespace kv {

// How a program update ended; the messages have been shown.
enum class ProgramUpdateEnd {
  kSucceeded,
  kNotConnected,   // the connection test found no device
  kKv1Device,      // a KV 1, by its identity or by its answer to block "a"
  kWrongDevice,    // another model than the window's
  kNoAcknowledge,  // the switch-over was not acknowledged
  kRefused,        // a block was not answered as it must be
  kPortFailure,    // a port operation of the procedure failed
};

// What a refusal shows and how it ends the run.
struct Refusal {
  // The step's number in "Abbruch der Programmierung(n): KV antwortet nicht oder falsch!"; 0
  // when `text` is the whole message.
  int number = 0;
  // With a number: a warning below it after an empty line (may be empty).
  std::string_view text = {};
  ProgramUpdateEnd end = ProgramUpdateEnd::kRefused;
};

// The message box text of a refusal.
std::string RefusalMessage(const Refusal& refusal);

// The replies to a block that let the run go on.
enum class Replies {
  kAcknowledged,     // exactly "A"
  kAnswered,         // "A" or "N"
  kNotAcknowledged,  // anything but "A", nothing included
};

bool Accepts(Replies replies, std::string_view reply);

// Whether Go gets a ">" before a block is sent.
enum class MarkBefore { kNone, kMark };

struct PlanBlock {
  char letter = 'V';
  double reply_wait = 0.0;
  Replies accepted = Replies::kAcknowledged;
  Refusal refusal;
  MarkBefore mark = MarkBefore::kNone;
};

// Whether the window's events are served once before every page (beyond the waits').
enum class ServeWindow { kOnlyInWaits, kBeforeEachPage };

struct PagePlan {
  double reply_wait = 0.0;
  // Go gets a ">" before page p when p modulo mark_period is mark_phase.
  std::size_t mark_period = 1;
  std::size_t mark_phase = 0;
  ServeWindow serve = ServeWindow::kOnlyInWaits;
  Refusal refusal;

  bool MarkedBefore(std::size_t page) const { return page % mark_period == mark_phase; }
};

// A model the connection test found that the window does not program.
struct ModelRefusal {
  DeviceModel model = DeviceModel::kNone;
  Refusal refusal;
};

struct ProgramUpdatePlan {
  ProgramKind kind = ProgramKind::kKv2;  // the file form; its record count is the page count
  UpdateSessionPlan session;
  // Refusals of particular models first; any other refused model gets `other_model`.
  std::vector<ModelRefusal> model_refusals;
  Refusal other_model;
  std::vector<PlanBlock> blocks;  // after the update line is reached, before the pages
  PagePlan pages;
};

// The two plans: KV II (updatepro) and KV III (UpdateproKv3).
const ProgramUpdatePlan& Kv2UpdatePlan();
const ProgramUpdatePlan& Kv3UpdatePlan();

}  // namespace kv
