/*
 * Wraps a serial port for the download steps. Each failure is reported once through onMessage with
 * the matching LinkTexts text and returned as false, and failed setups, reads and writes close the
 * port first. writeEchoed expects the device to send the block back, readAnswer treats zero bytes
 * as no answer, and sendBlocks splits an image into blocks with progress calls. wait and progress
 * check for cancellation. The clock gives drain its elapsed time and wait its cancellable sleep.
 */
#include "vexa/download/Link.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "vexa/platform/CancelSignal.h"

namespace vexa::download {

Link::Link(const LinkTexts& texts, platform::Clock& clock) : texts_(texts), clock_(clock) {}

void Link::report(MessageKind kind, const std::string& text) {
  // Without a handler the message is dropped.
  if (onMessage) onMessage(kind, text);
}

bool Link::fail(const std::string& text) {
  report(MessageKind::Error, text);
  return false;
}

bool Link::cancelled() { return fail(texts_.canceled()); }

bool Link::open(const std::string& portName, const std::string& devicePath) {
  portName_ = portName;
  if (!port_.open(devicePath))
    return fail(texts_.cannotOpen(portName_, devicePath, port_.lastError()));
  return true;
}

bool Link::openPort(int portNumber) {
  return open("COM" + std::to_string(portNumber), platform::serialDevicePath(portNumber));
}

bool Link::setup(std::uint32_t baud, const platform::SerialTimeouts& timeouts) {
  platform::LineSettings line;
  if (!port_.getLine(line)) {
    // A port that is not open reports EBADF.
    const int error = port_.isOpen() ? port_.lastError() : EBADF;
    close();
    return fail(texts_.cannotSetup(portName_, "GetCommState()", error));
  }
  // A speed the line does not offer must not leave the old one in place.
  if (!line.setRaw8N1(baud) || !port_.setLine(line)) {
    // When setRaw8N1 rejects the speed without the port setting an error, EINVAL is reported.
    const int error = port_.lastError() != 0 && port_.isOpen() ? port_.lastError() : EINVAL;
    close();
    return fail(texts_.cannotSetup(portName_, "SetCommState()", error));
  }
  port_.setTimeouts(timeouts);
  return true;
}

bool Link::read(void* buffer, std::size_t count, std::size_t& received) {
  received = 0;
  if (!port_.isOpen()) return fail(texts_.readError(EBADF));
  const platform::IoResult result = port_.read(buffer, count);
  // received is set before the result is checked, so a failing read still shows how much arrived.
  received = result.count;
  if (result.ok()) return true;
  close();
  return result.cancelled() ? cancelled() : fail(texts_.readError(result.error));
}

bool Link::write(const void* data, std::size_t count) {
  if (!port_.isOpen()) return fail(texts_.writeError(EBADF));
  const platform::IoResult result = port_.write(data, count);
  // A short write counts as a failure; an error code of 0 is reported as EIO.
  if (result.ok() && result.count == count) return true;
  close();
  if (result.cancelled()) return cancelled();
  return fail(texts_.writeError(result.error != 0 ? result.error : EIO));
}

bool Link::writeEchoed(const std::uint8_t* block, std::size_t count) {
  // The reply buffer below has kMaxEchoBlock bytes on the stack, so a larger block is refused
  // before anything is sent.
  if (count > kMaxEchoBlock) {
    throw std::logic_error("echo block of " + std::to_string(count) + " bytes is above the limit");
  }
  if (!write(block, count)) return false;
  std::uint8_t reply[kMaxEchoBlock];
  std::size_t received = 0;
  if (!read(reply, count, received)) return false;
  if (received != count) return fail(texts_.truncatedReply(received, count));
  if (std::memcmp(reply, block, count) != 0) return fail(texts_.replyDifferent());
  return true;
}

bool Link::readAnswer(void* buffer, std::size_t count, std::size_t& received) {
  if (!read(buffer, count, received)) return false;
  // Zero bytes within the port's time-outs counts as no answer.
  return received != 0 || fail(texts_.noAnswer());
}

bool Link::drain(std::size_t maxBytes, std::uint32_t maxMs) {
  const std::uint32_t start = clock_.milliseconds();
  // Reads one byte at a time until maxBytes are read, the line stays quiet, or maxMs have passed.
  for (std::size_t drained = 0; drained < maxBytes; ++drained) {
    std::uint8_t byte = 0;
    std::size_t received = 0;
    if (!read(&byte, 1, received)) return false;
    // Unsigned difference: right across the counter's wrap-around.
    if (received == 0 || clock_.milliseconds() - start >= maxMs) break;
  }
  return true;
}

bool Link::sendBlocks(const std::uint8_t* image, std::size_t size, std::size_t from,
                      std::size_t blockSize, bool echoed) {
  if (blockSize == 0) throw std::logic_error("block size 0");
  std::size_t sent = from;
  auto send = [&](std::size_t count) {
    return echoed ? writeEchoed(image + sent, count) : write(image + sent, count);
  };
  // Example: size 120, from 8, blockSize 32 sends 8 to 40, 40 to 72 and 72 to 104, then a rest of
  // 16, with progress at 40, 72, 104 and 120. The size > sent test keeps size - sent from wrapping
  // round when from is past size.
  while (size > sent && size - sent >= blockSize) {
    if (!send(blockSize)) return false;
    sent += blockSize;
    if (!progress(sent, size)) return false;
  }
  if (sent < size && !send(size - sent)) return false;
  return progress(size, size);
}

bool Link::wait(std::uint32_t milliseconds) {
  if (cancelRequested()) return cancelled();
  // onWait replaces the clock's sleep, and the callback can ask for cancellation through its flag.
  if (onWait) {
    bool cancel = false;
    onWait(milliseconds, cancel);
    if (cancel || cancelRequested()) return cancelled();
    return true;
  }
  // Unlike a failed read or write, a cancelled wait leaves the port open.
  if (clock_.sleepCancellable(milliseconds, *port_.cancelSignal())) return cancelled();
  return true;
}

bool Link::progress(std::size_t position, std::size_t total) {
  bool cancel = false;
  if (onProgress) onProgress(position, total, cancel);
  // Cancellation comes either from the callback's flag or from a cancel requested elsewhere.
  if (cancel || cancelRequested()) return cancelled();
  return true;
}

}  // namespace vexa::download
