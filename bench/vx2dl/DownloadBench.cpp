// Image transfers of the download engine into the board emulator over a
// pseudo-terminal. The line has no real speed, so this measures the
// protocol's own cost: one echoed block per round trip. The fixed waits are
// skipped through the engine's wait handler.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "boardemu/V2Board.h"
#include "vx2dl/Downloader.h"

namespace {

using vexa::boardemu::V2Board;
using vexa::boardemu::V2BoardOptions;
using vexa::vx2dl::TVX2Downloader;

// The process id in the name keeps parallel benchmark runs from sharing one temporary file, and
// binary mode writes the CR LF line ends exactly as given.
std::filesystem::path writeFile(const std::string& name, const std::string& text) {
  const auto path =
      std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Rows of 32 byte values and 16 code words each start with CR LF, and every number is followed by
// a space. Values i % 251 stay below 256 and j * 7 % 65536 stays within 16 bits, so every number
// fits its field.
std::string vmcText(std::size_t bytes, std::size_t words) {
  std::string text =
      "VX2VMC\r\n" + std::to_string(bytes) + " \r\n" + std::to_string(words) + " \r\n";
  for (std::size_t i = 0; i < bytes; ++i)
    text += (i % 32 == 0 ? "\r\n" : "") + std::to_string(i % 251) + " ";
  text += "\r\n";
  for (std::size_t j = 0; j < words; ++j)
    text += (j % 16 == 0 ? "\r\n" : "") + std::to_string(j * 7 % 65536) + " ";
  return text + "\r\n";
}

// Each record carries 32 bytes of A5 at address r * 32, written as four hex digits, with record
// type 00.
std::string hexText(std::size_t records) {
  static const char* digits = "0123456789ABCDEF";
  std::string text;
  for (std::size_t r = 0; r < records; ++r) {
    text += ":20";
    const std::size_t address = r * 32;
    for (int shift : {12, 8, 4, 0}) text += digits[(address >> shift) & 15];
    text += "00";
    for (int k = 0; k < 32; ++k) text += "A5";
    // The bytes of a record, checksum included, add up to 0 modulo 256.
    const std::size_t checksum =
        (0x100 - (0x20 + (address >> 8) + address + 32 * 0xA5) % 0x100) % 0x100;
    // For r = 1 the address is 32 and the sum is 0x20 + 0 + 32 + 32 * 0xA5 = 5344, which is 224
    // modulo 256. The checksum is therefore 32, written as the digits 2 and 0.
    text += digits[checksum >> 4];
    text += digits[checksum & 15];
    text += "\r\n";
  }
  // The closing end-of-file record.
  return text + ":00000001FF\r\n";
}

void runTransfers(benchmark::State& state, const std::string& fileText, const char* name,
                  std::size_t blockSize) {
  V2BoardOptions options;
  // With no erase delay the transfer time is left to the block exchanges alone.
  options.eraseMs = 0;
  V2Board board(options);
  if (!board.start()) {
    state.SkipWithError("no pseudo-terminal can be opened here");
    return;
  }
  ::setenv("VEXA_COM2", board.path().c_str(), 1);
  const auto file = writeFile(name, fileText);
  TVX2Downloader engine;
  engine.OnWait = [](TVX2Downloader&, std::uint32_t, bool&) {};
  bool failed = false;
  // The flag latches: once an Error message arrives it stays set, so the loop stops at its next
  // check.
  engine.OnMessage = [&failed](TVX2Downloader&, vexa::vx2dl::MessageKind kind, const std::string&) {
    failed = failed || kind == vexa::vx2dl::MessageKind::Error;
  };
  engine.LoadUserProgram(file.string());
  // The image size is read after the file is gone, and the loop transfers whatever the engine
  // loaded from it.
  std::filesystem::remove(file);
  const std::size_t size = engine.ProgramImage().size();
  for (auto _ : state) {
    if (!engine.DownloadUserProgram() || failed) {
      state.SkipWithError("transfer failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  // Each transfer counts its image size divided by the block size, rounded up; a 1000-byte image
  // with 32-byte blocks gives 32 blocks. kIsRate turns the total into a rate over the elapsed
  // time.
  state.counters["blocks/s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * ((size + blockSize - 1) / blockSize)),
      benchmark::Counter::kIsRate);
  state.counters["image_bytes"] = static_cast<double>(size);
}

void BM_DownloadVMC(benchmark::State& state) {
  const auto constantBytes = static_cast<std::size_t>(state.range(0));
  // The code-word count is half the constant-byte count, and the block size is 32.
  runTransfers(state, vmcText(constantBytes, constantBytes / 2), "bench-vmc", 32);
}
BENCHMARK(BM_DownloadVMC)
    ->Arg(1024)
    ->Arg(16384)
    ->Arg(131072)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_DownloadHex(benchmark::State& state) {
  // The argument is the record count, and the block size is 35.
  runTransfers(state, hexText(static_cast<std::size_t>(state.range(0))), "bench-hex", 35);
}
BENCHMARK(BM_DownloadHex)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
