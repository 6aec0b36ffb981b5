/*
 * Parses one Intel HEX line into a HexRecord by checks in a fixed order: length floor, colon, hex
 * digits, type, count, exact length, then checksum; the first check that fails picks the return
 * code.
 */
#include "vx2dl/Downloader.h"

namespace vexa::vx2dl {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The byte of the two hex digits at 0-based position index (digits checked before).
std::uint8_t hexByte(std::string_view line, std::size_t index) {
  return static_cast<std::uint8_t>(hexValue(line[index]) * 16 + hexValue(line[index + 1]));
}

}  // namespace

int ParseHexLine(std::string_view line, HexRecord& record) {
  record = HexRecord{};
  // Nine characters let hexByte read the type digits at 7 and 8.
  if (line.size() <= 8) return -1;
  if (line[0] != ':') return 1;
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (hexValue(line[i]) < 0) return static_cast<int>(i + 1);
  }
  const std::uint8_t type = hexByte(line, 7);
  record.recordType = type;
  if (type != 0 && type != 1 && type != 2 && type != 4) return kHexUnknownType;
  const std::uint8_t count = hexByte(line, 1);
  if (count > 32) {
    record.count = count;
    return kHexCountAbove32;
  }
  // Colon, count, address, type, two digits per data byte and checksum: 16 data bytes give 43
  // characters.
  const std::size_t length = 11 + 2 * static_cast<std::size_t>(count);
  // An address record needs its value.
  if (line.size() < length || ((type == 2 || type == 4) && count == 0)) return -1;
  if (line.size() > length) return kHexTooLong;
  unsigned sum = 0;
  // Count through checksum must total a multiple of 256: :00000001FF sums to 0+0+0+1+255 = 256.
  for (std::size_t i = 1; i < length; i += 2) sum += hexByte(line, i);
  if (sum % 256 != 0) return kHexBadChecksum;
  record.count = count;
  record.addressHigh = hexByte(line, 3);
  record.addressLow = hexByte(line, 5);
  for (std::size_t i = 0; i < count; ++i) record.data[i] = hexByte(line, 9 + 2 * i);
  return 0;
}

}  // namespace vexa::vx2dl
