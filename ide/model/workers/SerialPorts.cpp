/*
 * Turns failed serial opens into German texts and checks, port by port, whether the first Count
 * ports open right now. OpenFailureReason asks the platform layer to classify a failure and picks
 * a long or short phrase for it. CannotOpenText builds the downloads' message around that long
 * phrase. SerialPortStates opens each device path once and records 0 or the open's errno.
 */
#include "model/workers/SerialPorts.h"

#include "vexa/platform/SerialPort.h"

namespace vexa::ide {

QString OpenFailureReason(const std::string& Device, int Error, bool Short) {
  // The platform layer decides the kind of failure. Its group may be empty, and then the texts
  // without a group name are chosen.
  const platform::SerialRefusalReason reason = platform::explainOpenFailure(Device, Error);
  const QString group = QString::fromStdString(reason.group);
  switch (reason.kind) {
    case platform::SerialRefusal::NoPermission:
      if (Short)
        return group.isEmpty() ? QStringLiteral("keine Berechtigung")
                               : QStringLiteral("keine Berechtigung (Gruppe %1)").arg(group);
      return group.isEmpty()
                 ? QStringLiteral("keine Berechtigung; dieser Benutzer hat keinen Zugriff")
                 : QStringLiteral("keine Berechtigung; Zugriff hat die Gruppe %1").arg(group);
    case platform::SerialRefusal::Busy: return QStringLiteral("belegt");
    case platform::SerialRefusal::Missing: return QStringLiteral("nicht vorhanden");
    case platform::SerialRefusal::NoResponse: return QStringLiteral("Gerät antwortet nicht");
    case platform::SerialRefusal::Other: break;
  }
  // Other, or any kind the switch does not return for, ends here. The short form still gives the
  // number, for example "Fehlercode 5". The long form is empty, so CannotOpenText then adds only
  // the device.
  return Short ? QStringLiteral("Fehlercode %1").arg(Error) : QString();
}

QString CannotOpenText(const QString& Port, const std::string& Device, int Error) {
  QString text = QStringLiteral("Konnte die Schnittstelle %1 nicht öffnen: Fehlercode %2!")
                     .arg(Port)
                     .arg(Error);
  // Without a device path the text ends after the error code, and no reason is looked up.
  if (Device.empty()) return text;
  const QString reason = OpenFailureReason(Device, Error);
  text += QStringLiteral(" (") + QString::fromStdString(Device);
  // An empty reason leaves just the device in the parentheses, for example " (/dev/ttyS0)".
  if (!reason.isEmpty()) text += QStringLiteral(": ") + reason;
  return text + QLatin1Char(')');
}

std::vector<TSerialPortState> SerialPortStates(int Count) {
  std::vector<TSerialPortState> states;
  for (std::string& device : platform::serialDevicePaths(Count)) {
    platform::SerialPort port;
    // lastError() is read only after a failed open. 0 stands for success, so an error value of 0
    // must never come from a failed open.
    const int error = port.open(device) ? 0 : port.lastError();
    states.push_back({std::move(device), error});
  }
  return states;
}

}  // namespace vexa::ide
