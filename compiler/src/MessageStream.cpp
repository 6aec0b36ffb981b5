#include "MessageStream.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace vexa::vx2 {

void removeOutputFile(const std::string& path) {
  const int error = errno;
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) (void)::truncate(path.c_str(), 0);
  errno = error;
}

MessageStream::MessageStream(char* buffer, uint32_t size) : buffer_(buffer), size_(size) {
  good_ = buffer != nullptr;
  if (good_ && size_ > 0) buffer_[0] = '\0';
}

MessageStream::MessageStream(const std::string& fileName) : fileName_(fileName) {
  if (fileName.empty()) return;
  file_ = std::fopen(fileName.c_str(), "wb");
  good_ = true;
  // An older file of that name would pass for this call's messages.
  if (!file_) fail();
}

MessageStream::~MessageStream() { close(); }

void MessageStream::fail() {
  const int error = errno;
  if (file_) std::fclose(std::exchange(file_, nullptr));
  good_ = false;
  removeOutputFile(fileName_);
  errno = error;
}

bool MessageStream::close() {
  if (file_ && std::fclose(std::exchange(file_, nullptr)) != 0) fail();
  return good_;
}

void MessageStream::write(std::string_view text) {
  if (!good_) return;
  if (file_) {
    for (char c : text) {
      if ((c == '\n' && std::fputc('\r', file_) == EOF) || std::fputc(c, file_) == EOF) {
        fail();
        return;
      }
      endsWithNul_ = false;
    }
    return;
  }
  // At most size - 1 bytes of text, always followed by a NUL inside the buffer.
  if (size_ == 0) return;
  uint32_t room = size_ - 1 - used_;
  uint32_t n = text.size() < room ? static_cast<uint32_t>(text.size()) : room;
  std::memcpy(buffer_ + used_, text.data(), n);
  used_ += n;
  buffer_[used_] = '\0';
}

void MessageStream::writeNul() {
  if (!good_) return;
  if (file_) {
    if (std::fputc('\0', file_) == EOF) return fail();
    endsWithNul_ = true;
  } else if (size_ > 0) {
    buffer_[used_] = '\0';
  }
}

void MessageStream::flush() {
  if (file_ && std::fflush(file_) != 0) fail();
}

void MessageStream::addLine(std::string_view text) {
  if (!good_) return;
  // The file's NUL is a byte of its own; the buffer's lies behind the text.
  if (file_ && endsWithNul_ && std::fseek(file_, -1, SEEK_CUR) != 0) return fail();
  write(text);
  write("\n");
  writeNul();
  flush();
}

}  // namespace vexa::vx2
