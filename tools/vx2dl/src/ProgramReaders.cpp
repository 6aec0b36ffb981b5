#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>

#include "vexa/vm_contract.h"
#include "vx2dl/Downloader.h"

namespace vexa::vx2dl {

namespace {

namespace vm = vexa::vm;

// Splits text into lines at LF, CR LF or a lone CR; a last line without a
// line end counts when it is not empty.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' || c == '\r') {
      lines.push_back(std::move(line));
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

void appendLittleEndian(std::vector<std::uint8_t>& image, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) image.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Reads the decimal numbers of the lines after the first one after the
// other; blanks, tabs and line ends separate them.
class NumberReader {
 public:
  explicit NumberReader(const std::vector<std::string>& lines) : lines_(lines) {}
  // False when no digit is left. Values beyond INT_MAX read as INT_MAX.
  bool next(std::uint32_t& value) {
    while (line_ < lines_.size()) {
      const std::string& text = lines_[line_];
      while (column_ < text.size() && !isDigit(text[column_])) ++column_;
      if (column_ < text.size()) break;
      ++line_;
      column_ = 0;
    }
    if (line_ >= lines_.size()) return false;
    const std::string& text = lines_[line_];
    std::uint64_t v = 0;
    while (column_ < text.size() && isDigit(text[column_])) {
      if (v <= INT_MAX) v = v * 10 + static_cast<unsigned>(text[column_] - '0');
      ++column_;
    }
    value = static_cast<std::uint32_t>(v > INT_MAX ? INT_MAX : v);
    return true;
  }
  // The 1-based line of the number read last.
  std::size_t lineNumber() const { return line_ + 1; }

  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

 private:
  const std::vector<std::string>& lines_;
  std::size_t line_ = 1;
  std::size_t column_ = 0;
};

}  // namespace

void TVX2Downloader::Abort() { throw DownloadAborted(); }

bool TVX2Downloader::ReadLines(const std::string& fileName, std::vector<std::string>& lines) {
  // Only a regular file counts: a directory or a device is "not found".
  struct stat info {};
  if (fileName.empty() || ::stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    Report(MessageKind::Error, kFileNotFound, fileName.c_str());
    return false;
  }
  std::string text;
  int error = 0;
  if (const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC); fd < 0) {
    error = errno;
  } else {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) error = errno;
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
  }
  // A file that could not be read whole counts as empty, with the cause.
  if (error != 0) text.clear();
  lines = splitLines(text);
  if (lines.empty()) {
    std::string message = formatMessage(language_, kFileEmpty, fileName.c_str());
    if (error != 0) message += " " + fileReadFailureNote(language_, error);
    Message(MessageKind::Error, message);
    Abort();
  }
  return true;
}

void TVX2Downloader::RefuseLine(const std::string& fileName, std::size_t line, MessageId id,
                                int detail) {
  Report(MessageKind::Error, id, fileName.c_str(), static_cast<int>(line), detail);
  Abort();
}

// Records are kept in file order, so only a file whose addresses cannot
// matter is read: 16-bit addresses, no record that starts like the end mark,
// and a bootloader of 32-byte records one after the other.
void TVX2Downloader::ReadHexLines(const std::string& fileName,
                                  const std::vector<std::string>& lines, HexTarget target,
                                  std::vector<std::uint8_t>& image) {
  std::size_t dataRecords = 0;
  unsigned previousAddress = 0;
  unsigned previousCount = 0;
  bool ended = false;
  for (std::size_t i = 0; i < lines.size() && !ended; ++i) {
    HexRecord record;
    const int result = ParseHexLine(lines[i], record);
    if (result == -1) RefuseLine(fileName, i + 1, kLineTooShort);
    if (result == 1) RefuseLine(fileName, i + 1, kLineNoColon);
    if (result == kHexTooLong) RefuseLine(fileName, i + 1, kLineTooLong);
    if (result == kHexBadChecksum) RefuseLine(fileName, i + 1, kBadChecksum);
    // A bad character at position 2 or 9 leaves the record clear.
    if (result == kHexCountAbove32 && record.count > 32)
      RefuseLine(fileName, i + 1, kRecordTooLong, record.count);
    if (result == kHexUnknownType && record.recordType != 0)
      RefuseLine(fileName, i + 1, kRecordTypeNotSupported, record.recordType);
    if (result != 0) RefuseLine(fileName, i + 1, kLineInvalidData);

    const unsigned address = record.addressHigh * 256u + record.addressLow;
    switch (record.recordType) {
      case 1: ended = true; break;
      case 2:
      case 4:
        for (std::size_t k = 0; k < record.count; ++k) {
          if (record.data[k] != 0) RefuseLine(fileName, i + 1, kAddressAbove64K);
        }
        break;
      default:
        if (address + record.count > 0x10000) RefuseLine(fileName, i + 1, kAddressAbove64K);
        if (target == HexTarget::Records && address == 0xFFFF)
          RefuseLine(fileName, i + 1, kRecordAtFFFF);
        // The bootloader goes out without addresses; only the last record may be short.
        if (target == HexTarget::Boot &&
            (record.count == 0 ||
             (dataRecords > 0 && (previousCount != 32 || address != previousAddress + 32))))
          RefuseLine(fileName, i + 1, kBootRecordsOutOfStep);
        previousAddress = address;
        previousCount = record.count;
        ++dataRecords;
        if (target == HexTarget::Records) {
          image.push_back(record.addressHigh);
          image.push_back(record.addressLow);
          image.push_back(record.count);
        }
        for (std::size_t k = 0; k < 32; ++k)
          image.push_back(k < record.count ? record.data[k] : 0xFF);
    }
  }
  // A file cut short cannot be told from one without the record.
  if (!ended) {
    Report(MessageKind::Error, kNoEndRecord, fileName.c_str());
    Abort();
  }
  if (target == HexTarget::Records) {
    image.push_back(0xFF);
    image.push_back(0xFF);
  }
  // A file without data would only erase the unit's flash.
  if (dataRecords == 0) {
    Report(MessageKind::Error, kFileEmpty, fileName.c_str());
    Abort();
  }
}

