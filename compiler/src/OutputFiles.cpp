// The three forms of the VMC image: binary buffer, .vmc text and .dbg text.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "Procedure.h"
#include "Program.h"
#include "vexa/vm_contract.h"

namespace vexa::vx2 {
namespace {

namespace vm = vexa::vm;

// Both text files end their lines with CR LF.
constexpr const char* kLineEnd = "\r\n";

// Raw and padded counts of constant bytes and code words; the files and the binary image record
// the padded counts.
struct Sizes {
  uint32_t bytes, words, paddedBytes, paddedWords;
};

Sizes sizesOf(const CodeGenerator& image) {
  Sizes s;
  s.bytes = static_cast<uint32_t>(image.constantBytes());
  s.words = static_cast<uint32_t>(image.codeCount());
  s.paddedBytes = vm::paddedConstantBytes(s.bytes);
  s.paddedWords = vm::paddedCodeWords(s.words);
  return s;
}

// Every number is followed by a space, so each row ends with a space before its CR LF.
void appendNumber(std::string& out, long long value) {
  out += std::to_string(value);
  out += ' ';
}

// The lines of sizes and constant bytes shared by both files.
void appendHeaderAndConstants(std::string& out, const CodeGenerator& image, const Sizes& s) {
  // Each constant row starts with a line end, so an empty line follows the two size lines. Bytes
  // past the raw count are written as kPaddingByte.
  appendNumber(out, s.paddedBytes);
  out += kLineEnd;
  appendNumber(out, s.paddedWords);
  out += kLineEnd;
  const auto& bytes = image.constantArea();
  for (uint32_t i = 0; i < s.paddedBytes; ++i) {
    if (i % vm::kConstantRowBytes == 0) out += kLineEnd;
    appendNumber(out, i < s.bytes ? bytes[i] : vm::kPaddingByte);
  }
  out += kLineEnd;
}

// True only when every byte was written and the flush succeeded, so buffered write errors show up
// here and not only at fclose.
bool writeAll(std::FILE* file, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
}

// For local data inside a Procedure's scope, gives that procedure's first or last code word.
// Globals, constants, data without a node or parent, and parents that are not Procedures give 0.
int ownerWord(const Data& data, bool last) {
  if (data.storage != STORAGE_LOCAL || !data.node || !data.node->parent) return 0;
  auto* procedure = dynamic_cast<const Procedure*>(data.node->parent->symbol.get());
  if (!procedure) return 0;
  return last ? procedure->lastWord : procedure->firstWord;
}

}  // namespace

// Computed from the padded counts, so it matches what fillVMCBuffer writes; 0 when no image is
// available.
uint32_t Program::requiredVMCBufferSize() const {
  if (!vmcAvailable_) return 0;
  Sizes s = sizesOf(generator_);
  return vm::binaryImageSize(s.paddedBytes, s.paddedWords);
}

void Program::fillVMCBuffer(uint8_t* buffer) const {
  if (!vmcAvailable_ || !buffer) return;
  Sizes s = sizesOf(generator_);
  // Little-endian: the value 0x01020304 is stored as the bytes 04 03 02 01.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) buffer[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(0, s.paddedBytes);
  put32(4, s.paddedWords);
  std::memcpy(buffer + vm::kImageHeaderBytes, generator_.constantArea().data(), s.bytes);
  std::memset(buffer + vm::kImageHeaderBytes + s.bytes, vm::kPaddingByte, s.paddedBytes - s.bytes);
  uint8_t* words = buffer + vm::kImageHeaderBytes + s.paddedBytes;
  const auto& code = generator_.code();
  // Code words are stored low byte first, so 0x1234 becomes 0x34, 0x12. Words past the raw count
  // are written as kPaddingWord.
  for (uint32_t j = 0; j < s.paddedWords; ++j) {
    uint16_t w = j < s.words ? code[j] : vm::kPaddingWord;
    words[2 * j] = static_cast<uint8_t>(w);
    words[2 * j + 1] = static_cast<uint8_t>(w >> 8);
  }
}

bool Program::writeVMC(std::FILE* vmc) const {
  // With no image nothing is written and the call succeeds, leaving the file empty.
  if (!vmcAvailable_) return true;
  Sizes s = sizesOf(generator_);
  std::string out;
  out.reserve(64 + 4 * s.paddedBytes + 6 * s.paddedWords);
  out += "VX2VMC";
  out += kLineEnd;
  appendHeaderAndConstants(out, generator_, s);
  const auto& code = generator_.code();
  for (uint32_t j = 0; j < s.paddedWords; ++j) {
    if (j % vm::kCodeRowWords == 0) out += kLineEnd;
    appendNumber(out, j < s.words ? code[j] : vm::kPaddingWord);
  }
  out += kLineEnd;
  return writeAll(vmc, out);
}

// Unlike the .vmc file, this one has no leading VX2VMC line. Each code word is preceded by its
// statement position. Two more sections follow: the count of compact_ pairs, written in rows of 16
// pairs, and then the table of variables.
bool Program::writeDebug(std::FILE* dbg) const {
  if (!vmcAvailable_) return true;
  Sizes s = sizesOf(generator_);
  std::string out;
  out.reserve(64 + 4 * s.paddedBytes + 12 * s.paddedWords);
  appendHeaderAndConstants(out, generator_, s);
  const auto& code = generator_.code();
  for (uint32_t j = 0; j < s.paddedWords; ++j) {
    if (j % vm::kCodeRowWords == 0) out += kLineEnd;
    // Padding words lie outside any statement.
    appendNumber(out, j < s.words ? wordPositions_[j] : vm::kNoStatement);
    appendNumber(out, j < s.words ? code[j] : vm::kPaddingWord);
  }
  out += kLineEnd;
  out += kLineEnd;
  out += std::to_string(compact_.size());
  for (size_t k = 0; k < compact_.size(); ++k) {
    if (k % 16 == 0) out += kLineEnd;
    appendNumber(out, compact_[k].first);
    appendNumber(out, compact_[k].second);
  }
  out += kLineEnd;
  out += kLineEnd;
  std::string lines;
  int count = 0;
  // Constants, arrays and user-typed data get no line. Each remaining line holds the full name,
  // storage, address, type code, and the owner's first and last word.
  for (const DataPtr& data : dataSymbols_) {
    if (data->storage == STORAGE_CONSTANT || data->array || data->type()->category == CATEGORY_USER)
      continue;
    auto* variable = dynamic_cast<const Variable*>(data.get());
    // A linked variable takes its link's address minus 4, a negative address is shifted by 4, and
    // a non-negative one is kept: -2 becomes -6, while 10 stays 10.
    int address = variable && variable->linked
                      ? variable->linked->address - 4
                      : (data->address < 0 ? data->address - 4 : data->address);
    int type =
        isStringType(data->type()) ? vm::var_type::kStringInFile : numericKindOf(data->type());
    lines += data->fullName() + " " + std::to_string(data->storage) + " " +
             std::to_string(address) + " " + std::to_string(type) + " " +
             std::to_string(ownerWord(*data, false)) + " " +
             std::to_string(ownerWord(*data, true)) + kLineEnd;
    ++count;
  }
  // The count must come before the lines, so the lines were gathered separately first.
  appendNumber(out, count);
  out += kLineEnd;
  out += lines;
  return writeAll(dbg, out);
}

// All files are opened first, then written, then all are closed. Only the first failure is
// recorded.
bool Program::writeOutputFiles(const std::string& baseName, bool withDebugFile,
                               std::string* failedFile) const {
  // Written at their final names: a folder that takes no new file takes them as before.
  struct Output {
    std::string name;
    std::FILE* file = nullptr;
  };
  std::vector<Output> outputs{{baseName + ".vmc"}};
  if (withDebugFile) outputs.push_back({baseName + ".dbg"});
  const Output* failed = nullptr;
  int error = 0;
  // Later failures are ignored. EIO stands in when the failing call left errno at 0.
  auto check = [&](bool ok, const Output& output) {
    if (ok || failed) return;
    failed = &output;
    error = errno != 0 ? errno : EIO;
  };
  // Clearing errno keeps an older value from being taken as this call's error.
  errno = 0;
  for (Output& output : outputs) {
    if (failed) break;
    output.file = std::fopen(output.name.c_str(), "wb");
    check(output.file != nullptr, output);
  }
  if (!failed) check(writeVMC(outputs[0].file), outputs[0]);
  if (!failed && withDebugFile) check(writeDebug(outputs[1].file), outputs[1]);
  // Every opened file is closed even after a failure, and a failed close counts as a failure too.
  for (Output& output : outputs)
    if (output.file) check(std::fclose(output.file) == 0, output);
  if (!failed) return true;
  // Neither a cut file nor an older one stays behind, to pass for this build's.
  for (const Output& output : outputs) removeOutputFile(output.name);
  if (failedFile) *failedFile = failed->name;
  // The first failure's errno is restored after the clean-up calls.
  errno = error;
  return false;
}

}  // namespace vexa::vx2
