// Registration as data: the server's class table and the filters' setup
// records, walked by one function each way; the class factory that the
// table serves.
#pragma once

#include <windows.h>
#include <dshow.h>

#include "dx/kit/Unknown.h"

namespace corvane::dx::kit {



// What the filter mapper is told about one filter.
struct FilterSetup {
    const CLSID* clsid;
    const wchar_t* name;
    DWORD merit;
    UINT pinCount;
    const REGFILTERPINS* pins;
};

// Creates an object with one reference on its inner unknown; null with the
// reason in result.
using CreateObject = Unknown* (*)(IUnknown* outer, HRESULT* result);

struct ClassEntry {
    const wchar_t* name;
    const CLSID* clsid;
    CreateObject create;
    const FilterSetup* setup;  // null for classes that are not filters
};

struct ClassTable {
    const ClassEntry* entries;
    int count;
};

// The registry form of a CLSID: braces, upper-case hexadecimal, 38 characters.
bool clsidText(const CLSID& clsid, wchar_t (&text)[39]);

// Deletes a key below HKEY_CLASSES_ROOT with all its subkeys, each
// subkey's own subkeys first; a missing key is no error.
LONG deleteKeyTree(const wchar_t* path);

// Registers or unregisters one filter with the filter mapper.
HRESULT registerFilter(const FilterSetup& setup, bool on);

// The CLSID keys with InprocServer32 (threading model "Both") for every
// class, and every filter with the filter mapper; or, with on false, the
// reverse.
HRESULT registerServer(const ClassTable& table, bool on);

// DllGetClassObject over the table.
HRESULT getClassObject(const ClassTable& table, REFCLSID clsid, REFIID iid, void** out);

}  // namespace corvane::dx::kit
