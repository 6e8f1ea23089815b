#pragma once
// A text handed on a piece at a time, as the CSV reader takes it
// (csv_rows.h), and the pieces of a text file's CSV text as they are read
// from its TextSource: less a byte-order mark, UTF-16 turned into UTF-8, a
// character cut by a piece's end completed by the next. Its character set
// is found before (text_charset.h), in a pass of its own, so that no
// reading is undone later; only the pieces at hand are held.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "charset/charset_converter.h"
#include "spreadsheet/cells/cell_table.h"
#include "spreadsheet/text/byte_source.h"
#include "spreadsheet/text/text_charset.h"

namespace qingwu {

// A text handed on a piece at a time.
class TextPieces {
 public:
  virtual ~TextPieces() = default;
  // Appends the next piece of the text (it may be empty) to `text`; false
  // when the text has ended (or could not be read further), and from then
  // on.
  virtual bool next(std::string* text) = 0;
};

class StreamedText : public TextPieces {
 public:
  // Reads `source` from where it is (its start). REQUIRES: `source`
  // outlives the text; `piece` > 0.
  StreamedText(TextSource& source, const TextEncoding& encoding, size_t piece);

  bool next(std::string* text) override;

  CellEncoding encoding() const { return utf8_ ? CellEncoding::kUtf8 : CellEncoding::kGbk; }
  // Whether a read of the source failed.
  bool failed() const { return failed_; }

 private:
  TextSource& source_;
  size_t piece_;
  bool utf8_;
  size_t markLeft_;                      // bytes of a UTF-8 mark still to skip
  std::unique_ptr<CharsetConverter> fromUtf16_;  // for a UTF-16 text
  std::string raw_;                      // a UTF-16 text's bytes not yet converted
  bool ended_ = false;
  bool failed_ = false;
};

}  // namespace qingwu
