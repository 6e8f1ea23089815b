// Any bytes, cut into pieces anywhere: the reader never crashes; the
// whole-record reader and the field-by-field reader it falls back to agree
// on every record, every fault and its line, and on whether the text was
// in the saved form; what is read comes back the same after one more write
// and read, and the saved-form flag is right.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "roster/roster_format.h"
#include "roster/saved_form.h"

namespace {

using qingwu::RosterParser;

struct Outcome {
  bool read = false;
  qingwu::RosterStatus status;
  std::string saved;
  bool canonical = false;
};

Outcome readIn(std::string_view text, size_t piece, RosterParser::Reading how) {
  qingwu::StudentList list;
  RosterParser parser(list, how);
  Outcome outcome;
  outcome.read = true;
  for (size_t at = 0; outcome.read && at < text.size(); at += piece) {
    outcome.read = parser.feed(text.substr(at, piece));
  }
  outcome.read = outcome.read && parser.finish();
  outcome.status = parser.status();
  outcome.saved = qingwu::SavedForm::of(list);
  outcome.canonical = parser.canonical();
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t piece = data[0] % 64 + 1;

  const Outcome whole = readIn(text, piece, RosterParser::Reading::kWholeRecords);
  const Outcome plain = readIn(text, piece, RosterParser::Reading::kFieldByField);
  if (whole.read != plain.read || whole.status.kind != plain.status.kind ||
      whole.status.line != plain.status.line || whole.saved != plain.saved) {
    std::abort();
  }
  if (!whole.read) return 0;
  if (whole.canonical != plain.canonical || whole.canonical != (whole.saved == text)) std::abort();
  const Outcome again = readIn(whole.saved, whole.saved.size() + 1, RosterParser::Reading::kWholeRecords);
  if (!again.read || again.saved != whole.saved || !again.canonical) std::abort();
  return 0;
}
