/*
 * Turns a submitted body into a verdict through three gates: parsing, refusing a record that
 * starts from a stored position, and replaying the moves. A failed gate returns at once with its
 * outcome and error, leaving the other fields at their defaults.
 */
#include "server/record_check.h"

#include "rules/board_kind.h"
#include "rules/record.h"

namespace varnel::server {

CheckedRecord checkRecord(std::string_view body) {
  CheckedRecord out;
  const RecordParse parsed = parseRecord(body);
  if (!parsed.record) {
    out.outcome = CheckedRecord::Outcome::malformed;
    out.error = parsed.error;
    return out;
  }
  const Record& record = *parsed.record;
  if (record.start) {
    // A game stored before records kept moves goes on from a position no
    // new game need reach: its score proves nothing.
    out.outcome = CheckedRecord::Outcome::invalid;
    out.error = "the record goes on from a stored position, not from a new game, so its score cannot be verified";
    return out;
  }
  const Verdict verdict = verifyRecord(record);
  if (!verdict.valid) {
    out.outcome = CheckedRecord::Outcome::invalid;
    out.error = verdict.error;
    return out;
  }
  out.outcome = CheckedRecord::Outcome::valid;
  // Leaderboard, score and moves come from the replay's verdict; the daily date and seed are taken
  // from the record.
  out.leaderboard = leaderboardName(verdict.mode, verdict.board);
  out.score = verdict.score;
  out.moves = verdict.moves;
  out.over = verdict.over;
  out.daily = record.daily;
  out.mode = modeName(verdict.mode);
  out.board = verdict.board == BoardKind::square8 ? 8 : verdict.board == BoardKind::square10 ? 10 : 0;
  out.seed = record.seed;
  // Written anew from the parsed record, so the body's own layout does not carry over.
  out.canonical = encodeRecord(record);
  return out;
}

}  // namespace varnel::server
