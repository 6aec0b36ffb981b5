/*
 * Holds the downloader's English and German texts and turns them into finished messages:
 * messageFormat picks a format by MessageId and language, formatText fills its placeholders, and
 * EngineMessages passes the engine's numbers through both. usageText and the two failure notes
 * build the remaining texts from the same language value. Every language value other than kGerman
 * falls back to English, and EngineMessages keeps its own language, which setLanguage must update
 * for its texts to switch.
 */
#include "vx2dl/Messages.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "vexa/platform/SerialPort.h"

namespace vexa::vx2dl {

namespace {

// The two formats of one message; both must take the same placeholders in the same order, since
// callers pass one argument list whichever language is set.
struct Pair {
  const char* english;
  const char* german;
};

// Row N holds the texts of the MessageId whose value is N, so a message added to the enum needs
// its row at the same place here; the %s and %d of each row must match what its callers pass, e.g.
// kCannotSetup takes a C string, a C string and an int.
constexpr Pair kTexts[kMessageCount] = {
    {"File not found: %s", "Datei nicht gefunden: %s"},
    {"File is empty: %s", "Datei ist leer: %s"},
    {"Format error: %s line %d too short", "Formatfehler: %s Zeile %d zu kurz"},
    {"Format error: %s line %d does not start with \":\"",
     "Formatfehler: %s Zeile %d beginnt nicht mit \":\""},
    {"Format error: %s line %d does not contain valid data",
     "Formatfehler: %s Zeile %d enthaelt ungueltige Daten"},
    {"Format error: unexpected end of file", "Formatfehler: unerwartetes Dateiende"},
    {"Could not open %s - error code %d", "Konnte die %s nicht oeffnen - Fehlercode %d"},
    {"Could not setup %s - %s: %d", "Konnte die %s nicht einstellen - %s: %d"},
    {"Error reading from COM - error code %d",
     "Fehler beim lesen von der COM-Schnittstelle - Fehlercode %d"},
    {"Error writing to COM - error code %d",
     "Fehler beim Schreiben zur COM-Schnittstelle - Fehlercode %d"},
    {"Communication error - truncated reply of data block (%d/%d bytes)",
     "Kommunikationsfehler - abgeschnittenes Echo des Datenblocks (%d/%d Bytes)"},
    {"Communication error - reply of data block is different",
     "Kommunikationsfehler - Echo des Datenblocks veraendert"},
    {"User request - canceled", "Abbruch durch Anwender"},
    {"Trying to connect to the Vexa II unit...", "Verbinde mit der Vexa II Unit..."},
    {"No answer, check connection cable", "Keine Antwort, bitte Verbindungskabel pruefen"},
    {"Sending %d bytes bootloader code", "Uebertrage %d Bytes Bootloadercode"},
    {"The flash is being erased...", "Flash Speicher wird geloescht..."},
    {"Sending %d bytes OS code", "Uebertrage %d Bytes Betriebssystemcode"},
    {"Sending %d bytes user program code", "Uebertrage %d Bytes Anwenderprogrammcode"},
    {"Invalid number of constant bytes in VMC file: %d",
     "Ungueltige Anzahl von Konstantenbytes in der VMC Datei: %d"},
    {"Invalid constant byte in VMC file - value out of range",
     "Ungueltiges Konstantenbyte in der VMC Datei - Bereichsueberschreitung"},
    {"Invalid number of code words in VMC file: %d",
     "Ungueltige Anzahl von Befehlscodes in der VMC Datei: %d"},
    {"Invalid code word in VMC file - value out of range",
     "Ungueltiger Befehlscode in der VMC Datei - Bereichsueberschreitung"},
    {"Loading IDE format file: %s", "Lade im Format der IDE: %s"},
    {"Loading IHEX format file: %s", "Lade im INTEL HEX Format: %s"},
    {"Invalid option: %s", "Ungueltige Option: %s"},
    {"File not found: %s", "Datei nicht gefunden: %s"},
    {"Format error: %s has no end-of-file record",
     "Formatfehler: %s hat keinen Dateiende-Datensatz"},
    {"Format error: %s line %d has a wrong checksum",
     "Formatfehler: %s Zeile %d hat eine falsche Pruefsumme"},
    {"Format error: %s line %d does not contain valid data: longer than its byte count",
     "Formatfehler: %s Zeile %d enthaelt ungueltige Daten: laenger als ihre Byteanzahl"},
    {"Format error: %s line %d does not contain valid data: %d bytes in one record, at most 32 "
     "are supported",
     "Formatfehler: %s Zeile %d enthaelt ungueltige Daten: %d Bytes in einem Datensatz, "
     "hoechstens 32 werden unterstuetzt"},
    {"Format error: %s line %d does not contain valid data: record type %X is not supported",
     "Formatfehler: %s Zeile %d enthaelt ungueltige Daten: Datensatztyp %X wird nicht "
     "unterstuetzt"},
    {"Format error: %s line %d: address above 0xFFFF",
     "Formatfehler: %s Zeile %d: Adresse ueber 0xFFFF"},
    {"Format error: %s line %d: a record at address 0xFFFF would read as the end mark",
     "Formatfehler: %s Zeile %d: ein Datensatz an Adresse 0xFFFF gaelte als Endemarke"},
    {"Format error: %s line %d: bootloader records must hold 32 bytes each, one after the other",
     "Formatfehler: %s Zeile %d: Bootloader-Datensaetze muessen je 32 Bytes lang sein und "
     "lueckenlos aufeinander folgen"},
    {"Invalid character in VMC file: %s line %d",
     "Ungueltiges Zeichen in der VMC Datei: %s Zeile %d"},
    {"More numbers in VMC file than its counts give: %s line %d",
     "Mehr Zahlen in der VMC Datei als die Anzahlen angeben: %s Zeile %d"},
};

// One usage line per entry, without line ends; usageText joins them.
constexpr const char* kUsageEnglish[] = {
    "Syntax: vx2dl [-1|-2|-3|-4] [-DE|-EN] [zap-os|info|FILENAME]",
    "   -[1..4]    Selects the COM interface, COM 2 will be used as the default",
    "   -DE        Forces program output in German",
    "   -EN        Forces program output in English",
    "    zap-os    Writes a new version of the operating system into the",
    "              Vexa II unit, which has to be in BOOT mode",
    "    info      Reads ID and version information of the Vexa II unit,",
    "              which has to be in HOST mode, and writes it to the screen",
    "    FILENAME  Writes the user program FILENAME in either the format of the IDE",
    "              or in INTEL HEX format to the Vexa II unit, which has to be",
    "              in HOST mode. The file must be on the path, but the extensions",
    "              .vmc and .hex may be omitted",
};

// The German usage breaks its lines on its own, so its entry count differs from the English one.
constexpr const char* kUsageGerman[] = {
    "Syntax: vx2dl [-1|-2|-3|-4] [-DE|-EN] [zap-os|info|DATEINAME]",
    "   -[1..4]    Auswahl der verwendeten COM-Schnittstelle, Vorgabe ist COM2",
    "   -DE        Erzwingt Programmausgaben in Deutsch",
    "   -EN        Erzwingt Programmausgaben in Englisch",
    "    zap-os    Uebertraegt eine neue Version des Betriebssystems in die",
    "              Vexa II Unit, diese muss sich im BOOT Modus befinden",
    "    info      Liest ID und Versionsinformationen aus der Vexa II Unit,",
    "              die sich im HOST Modus befinden muss, und gibt diese aus",
    "    DATEINAME Uebertraegt die Anwenderprogrammdatei DATEINAME im Format der",
    "              Windows-Entwicklungsumgebung oder im INTEL HEX Format in die",
    "              Vexa II Unit, die sich im HOST Modus befinden muss.",
    "              Die Datei muss sich im aktuellen Verzeichnis oder im Pfad ",
    "              befinden, die Erweiterungen .vmc und .hex muessen jedoch nicht",
    "              angegeben werden",
};

}  // namespace

const char* const kBanner = "Vexa II Downloader Version 1.0";

// An id outside the table gives an empty format instead of reading past kTexts; any language other
// than kGerman gets the English text.
const char* messageFormat(unsigned char language, MessageId id) {
  if (id < 0 || id >= kMessageCount) return "";
  return language == kGerman ? kTexts[id].german : kTexts[id].english;
}

// Measures first: vsnprintf with a null buffer returns the length the text needs, e.g. 26 for
// "Sending %d bytes OS code" with 1024, then a buffer of length plus one receives the text and its
// terminator, which assign leaves out. A zero or negative length, as vsnprintf returns on an
// encoding error, gives an empty string.
std::string formatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // A va_list read by one vsnprintf cannot be read again, so the measuring pass uses a copy and
  // the writing pass the original.
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  if (length > 0) {
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    text.assign(buffer.data(), static_cast<std::size_t>(length));
  }
  va_end(args);
  return text;
}

