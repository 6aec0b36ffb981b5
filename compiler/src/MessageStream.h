// Where compiler messages go: a caller's buffer or an error file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace vexa::vx2 {

class MessageStream {
 public:
  // Writes into the buffer from its first byte; the text stays NUL-terminated inside it.
  MessageStream(char* buffer, uint32_t size);
  // Creates or truncates the file; line ends are written as CR LF. A file that cannot be opened,
  // written or closed is removed, with the text written so far.
  explicit MessageStream(const std::string& fileName);
  ~MessageStream();
  MessageStream(const MessageStream&) = delete;
  MessageStream& operator=(const MessageStream&) = delete;

  bool good() const { return good_; }
  bool toFile() const { return !fileName_.empty(); }
  void write(std::string_view text);
  // The terminating NUL character that ends each call's text.
  void writeNul();
  void flush();
  // One more line at the end of the text, before its terminating NUL.
  void addLine(std::string_view text);
  // Closes the file; true when every byte reached it.
  bool close();

 private:
  void fail();

  char* buffer_ = nullptr;
  uint32_t size_ = 0;
  uint32_t used_ = 0;
  std::string fileName_;
  FILE* file_ = nullptr;
  bool endsWithNul_ = false;
  bool good_ = false;
};

// Removes an output file that was not written whole, or empties it where its folder allows no
// removal; errno stays as it was.
void removeOutputFile(const std::string& path);

}  // namespace vexa::vx2
