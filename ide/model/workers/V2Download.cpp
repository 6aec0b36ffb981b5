/*
 * Runs one download of a VMC image over download::Link and gives the link its failure texts in
 * German. The constructor routes the link's messages to Status. Run refuses an image without a
 * header and closes the link however the transfer ends. Transfer runs the fixed sequence: open at
 * the slow speed, switch to the fast one, identify, erase with timed progress, then the echoed
 * header and the blocks with throttled progress reports. Cancel reaches the link from any thread.
 */
#include "model/workers/V2Download.h"

#include "model/workers/SerialPorts.h"
#include "vexa/download/Protocol.h"

#include <string>

namespace vexa::ide {

namespace {

const char* const kNoAnswer = "Keine Verbindung zur Vexa Unit (kein HOST Modus?)";
const char* const kTransferError =
    "Es trat ein Fehler bei der Übertragung auf, Vorgang muss wiederholt werden!";

// The link's failures as the IDE words them (UTF-8).
class TDownloadTexts final : public download::LinkTexts {
 public:
  std::string cannotOpen(const std::string& port, const std::string& device,
                         int error) const override {
    // Uses the same wording as the serial ports, so a refused port reads the same in downloads and
    // elsewhere.
    return CannotOpenText(QString::fromStdString(port), device, error).toStdString();
  }
  std::string cannotSetup(const std::string&, const char* call, int error) const override {
    return "Konnte die Schnittstelle nicht einstellen: Fehlercode " + std::to_string(error) +
           " bei " + call + "!";
  }
  std::string readError(int error) const override {
    return "Fehler beim Lesen von der Schnittstelle: Fehlercode " + std::to_string(error) + "!";
  }
  std::string writeError(int error) const override {
    return "Fehler beim Schreiben auf die Schnittstelle: Fehlercode " + std::to_string(error) + "!";
  }
  // A short reply and a different echo both give the one text that asks for a repeat.
  std::string truncatedReply(std::size_t, std::size_t) const override { return kTransferError; }
  std::string replyDifferent() const override { return kTransferError; }
  // Only the worker's end cancels: nothing is shown then.
  std::string canceled() const override { return {}; }
  std::string noAnswer() const override { return kNoAnswer; }
};

// 100 * Part / Whole, rounded.
int Percent(std::size_t Part, std::size_t Whole) {
  // Adding Whole/2 rounds halves up. 1 of 3 gives (100 + 1) / 3 = 33, and 2 of 3 gives 201 / 3 =
  // 67. The progress handler calls this only with Position < Total, so Whole is never 0 there.
  return int((100 * std::uint64_t(Part) + Whole / 2) / Whole);
}

// Closes the link however the transfer ends.
struct TCloseOnExit {
  download::Link& link;
  // Closing in the destructor covers every return from Transfer, and exceptions too.
  ~TCloseOnExit() { link.close(); }
};

}  // namespace

TV2Download::TV2Download(platform::Clock& Clock)
    : texts_(std::make_unique<TDownloadTexts>()), clock_(Clock), link_(*texts_, Clock) {
  link_.onMessage = [this](download::MessageKind, const std::string& Text) {
    // Empty texts, such as the one for a cancel, show nothing.
    if (!Text.empty()) Status(QString::fromStdString(Text));
  };
}

TV2Download::~TV2Download() = default;

void TV2Download::Status(const QString& Text) {
  if (OnStatus) OnStatus(Text);
}

bool TV2Download::Run(int Port, const std::vector<std::uint8_t>& Image) {
  // An image shorter than the header is refused before the port is opened.
  if (Image.size() < download::kVMCHeaderSize) {
    Status(QStringLiteral("Kein Programm zum Übertragen vorhanden!"));
    return false;
  }
  TCloseOnExit closer{link_};
  return Transfer(Port, Image);
}

bool TV2Download::Transfer(int Port, const std::vector<std::uint8_t>& Image) {
  // Open at kSlowBaud, send the switch command, pause kSwitchPauseMs, then set kFastBaud with the
  // same time-outs. The first step that fails returns false.
  if (!link_.openPort(Port) || !link_.setup(kSlowBaud, kTimeouts) ||
      !link_.writeByte(download::cmdSwitchSpeed) || !link_.wait(kSwitchPauseMs) ||
      !link_.setup(kFastBaud, kTimeouts))
    return false;

  Status(QStringLiteral("Teste Verbindung zur Vexa Unit..."));
  std::uint8_t reply[kIdentifyReplySize];
  std::size_t received = 0;
  // The identify reply is only read to see that the board answers. Its bytes are not checked here.
  if (!link_.writeByte(download::cmdIdentify) || !link_.readAnswer(reply, sizeof reply, received))
    return false;

  if (!link_.writeByte(download::cmdEraseVMC)) return false;
  // The erase has a fixed length of kEraseSteps × kEraseStepMs = 25 × 100 ms = 2.5 s, reported as
  // 4 %, 8 % and so on up to 100 %.
  for (int step = 1; step <= kEraseSteps; ++step) {
    if (!link_.wait(kEraseStepMs)) return false;
    Status(QStringLiteral("Lösche den Flash-Speicher der Vexa Unit (%1 % fertig)")
               .arg(100 * step / kEraseSteps));
  }
  // After the erase wait, a single answer byte is read.
  if (!link_.readAnswer(reply, 1, received)) return false;

  auto transferStatus = [](int Percent) {
    return QStringLiteral("Übertrage Anwenderprogramm in die Vexa Unit (%1 % fertig)").arg(Percent);
  };
  // Unsigned differences: right across the counter's wrap-around.
  std::uint32_t nextReport = clock_.milliseconds() + kReportIntervalMs;
  link_.onProgress = [&](std::size_t Position, std::size_t Total, bool&) {
    // The end is reported once, below.
    if (Position >= Total) return;
    // The difference, seen as signed, stays negative until nextReport is reached, even if the
    // millisecond counter wrapped in between.
    if (std::int32_t(clock_.milliseconds() - nextReport) < 0) return;
    // The interval is added to the due time, not to now, so reports keep a steady
    // kReportIntervalMs spacing.
    nextReport += kReportIntervalMs;
    Status(transferStatus(Percent(Position, Total)));
  };
  // The header goes out echoed. The blocks then start at offset kVMCHeaderSize.
  const bool sent = link_.writeByte(download::cmdLoadVMC) &&
                    link_.writeEchoed(Image.data(), download::kVMCHeaderSize) &&
                    link_.sendBlocks(Image.data(), Image.size(), download::kVMCHeaderSize,
                                     download::kVMCBlockSize, true);
  // The handler captures locals by reference, so it is removed before they go out of scope.
  link_.onProgress = nullptr;
  if (!sent) return false;
  Status(transferStatus(100));
  return true;
}

}  // namespace vexa::ide
