// Writes a deterministic roster of N records in the roster file's form:
// GBK names of two to four characters and Latin names mixed, student numbers
// across the whole 32-bit range and all different, so that a search for the
// last record's number finds it alone. Prints that number.
//
//   make_roster N PATH

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

// splitmix64: small, fast and the same on every machine.
struct Random {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint64_t below(uint64_t n) { return next() % n; }
};

// GB2312 level-1 characters: lead bytes 0xB0 to 0xD7, trail bytes 0xA1 to
// 0xFE, but for 0xD7FA to 0xD7FE, which are no characters.
std::string chineseName(Random& random) {
  std::string name;
  for (uint64_t i = 0, n = 2 + random.below(3); i < n; ++i) {
    const uint64_t lead = 0xB0 + random.below(0xD7 - 0xB0 + 1);
    const uint64_t lastTrail = lead == 0xD7 ? 0xF9 : 0xFE;
    name += static_cast<char>(lead);
    name += static_cast<char>(0xA1 + random.below(lastTrail - 0xA1 + 1));
  }
  return name;
}

std::string latinName(Random& random) {
  std::string name(1, static_cast<char>('A' + random.below(26)));
  for (uint64_t i = 0, n = 2 + random.below(7); i < n; ++i) {
    name += static_cast<char>('a' + random.below(26));
  }
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_roster N PATH\n";
    return 2;
  }
  const long count = std::atol(argv[1]);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  Random random{20261220};
  int32_t number = 0;
  std::string block;
  for (long i = 0; i < count; ++i) {
    // An odd multiplier is a bijection of the 32-bit numbers.
    number = static_cast<int32_t>(static_cast<uint32_t>(i) * 2654435761u + 20261220u);
    block += random.below(5) == 0 ? latinName(random) : chineseName(random);
    block += '\t' + std::to_string(number) + '\t';
    block += random.below(2) == 0 ? "\xC4\xD0" : "\xC5\xAE";  // 男, 女
    block += '\t' + std::to_string(100 + random.below(900)) + '\t' +
             std::to_string(19900101 + random.below(200000)) + "\n\n";
    if (block.size() > (1 << 20)) {
      out << block;
      block.clear();
    }
  }
  out << block;
  std::cout << number << '\n';
  return out ? 0 : 1;
}
