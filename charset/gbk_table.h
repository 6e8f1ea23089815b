#pragma once
// GBK to UTF-8 by table: every GBK character, as iconv converts it, looked
// up instead of converted one call at a time. The table is filled from
// iconv itself, by one conversion of all of GBK's codes, so the two always
// agree; it only makes a long text (a roster table of a million rows) fast.

#include <array>
#include <cstdint>
#include <memory>

namespace qingwu {

// The UTF-8 form of a GBK character: up to three bytes, none when the code
// is no character.
struct GbkTableForm {
  uint8_t size = 0;
  char bytes[3] = {};
};

class GbkTable {
 public:
  using Form = GbkTableForm;

  // The table, filled on first use; null when iconv has no GBK.
  static const GbkTable* instance();

  // The single byte 0x80 to 0xFF, and the pair of a lead byte (0x81 to
  // 0xFE) and a trail byte (0x40 to 0x7E, 0x80 to 0xFE).
  const Form& single(unsigned char byte) const { return singles_[byte - 0x80]; }
  const Form& pair(unsigned char lead, unsigned char trail) const {
    return pairs_[(lead - 0x81) * kTrails + trailIndex(trail)];
  }

  // Calls `visit` with the form of every code that the table holds.
  template <typename Visit>
  void forEachForm(Visit visit) const {
    for (const Form& form : singles_) visit(form);
    for (const Form& form : pairs_) visit(form);
  }

  static bool isLead(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }
  static bool isTrail(unsigned char byte) {
    return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
  }

 private:
  static constexpr int kLeads = 0xFE - 0x81 + 1;
  static constexpr int kTrails = (0x7E - 0x40 + 1) + (0xFE - 0x80 + 1);

  static int trailIndex(unsigned char trail) { return trail < 0x7F ? trail - 0x40 : trail - 0x41; }

  bool fill();

  std::array<Form, 0x80> singles_;
  std::array<Form, kLeads * kTrails> pairs_;
};

}  // namespace qingwu
