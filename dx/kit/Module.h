// The server's counts of live objects and of client locks, which decide
// whether the library may be unloaded, and the module handle.
#pragma once

#include <windows.h>

namespace corvane::dx::kit {

void setModuleHandle(HINSTANCE module);
HINSTANCE moduleHandle();

void objectCreated();
void objectDestroyed();
void lockServer(bool lock);
// True while an object lives or a client holds a lock.
bool serverInUse();

// Objects the server hands out that are not COM objects of Unknown's kind
// (class factories, enumerators) count themselves for their lifetime.
class ServerObject {
public:
    ServerObject() { objectCreated(); }
    ServerObject(const ServerObject&) { objectCreated(); }
    ~ServerObject() { objectDestroyed(); }
};

}  // namespace corvane::dx::kit