std::string usageText(unsigned char language) {
  std::string text;
  // The line feed goes before every line but the first, so the text has no final line end.
  auto append = [&text](const auto& lines) {
    for (const char* line : lines) {
      if (!text.empty()) text += '\n';
      text += line;
    }
  };
  if (language == kGerman) {
    append(kUsageGerman);
  } else {
    append(kUsageEnglish);
  }
  return text;
}

// Asks the platform why the device refused, then wraps the device and that reason in parentheses,
// e.g. "(/dev/ttyS1: in use)" for Busy; no device gives an empty note, which cannotOpen leaves
// off.
std::string openFailureNote(unsigned char language, const std::string& device, int error) {
  if (device.empty()) return {};
  const bool german = language == kGerman;
  const platform::SerialRefusalReason reason = platform::explainOpenFailure(device, error);
  std::string why;
  switch (reason.kind) {
    case platform::SerialRefusal::NoPermission:
      // Without a group that has access, the note says only that this user lacks it.
      if (reason.group.empty()) {
        why = german ? "keine Berechtigung; dieser Benutzer hat keinen Zugriff"
                     : "no permission; this user has no access";
      } else {
        why = german ? "keine Berechtigung; Zugriff hat die Gruppe " + reason.group
                     : "no permission; group " + reason.group + " has access";
      }
      break;
    case platform::SerialRefusal::Busy: why = german ? "belegt" : "in use"; break;
    case platform::SerialRefusal::Missing: why = german ? "nicht vorhanden" : "not present"; break;
    case platform::SerialRefusal::NoResponse:
      why = german ? "Geraet antwortet nicht" : "device does not respond";
      break;
    // An unexplained refusal adds no reason, leaving just the device in parentheses.
    case platform::SerialRefusal::Other: break;
  }
  return "(" + device + (why.empty() ? "" : ": " + why) + ")";
}

