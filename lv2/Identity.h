// The names the LV2 form is known by. They never change once released:
// hosts keep them in sessions and preset lists.
//
// The plug-in's URI lies under the reserved domain corvane.example: LV2
// URIs are names that no host fetches, and a name under a reserved domain
// can never come to belong to someone else or lapse with a registration.
#pragma once

#include <cstdint>

namespace corvane::lv2 {

#define CORVANE_LV2_URI "https://corvane.example/lv2/corvane"

constexpr const char* kPluginUri = CORVANE_LV2_URI;
// Program n of the bank as a preset: kPresetUriPrefix followed by n.
constexpr const char* kPresetUriPrefix = CORVANE_LV2_URI "/program/";
// State properties: the bank program a preset selected, and the layout of
// the ports a state was saved with.
constexpr const char* kProgramUri = CORVANE_LV2_URI "#program";
constexpr const char* kFormatVersionUri = CORVANE_LV2_URI "#formatVersion";

// The port layout and value rules of this version; a state saved with
// another is not taken.
constexpr int32_t kFormatVersion = 1;

constexpr const char* kBinaryName = "corvane.so";
constexpr const char* kPluginFile = "corvane.ttl";
constexpr const char* kPresetsFile = "presets.ttl";

}  // namespace corvane::lv2
