#include "roster/content_digest.h"

#include <gtest/gtest.h>

#include <string>

namespace qingwu {
namespace {

uint64_t digestInPieces(const std::string& bytes, size_t piece) {
  ContentDigest digest;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    digest.add(std::string_view(bytes).substr(at, piece));
  }
  return digest.value();
}

// The digest confirms a file read in other pieces than it was written in.
TEST(ContentDigest, IsTheSameHoweverTheBytesAreCut) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += "甲\t" + std::to_string(i * 7919) + "\t男\t1\t2\n\n";
  const uint64_t whole = digestInPieces(bytes, bytes.size());
  for (size_t piece : {1, 2, 3, 7, 8, 9, 15, 16, 17, 4096, 65537}) {
    EXPECT_EQ(digestInPieces(bytes, piece), whole) << piece;
  }
}

// A byte changed anywhere, a byte more or less, or zero bytes added at the
// end give another digest.
TEST(ContentDigest, TellsChangedBytesApart) {
  const std::string bytes = "甲\t1\t男\t101\t20000101\n\n乙\t2\t女\t102\t20000202\n\n";
  const uint64_t original = digestInPieces(bytes, 5);
  for (size_t at = 0; at < bytes.size(); ++at) {
    std::string changed = bytes;
    changed[at] = static_cast<char>(changed[at] ^ 1);
    EXPECT_NE(digestInPieces(changed, 5), original) << at;
  }
  EXPECT_NE(digestInPieces(bytes + '\0', 5), original);
  EXPECT_NE(digestInPieces(bytes.substr(0, bytes.size() - 1), 5), original);
  EXPECT_NE(ContentDigest().value(), digestInPieces(std::string(1, '\0'), 1));
}

}  // namespace
}  // namespace qingwu
