// The Turtle of the Corvane.lv2 bundle, written from the parameter table,
// the port description and the program bank.
#pragma once

#include <string>
#include <vector>

#include "params/Programs.h"

namespace corvane::lv2 {

// What the build says about the plug-in.
struct PluginFacts {
    std::string licenseUri;
    std::string maintainer;
    int minorVersion = 0;
    int microVersion = 0;
};

// One resource the manifest names: what it is, the binary that holds its
// code (if any), the file that describes it and the plug-in it is for (if
// it is not the plug-in).
struct ManifestEntry {
    std::string uri;
    std::string type;  // a prefixed name, such as lv2:Plugin
    std::string binary;
    std::string seeAlso;
    std::string appliesTo;
};

// The plug-in and every program of the bank as a preset.
std::vector<ManifestEntry> manifestEntries();

std::string manifestTurtle(const std::vector<ManifestEntry>& entries);
std::string pluginTurtle(const PluginFacts& facts);
std::string presetsTurtle(const ProgramBank& bank);

// A float as a Turtle decimal that reads back as the same float, with the
// fewest decimals that do.
std::string turtleNumber(float x);

// A string literal, quoted and escaped.
std::string turtleString(const std::string& text);

std::string presetUri(int32_t program);

}  // namespace corvane::lv2