bool TVX2Downloader::LoadHexFile(const std::string& fileName, HexTarget target,
                                 std::vector<std::uint8_t>& image) {
  std::vector<std::string> lines;
  if (!ReadLines(fileName, lines)) return false;
  image.clear();
  ReadHexLines(fileName, lines, target, image);
  return true;
}

bool TVX2Downloader::LoadBootHex(const std::string& fileName) {
  return LoadHexFile(fileName, HexTarget::Boot, bootImage_);
}

bool TVX2Downloader::LoadOSHex(const std::string& fileName) {
  return LoadHexFile(fileName, HexTarget::Records, osImage_);
}

bool TVX2Downloader::LoadUserProgram(const std::string& fileName) {
  std::vector<std::string> lines;
  if (!ReadLines(fileName, lines)) return false;
  programImage_.clear();
  if (lines.front().compare(0, 6, "VX2VMC") == 0 && lines.front().size() >= 6) {
    userProgramIsHex_ = false;
    Report(MessageKind::FileLoading, kLoadingIDEFormat, fileName.c_str());
    ReadVMCLines(fileName, lines);
  } else {
    userProgramIsHex_ = true;
    Report(MessageKind::FileLoading, kLoadingIHEXFormat, fileName.c_str());
    ReadHexLines(fileName, lines, HexTarget::Records, programImage_);
  }
  return true;
}

void TVX2Downloader::ReadVMCLines(const std::string& fileName,
                                  const std::vector<std::string>& lines) {
  // Anything but numbers would be read as other numbers.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    for (char c : lines[i]) {
      if (!NumberReader::isDigit(c) && c != ' ' && c != '\t')
        RefuseLine(fileName, i + 1, kVMCBadCharacter);
    }
  }
  NumberReader numbers(lines);
  auto nextNumber = [&]() {
    std::uint32_t value = 0;
    if (!numbers.next(value)) {
      Report(MessageKind::Error, kUnexpectedEnd);
      Abort();
    }
    return value;
  };

  const std::uint32_t byteCount = nextNumber();
  if (byteCount % vm::kConstantRowBytes != 0 || byteCount > vm::kMaxConstantBytes) {
    Report(MessageKind::Error, kBadConstantByteCount, static_cast<int>(byteCount));
    Abort();
  }
  const std::uint32_t wordCount = nextNumber();
  if (wordCount % vm::kCodeRowWords != 0 || wordCount > vm::kMaxCodeWords) {
    Report(MessageKind::Error, kBadCodeWordCount, static_cast<int>(wordCount));
    Abort();
  }
  programImage_.reserve(vm::binaryImageSize(byteCount, wordCount));
  appendLittleEndian(programImage_, byteCount, 4);
  appendLittleEndian(programImage_, wordCount, 4);
  for (std::uint32_t i = 0; i < byteCount; ++i) {
    const std::uint32_t value = nextNumber();
    if (value > 255) {
      Report(MessageKind::Error, kBadConstantByte);
      Abort();
    }
    programImage_.push_back(static_cast<std::uint8_t>(value));
  }
  for (std::uint32_t i = 0; i < wordCount; ++i) {
    const std::uint32_t value = nextNumber();
    if (value > 65535) {
      Report(MessageKind::Error, kBadCodeWord);
      Abort();
    }
    appendLittleEndian(programImage_, value, 2);
  }
  std::uint32_t extra = 0;
  if (numbers.next(extra)) RefuseLine(fileName, numbers.lineNumber(), kVMCTooManyNumbers);
}

}  // namespace vexa::vx2dl