std::string fileReadFailureNote(unsigned char language, int error) {
  const bool german = language == kGerman;
  // EPERM counts as a permission refusal like EACCES; any other code is shown as its number, e.g.
  // "(error code 5)".
  if (error == EACCES || error == EPERM) return german ? "(keine Berechtigung)" : "(no permission)";
  return formatText(german ? "(Fehlercode %d)" : "(error code %d)", error);
}

std::string EngineMessages::cannotOpen(const std::string& port, const std::string& device,
                                       int error) const {
  // The note is appended after a space only when it has text, so a port without a device keeps the
  // bare message.
  std::string text = formatMessage(language_, kCannotOpen, port.c_str(), error);
  if (const std::string note = openFailureNote(language_, device, error); !note.empty())
    text += " " + note;
  return text;
}

std::string EngineMessages::cannotSetup(const std::string& port, const char* call,
                                        int error) const {
  // call names the setup step that failed and fills the second %s.
  return formatMessage(language_, kCannotSetup, port.c_str(), call, error);
}

std::string EngineMessages::readError(int error) const {
  return formatMessage(language_, kReadError, error);
}

std::string EngineMessages::writeError(int error) const {
  return formatMessage(language_, kWriteError, error);
}

std::string EngineMessages::truncatedReply(std::size_t received, std::size_t expected) const {
  // The counts are cast to int because %d reads an int from the argument list; a size_t there
  // would not match the format.
  return formatMessage(language_, kTruncatedReply, static_cast<int>(received),
                       static_cast<int>(expected));
}

// Messages without arguments take the zero-argument path of formatMessage, which returns the
// format unfilled, so a % in their text would show as written.
std::string EngineMessages::replyDifferent() const {
  return formatMessage(language_, kReplyDifferent);
}

std::string EngineMessages::canceled() const { return formatMessage(language_, kCanceled); }

std::string EngineMessages::noAnswer() const { return formatMessage(language_, kNoAnswer); }

std::string EngineMessages::connecting() const { return formatMessage(language_, kConnecting); }

std::string EngineMessages::sendingBootloader(std::size_t bytes) const {
  // Cast to int for %d, as in truncatedReply.
  return formatMessage(language_, kSendingBootloader, static_cast<int>(bytes));
}

std::string EngineMessages::erasingFlash() const { return formatMessage(language_, kErasingFlash); }

std::string EngineMessages::sendingOS(std::size_t bytes) const {
  return formatMessage(language_, kSendingOS, static_cast<int>(bytes));
}

std::string EngineMessages::sendingUserProgram(std::size_t bytes) const {
  return formatMessage(language_, kSendingUserProgram, static_cast<int>(bytes));
}

}  // namespace vexa::vx2dl
