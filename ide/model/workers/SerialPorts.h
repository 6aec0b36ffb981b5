#pragma once

// The serial ports as the IDE shows them: the device each "COM" number
// stands for, whether it opens now, and why not, in German.

#include <QString>

#include <string>
#include <vector>

namespace vexa::ide {

// Why Device did not open with the errno value Error: "keine Berechtigung;
// Zugriff hat die Gruppe dialout". Short gives the options page's form,
// "keine Berechtigung (Gruppe dialout)".
QString OpenFailureReason(const std::string& Device, int Error, bool Short = false);

// The downloads' text for a port that did not open, with its device and the
// reason: "Konnte die Schnittstelle COM3 nicht öffnen: Fehlercode 13!
// (/dev/ttyUSB0: keine Berechtigung; Zugriff hat die Gruppe dialout)".
QString CannotOpenText(const QString& Port, const std::string& Device, int Error);

struct TSerialPortState {
  std::string Device;  // what the number stands for now
  int Error = 0;       // 0: it opens; else the open's errno value
  bool Available() const { return Error == 0; }
};

// COM1..COM<Count> as they are now; each is opened and closed again at once,
// so a port another program holds is not available.
std::vector<TSerialPortState> SerialPortStates(int Count);

}  // namespace vexa::ide
