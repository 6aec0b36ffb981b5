/*
 * Wraps the vxbas32 exports in the function table f_, around one handle that the constructor
 * creates and the destructor destroys. Each method passes that handle to one export. Compile keeps
 * the source bytes and a zeroed message buffer in members because the library is handed raw
 * pointers to both, so they must outlive the compile and the MessageText and GetModuleLineInfos
 * calls that follow it. The packed 32-bit answers of compile and step are split into a low 16-bit
 * status and a high 16-bit value. ParseBasicInteger turns typed watch text into a 16-bit value.
 */
#include "model/libraries/VxBas32Library.h"

#include "model/core/TextCodec.h"

#include <algorithm>

namespace vexa::ide {

namespace {

// Only digits and upper-case A to F count, so 'C' gives 12 but 'c' gives -1; the caller must
// upper-case the text first.
int DigitValue(QChar C) {
  if (C >= QLatin1Char('0') && C <= QLatin1Char('9')) return C.unicode() - '0';
  if (C >= QLatin1Char('A') && C <= QLatin1Char('F')) return C.unicode() - 'A' + 10;
  return -1;
}

}  // namespace

EVxBas32Exception EVxBas32Exception::Failed(const char* Function) {
  return EVxBas32Exception(FailedCallText(Function));
}

TVxBas32Library::TVxBas32Library(const TVxBas32Functions& Functions)
    : f_(Functions), messages_(kMessageBufferSize, '\0') {
  handle_ = f_.QuorinCreate();
  // The destructor does not run for a constructor that throws, so QuorinDestroy is never called
  // with a null handle.
  if (!handle_) throw EVxBas32Exception("Internal error: " + FailedCallText("QuorinCreate"));
}

TVxBas32Library::~TVxBas32Library() { f_.QuorinDestroy(handle_); }

TVxBas32Library::TCompileStatus TVxBas32Library::Compile(const QByteArray& Source) {
  // Kept in source_ because QuorinSetMemSourcePointer below gets a pointer to these bytes; each
  // compile replaces them.
  source_ = CompilerSource(Source);
  std::fill(messages_.begin(), messages_.end(), '\0');
  // The library is told of 8190 of the 8192 bytes, so the last two bytes stay zero even when it
  // fills its whole part.
  f_.QuorinSetCompilerMessageBuffer(handle_, messages_.data(), std::int32_t(kMessageBufferUsed));
  if (!f_.QuorinSetMemSourcePointer(handle_, source_.constData()))
    throw EVxBas32Exception::Failed("QuorinSetMemSourcePointer");
  const std::uint32_t r = f_.QuorinCompile(handle_, nullptr);
  TCompileStatus status;
  // The low half is the status. Only for QUORIN_COMPILE_ERRORS is the high half the error count,
  // so an answer with 3 in the high half gives ErrorCount 3; for any other status ErrorCount stays
  // 0.
  status.Status = int(r & 0xFFFF);
  if (status.Status == QUORIN_COMPILE_ERRORS) status.ErrorCount = int(r >> 16);
  return status;
}

QString TVxBas32Library::MessageText() const {
  return BoundedText(messages_.data(), messages_.size());
}

QByteArray TVxBas32Library::GetModuleLineInfos(int LineCount) {
  // A negative LineCount gives an empty buffer, and the library is then passed size 0.
  QByteArray infos(std::max(LineCount, 0), '\0');
  if (!f_.QuorinGetModuleLineInfos(handle_, reinterpret_cast<std::uint8_t*>(infos.data()),
                                   std::int32_t(infos.size())))
    throw EVxBas32Exception::Failed("QuorinGetModuleLineInfos");
  return infos;
}

int TVxBas32Library::CodeLength() { return f_.QuorinGetCodeLength(handle_); }
int TVxBas32Library::SysCodeLength() { return f_.QuorinGetSysCodeLength(handle_); }
void TVxBas32Library::ResetProgram() { f_.QuorinResetProgram(handle_); }

TVxBas32Library::TStepResult TVxBas32Library::Step() {
  const std::uint32_t r = f_.QuorinStep(handle_);
  return {int(r & 0xFFFF), int(r >> 16)};
}

void TVxBas32Library::SetInputValue(std::int16_t Value) { f_.QuorinSetInputValue(handle_, Value); }

std::uint32_t TVxBas32Library::MapSymbol(const QString& Name) {
  // The name crosses as Windows-1252 bytes; the temporary array lives until the call returns.
  return f_.QuorinMapSymbol(handle_, ToWindows1252(Name).constData());
}

bool TVxBas32Library::SetValue(std::uint32_t Code, std::int16_t Value) {
  return f_.QuorinSetValue(handle_, Code, Value) != 0;
}

std::int16_t TVxBas32Library::GetValue(std::uint32_t Code) {
  // Only the low 16 bits of the answer are kept, read as signed.
  return static_cast<std::int16_t>(f_.QuorinGetValue(handle_, Code));
}

std::int32_t TVxBas32Library::Download(std::int32_t PortDescriptor) {
  return f_.QuorinDownload(handle_, PortDescriptor);
}

std::optional<std::int16_t> ParseBasicInteger(const QString& Text) {
  int base = 10;
  int pos = 0;
  bool negative = false;
  if (Text.startsWith(QLatin1String("&B"))) {
    base = 2;
    pos = 2;
  } else if (Text.startsWith(QLatin1String("&H"))) {
    base = 16;
    pos = 2;
  } else if (Text.startsWith(QLatin1Char('-'))) {
    negative = true;
    pos = 1;
  }
  // Covers an empty text and a bare prefix: "-" or "&H" alone gives none. A "-" works only in
  // decimal, so "&H-1" fails on its digit.
  if (pos >= Text.size()) return std::nullopt;
  std::int32_t value = 0;
  for (; pos < Text.size(); ++pos) {
    const int digit = DigitValue(Text[pos]);
    if (digit < 0 || digit >= base) return std::nullopt;
    // Masking to 15 bits first keeps the product inside 32 bits. For "&H12345", 0x1234*16+5 gives
    // 0x12345, and the final cut leaves 0x2345.
    value = (value & 0x7FFF) * base + digit;
  }
  if (negative) value = -value;
  // The value wraps into 16 bits: "40000" reads as -25536, and "-32768" gives 0x8000, which is
  // -32768.
  return static_cast<std::int16_t>(value & 0xFFFF);
}

}  // namespace vexa::ide
