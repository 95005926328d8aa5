#pragma once

#include <QString>

// The user's session D-Bus, found the way libdbus finds it, but never
// started. Without DBUS_SESSION_BUS_ADDRESS, libdbus (and with it Qt's
// QDBusConnection::sessionBus(), which the tray icon, the accessibility
// bridge and the platform theme use on their own) starts a bus of its own
// through "dbus-launch --autolaunch" whenever DISPLAY is set: a dbus-daemon
// that outlives the program and that nobody else would ever use.
namespace SessionBus {

// The bus's address: DBUS_SESSION_BUS_ADDRESS, else the bus a user session
// keeps in the runtime folder ($XDG_RUNTIME_DIR/bus, a socket of this user's);
// empty where there is neither.
QString address();

// Run before the application object exists, before any part of Qt asks for
// the session bus: where the environment names no bus, names the one
// address() finds, or one that leads nowhere, so that no part of the program
// can start a bus. The program starts no other programs, so the variable
// reaches nobody else.
void keepFromStarting();

} // namespace SessionBus
