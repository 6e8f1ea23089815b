/*
 * Reads and writes one Student. Reading collects the answers in arrays indexed by Field and
 * replaces the record in one assignment at the end; writing has formatRow() lay out the row in a
 * buffer sized by longestRow().
 */
#include "commands/record_io.h"

#include "commands/answers.h"
#include "commands/field_prompts.h"
#include "commands/row_format.h"

namespace qingwu {

std::istream& operator>>(std::istream& in, Student& record) {
  std::ostream* console = in.tie();
  std::string texts[kFieldCount];
  int32_t numbers[kFieldCount] = {};
  // Starting from the record's present values lets a field without an answer keep them.
  for (const FieldInfo& info : kFields) {
    const auto at = static_cast<size_t>(info.field);
    if (info.kind == FieldKind::kText) {
      texts[at] = record.text(info.field);
    } else {
      numbers[at] = record.number(info.field);
    }
  }
  for (const FieldInfo& info : kFields) {
    if (console != nullptr) *console << promptsOf(info.field).entryPrompt;
    std::optional<std::string> word = readWord(in);
    // Once one read has failed the later ones fail too: their prompts still appear, but their
    // fields stay unchanged.
    if (!word) continue;
    const auto at = static_cast<size_t>(info.field);
    if (info.kind == FieldKind::kText) {
      texts[at] = typedText(std::move(*word));
    } else {
      numbers[at] = leadingDigits(*word);
    }
  }
  auto text = [&texts](Field field) { return texts[static_cast<size_t>(field)]; };
  auto number = [&numbers](Field field) { return numbers[static_cast<size_t>(field)]; };
  record = Student(text(Field::kName), number(Field::kNumber), text(Field::kSex),
                   number(Field::kDorm), number(Field::kBirth));
  return in;
}

std::ostream& operator<<(std::ostream& out, const Student& record) {
  // The left adjustment stays on the stream for later output; the row itself is written
  // unformatted.
  out.setf(std::ios::left, std::ios::adjustfield);
  std::string row(longestRow(record), '\0');
  // Cuts the buffer to the bytes that formatRow() filled.
  row.resize(static_cast<size_t>(formatRow(row.data(), record) - row.data()));
  return out.write(row.data(), static_cast<std::streamsize>(row.size()));
}

}  // namespace qingwu
