// CorvaneDX's class ids and names.
#pragma once

#include <windows.h>

namespace corvane::dx {

// {DE3C7405-C195-11D6-9691-C8E297C92840}
inline constexpr CLSID kFilterClsid = {0xDE3C7405, 0xC195, 0x11D6, {0x96, 0x91, 0xC8, 0xE2, 0x97, 0xC9, 0x28, 0x40}};
// {DE3C7406-C195-11D6-9691-C8E297C92840}
inline constexpr CLSID kPropertyPageClsid = {0xDE3C7406, 0xC195, 0x11D6, {0x96, 0x91, 0xC8, 0xE2, 0x97, 0xC9, 0x28, 0x40}};

inline constexpr const wchar_t* kFilterName = L"Corvane";
inline constexpr const wchar_t* kPropertyPageName = L"Corvane Properties";

}  // namespace corvane::dx
