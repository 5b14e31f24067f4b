/*
 * Checks Gzip and Gunzip against the gzip program in both directions, then with joined, damaged
 * and oversized data.
 */
#include "platform/archive/Compression.h"

#include <gtest/gtest.h>

#include "platform/runtime/Process.h"
#include "platform/runtime/System.h"

namespace kmr::test {
namespace {

using namespace platform;

TEST(Gzip, AgreesWithTheGzipProgram) {
  for (const std::string& bytes : {std::string(), RandomBytes(100'000)}) {
    EXPECT_EQ(RunProgram({"gzip", "-d"}, {.input = Gzip(bytes)}), bytes);
    EXPECT_EQ(Gunzip(RunProgram({"gzip"}, {.input = bytes})), bytes);
  }
  // Contents of successive members are joined, and zero padding after the last is ignored.
  EXPECT_EQ(Gunzip(Gzip("two ") + Gzip("members") + std::string(3, '\0')), "two members");
}

TEST(Gzip, RefusesDamageAndBombs) {
  const std::string packed = Gzip(std::string(100'000, 'x'));
  std::string wrong_checksum = packed;
  // The last 8 bytes are the CRC-32 and the length, so this changes the CRC.
  wrong_checksum[packed.size() - 6] ^= 1;
  for (const std::string& bad :
       {std::string(), std::string("text"), packed.substr(0, packed.size() - 1), wrong_checksum}) {
    EXPECT_THROW(Gunzip(bad), EArchiveError);
  }
  EXPECT_EQ(Gunzip(packed, 100'000).size(), 100'000U);
  // The limit is inclusive: one byte less is refused.
  EXPECT_THROW(Gunzip(packed, 99'999), EArchiveError);
}

}  // namespace
}  // namespace kmr::test
