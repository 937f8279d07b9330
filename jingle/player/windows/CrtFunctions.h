// cos, sin, tan, pow, memcpy and memset come from the system's CRTDLL.DLL:
// CrtFunctions.cpp defines them for the whole program and binds them by
// name the first time one of them is called.
#pragma once

namespace corvane::jingle {

// Binds the functions unless that happened already. False when the library
// or one of them is missing; memcpy and memset then copy and fill on their
// own, while the mathematical functions return NaN.
bool crtFunctionsBound();

}  // namespace corvane::jingle
