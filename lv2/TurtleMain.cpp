// corvane-lv2-turtle: writes the bundle's Turtle files into a folder. Each
// file appears whole or not at all.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "lv2/Identity.h"
#include "lv2/TurtleWriter.h"
#include "lv2/ui/UiTurtle.h"

namespace {

bool writeWhole(const std::string& path, const std::string& text) {
    const std::string partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::fprintf(stderr, "corvane-lv2-turtle: cannot write %s\n", partial.c_str());
            std::remove(partial.c_str());
            return false;
        }
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "corvane-lv2-turtle: cannot replace %s\n", path.c_str());
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

bool wholeNumber(const char* text, int& n) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 1000000) return false;
    n = static_cast<int>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace corvane::lv2;
    PluginFacts facts;
    if (argc != 6 || !wholeNumber(argv[4], facts.minorVersion) || !wholeNumber(argv[5], facts.microVersion) ||
        argv[2][0] == '\0' || argv[3][0] == '\0') {
        std::fprintf(stderr, "usage: corvane-lv2-turtle FOLDER LICENSE_URI MAINTAINER MINOR MICRO\n");
        return 2;
    }
    const std::string folder = argv[1];
    facts.licenseUri = argv[2];
    facts.maintainer = argv[3];
    const corvane::ProgramBank bank;
    const bool written = writeWhole(folder + "/manifest.ttl", manifestTurtle(manifestEntries())) &&
                         writeWhole(folder + "/" + kPluginFile, pluginTurtle(facts)) &&
                         writeWhole(folder + "/" + kPresetsFile, presetsTurtle(bank)) &&
                         writeWhole(folder + "/" + kUiFile, uiTurtle());
    return written ? 0 : 1;
}
