// What the factory tells hosts about Corvane's one class. The class id,
// vendor and version come from the build, which writes the same into the
// bundle's moduleinfo.json.
#pragma once

#include "vst3/kit/Vst3Base.h"

namespace corvane::vst3id {

constexpr vst3::Uid kClassId = vst3::Uid::fromWords(CORVANE_VST3_CLASS_ID);
constexpr const char* kName = "Corvane";
constexpr const char* kVendor = CORVANE_VENDOR;
constexpr const char* kUrl = CORVANE_VENDOR_URL;
constexpr const char* kVersion = CORVANE_VERSION;
constexpr const char* kSubCategories = "Fx|Delay";
constexpr const char* kSdkVersion = "VST 3.7";

}  // namespace corvane::vst3id
