/*
 * Holds the two update procedures as constant tables, with the two helpers that interpret them:
 * Accepts judges a reply, and RefusalMessage builds the box text when a run is refused. Blocks are
 * listed in sending order, so moving an entry changes what the device receives and when. Each plan
 * is built on its first request and stays for the rest of the program, which lets a window keep a
 * reference to it.
 */
#include "update/program_update_plan.h"

#include "base/timeouts.h"
#include "update/update_texts.h"

namespace kv {

std::string RefusalMessage(const Refusal& refusal) {
  if (refusal.number == 0) {
    return std::string(refusal.text);
  }
  // Number 15 with kNotOperational gives the numbered line, an empty line and the warning; number
  // 91 has no text and gives the numbered line alone.
  std::string message = update_texts::ProgrammingRefused(refusal.number);
  if (!refusal.text.empty()) {
    message += "\r\n\r\n";
    message += refusal.text;
  }
  return message;
}

bool Accepts(Replies replies, std::string_view reply) {
  switch (replies) {
    case Replies::kAcknowledged:
      return reply == "A";
    case Replies::kAnswered:
      return reply == "A" || reply == "N";
    case Replies::kNotAcknowledged:
      return reply != "A";
  }
  return false;
}

const ProgramUpdatePlan& Kv2UpdatePlan() {
  using namespace update_texts;
  // Block "a" stands before "0" and "1", so a KV 1 ends the run before either is sent. Period 4
  // with phase 1 marks pages 1, 5, ... 125, 32 marks in all.
  static const ProgramUpdatePlan plan{
      .kind = ProgramKind::kKv2,
      .session = {UpdateLineProbe::kFirst, PortOnceReached::kEnsureOpen, DeviceModel::kKv2},
      .model_refusals = {{DeviceModel::kKv1, {0, kKv1Refused, ProgramUpdateEnd::kKv1Device}}},
      .other_model = {0, kProgrammingMode, ProgramUpdateEnd::kWrongDevice},
      .blocks =
          {
              {'V', timeouts::kBlockReply, Replies::kAnswered, {12}, MarkBefore::kMark},
              // An "A" to "a" comes from a KV 1.
              {'a',
               timeouts::kBlockReply,
               Replies::kNotAcknowledged,
               {0, kKv1Refused, ProgramUpdateEnd::kKv1Device}},
              {'0', timeouts::kEraseReply, Replies::kAcknowledged, {13}, MarkBefore::kMark},
              {'1', timeouts::kEraseReply, Replies::kAcknowledged, {14}, MarkBefore::kMark},
          },
      .pages = {timeouts::kKv2PageReply, 4, 1, ServeWindow::kOnlyInWaits, {15, kNotOperational}},
  };
  return plan;
}

const ProgramUpdatePlan& Kv3UpdatePlan() {
  using namespace update_texts;
  // Period 8 with phase 0 marks pages 0, 8, ... 248, so 256 pages also give 32 marks.
  static const ProgramUpdatePlan plan{
      .kind = ProgramKind::kKv3,
      .session = {UpdateLineProbe::kNone, PortOnceReached::kEnsureOpen, DeviceModel::kKv3},
      .model_refusals = {},
      .other_model = {0, kDeviceChanged, ProgramUpdateEnd::kWrongDevice},
      .blocks =
          {
              {'c', timeouts::kBlockReply, Replies::kAcknowledged, {91}},
          },
      .pages = {timeouts::kKv3PageReply, 8, 0, ServeWindow::kBeforeEachPage, {15}},
  };
  return plan;
}

}  // namespace kv
