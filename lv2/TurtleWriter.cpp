#include "lv2/TurtleWriter.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "lv2/Identity.h"
#include "lv2/Ports.h"

namespace corvane::lv2 {

namespace {

constexpr const char* kPrefixes[][2] = {
    {"atom", "http://lv2plug.in/ns/ext/atom#"},
    {"doap", "http://usefulinc.com/ns/doap#"},
    {"foaf", "http://xmlns.com/foaf/0.1/"},
    {"lv2", "http://lv2plug.in/ns/lv2core#"},
    {"midi", "http://lv2plug.in/ns/ext/midi#"},
    {"owl", "http://www.w3.org/2002/07/owl#"},
    {"pprops", "http://lv2plug.in/ns/ext/port-props#"},
    {"pset", "http://lv2plug.in/ns/ext/presets#"},
    {"rdf", "http://www.w3.org/1999/02/22-rdf-syntax-ns#"},
    {"rdfs", "http://www.w3.org/2000/01/rdf-schema#"},
    {"state", "http://lv2plug.in/ns/ext/state#"},
    {"time", "http://lv2plug.in/ns/ext/time#"},
    {"ui", "http://lv2plug.in/ns/extensions/ui#"},
    {"units", "http://lv2plug.in/ns/extensions/units#"},
    {"urid", "http://lv2plug.in/ns/ext/urid#"},
    {"xsd", "http://www.w3.org/2001/XMLSchema#"},
};

void writePrefixes(std::ostream& out) {
    for (const auto& prefix : kPrefixes) out << "@prefix " << prefix[0] << ": <" << prefix[1] << "> .\n";
    out << "\n";
}

std::string uri(const std::string& text) { return "<" + text + ">"; }

const char* unitName(Unit unit) {
    switch (unit) {
        case Unit::Decibel: return "units:db";
        case Unit::Percent: return "units:pc";
        case Unit::Hertz: return "units:hz";
        case Unit::Milliseconds: return "units:ms";
        case Unit::Bpm: return "units:bpm";
        case Unit::Degree: return "units:degree";
        case Unit::Ratio:
        case Unit::None: break;
    }
    return nullptr;
}

void writeAudioPort(std::ostream& out, uint32_t index, bool input, const char* symbol, const char* name) {
    out << "        a lv2:AudioPort , " << (input ? "lv2:InputPort" : "lv2:OutputPort") << " ;\n"
        << "        lv2:index " << index << " ;\n"
        << "        lv2:symbol " << turtleString(symbol) << " ;\n"
        << "        lv2:name " << turtleString(name) << "\n";
}

void writeEventsPort(std::ostream& out) {
    out << "        a atom:AtomPort , lv2:InputPort ;\n"
        << "        atom:bufferType atom:Sequence ;\n"
        << "        atom:supports time:Position , midi:MidiEvent ;\n"
        << "        lv2:designation lv2:control ;\n"
        << "        lv2:portProperty lv2:connectionOptional ;\n"
        << "        lv2:index " << kEventsIn << " ;\n"
        << "        lv2:symbol \"events\" ;\n"
        << "        lv2:name \"Events\"\n";
}

void writeControlPort(std::ostream& out, int32_t index, float defaultValue) {
    const ControlPort port = controlPort(index);
    out << "        a lv2:ControlPort , lv2:InputPort ;\n"
        << "        lv2:index " << parameterPort(index) << " ;\n"
        << "        lv2:symbol " << turtleString(port.symbol) << " ;\n"
        << "        lv2:name " << turtleString(port.name) << " ;\n"
        << "        lv2:default " << turtleNumber(defaultValue) << " ;\n"
        << "        lv2:minimum " << turtleNumber(port.minimum) << " ;\n"
        << "        lv2:maximum " << turtleNumber(port.maximum);
    std::vector<std::string> properties;
    switch (port.shape) {
        case Shape::Toggle: properties = {"lv2:toggled"}; break;
        case Shape::Trigger: properties = {"lv2:toggled", "pprops:trigger"}; break;
        case Shape::Enabled: properties = {"lv2:toggled"}; break;
        case Shape::Choice: properties = {"lv2:integer", "lv2:enumeration"}; break;
        case Shape::Integer: properties = {"lv2:integer"}; break;
        case Shape::Continuous: break;
    }
    if (port.logarithmic) properties.push_back("pprops:logarithmic");
    if (!port.automatable) properties.push_back("pprops:notAutomatic");
    for (size_t i = 0; i < properties.size(); ++i)
        out << (i == 0 ? " ;\n        lv2:portProperty " : " , ") << properties[i];
    if (port.shape == Shape::Enabled) out << " ;\n        lv2:designation lv2:enabled";
    if (port.steps > 0) out << " ;\n        pprops:rangeSteps " << port.steps;
    if (const char* unit = unitName(port.unit)) out << " ;\n        units:unit " << unit;
    if (port.unit == Unit::Ratio)
        out << " ;\n        units:unit [\n"
            << "            a units:Unit ;\n"
            << "            rdfs:label \"ratio\" ;\n"
            << "            units:symbol \"x\" ;\n"
            << "            units:render \"%.3f x\"\n"
            << "        ]";
    for (size_t i = 0; i < port.points.size(); ++i)
        out << (i == 0 ? " ;\n        lv2:scalePoint " : " , ") << "[\n"
            << "            a lv2:ScalePoint ;\n"
            << "            rdfs:label " << turtleString(port.points[i].label) << " ;\n"
            << "            rdf:value " << turtleNumber(port.points[i].value) << "\n"
            << "        ]";
    out << "\n";
}

void writeMeterPort(std::ostream& out, uint32_t index, const char* symbol, const char* name) {
    out << "        a lv2:ControlPort , lv2:OutputPort ;\n"
        << "        lv2:index " << index << " ;\n"
        << "        lv2:symbol " << turtleString(symbol) << " ;\n"
        << "        lv2:name " << turtleString(name) << " ;\n"
        << "        lv2:minimum 0.0 ;\n"
        << "        lv2:maximum 1.0 ;\n"
        << "        units:unit units:coef\n";
}

void writeStateProperty(std::ostream& out, const char* property, const char* label, const char* comment) {
    out << uri(property) << "\n"
        << "    a rdf:Property , owl:DatatypeProperty ;\n"
        << "    rdfs:label " << turtleString(label) << " ;\n"
        << "    rdfs:comment " << turtleString(comment) << " ;\n"
        << "    rdfs:range xsd:int .\n\n";
}

}  // namespace

std::string turtleNumber(float x) {
    // Fixed notation with the fewest decimals that read back (a reader may
    // take the number as a double first), exponents only for what needs
    // more than twelve.
    char text[64];
    const auto readsBack = [&] { return static_cast<float>(std::strtod(text, nullptr)) == x; };
    for (int decimals = 1; decimals <= 12; ++decimals) {
        std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(x));
        if (readsBack()) return text;
    }
    std::snprintf(text, sizeof text, "%.9e", static_cast<double>(x));
    return text;
}

std::string turtleString(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string presetUri(int32_t program) { return kPresetUriPrefix + std::to_string(program); }

std::vector<ManifestEntry> manifestEntries() {
    std::vector<ManifestEntry> entries;
    entries.push_back({kPluginUri, "lv2:Plugin", kBinaryName, kPluginFile, ""});
    for (int32_t n = 0; n < kNumPrograms; ++n)
        entries.push_back({presetUri(n), "pset:Preset", "", kPresetsFile, kPluginUri});
    entries.push_back({kUiUri, "ui:X11UI", kUiBinaryName, kUiFile, ""});
    return entries;
}

std::string manifestTurtle(const std::vector<ManifestEntry>& entries) {
    std::ostringstream out;
    writePrefixes(out);
    for (const ManifestEntry& entry : entries) {
        out << uri(entry.uri) << "\n    a " << entry.type;
        if (!entry.appliesTo.empty()) out << " ;\n    lv2:appliesTo " << uri(entry.appliesTo);
        if (!entry.binary.empty()) out << " ;\n    lv2:binary " << uri(entry.binary);
        out << " ;\n    rdfs:seeAlso " << uri(entry.seeAlso) << " .\n\n";
    }
    return out.str();
}

std::string pluginTurtle(const PluginFacts& facts) {
    std::ostringstream out;
    writePrefixes(out);
    writeStateProperty(out, kProgramUri, "program",
                       "The number of the bank program that the plug-in's values were last taken from.");
    writeStateProperty(out, kFormatVersionUri, "format version",
                       "The port layout and value rules that a state was saved with.");

    const ProgramBank bank;
    const OrvoProgram& start = bank.program(0);
    out << uri(kPluginUri) << "\n"
        << "    a lv2:Plugin , lv2:DelayPlugin , doap:Project ;\n"
        << "    doap:name \"Corvane\" ;\n"
        << "    doap:license " << uri(facts.licenseUri) << " ;\n"
        << "    doap:maintainer [\n"
        << "        a foaf:Person ;\n"
        << "        foaf:name " << turtleString(facts.maintainer) << "\n"
        << "    ] ;\n"
        << "    lv2:minorVersion " << facts.minorVersion << " ;\n"
        << "    lv2:microVersion " << facts.microVersion << " ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable , urid:map ;\n"
        << "    lv2:extensionData state:interface ;\n"
        << "    ui:ui " << uri(kUiUri) << " ;\n"
        << "    lv2:port [\n";
    writeAudioPort(out, kAudioInLeft, true, "in_left", "Left In");
    out << "    ] , [\n";
    writeAudioPort(out, kAudioInRight, true, "in_right", "Right In");
    out << "    ] , [\n";
    writeAudioPort(out, kAudioOutLeft, false, "out_left", "Left Out");
    out << "    ] , [\n";
    writeAudioPort(out, kAudioOutRight, false, "out_right", "Right Out");
    out << "    ] , [\n";
    writeEventsPort(out);
    for (int32_t i = 0; i < kNumParams; ++i) {
        out << "    ] , [\n";
        writeControlPort(out, i, portValue(i, start.values[i]));
    }
    out << "    ] , [\n";
    writeMeterPort(out, kMeterLeft, "meter_left", "Input Peak Left");
    out << "    ] , [\n";
    writeMeterPort(out, kMeterRight, "meter_right", "Input Peak Right");
    out << "    ] .\n";
    return out.str();
}

std::string presetsTurtle(const ProgramBank& bank) {
    std::ostringstream out;
    writePrefixes(out);
    for (int32_t n = 0; n < kNumPrograms; ++n) {
        char name[kProgramNameSize];
        bank.nameIndexed(n, name);
        const OrvoProgram& program = bank.program(n);
        out << uri(presetUri(n)) << "\n"
            << "    a pset:Preset ;\n"
            << "    lv2:appliesTo " << uri(kPluginUri) << " ;\n"
            << "    rdfs:label " << turtleString(name) << " ;\n"
            << "    state:state [\n"
            << "        " << uri(kFormatVersionUri) << " \"" << kFormatVersion << "\"^^xsd:int ;\n"
            << "        " << uri(kProgramUri) << " \"" << n << "\"^^xsd:int\n"
            << "    ] ;\n"
            << "    lv2:port";
        for (int32_t i = 0; i < kNumParams; ++i)
            out << (i == 0 ? " [\n" : " , [\n") << "        lv2:symbol " << turtleString(controlPort(i).symbol)
                << " ;\n        pset:value " << turtleNumber(portValue(i, program.values[i])) << "\n    ]";
        out << " .\n\n";
    }
    return out.str();
}

}  // namespace corvane::lv2
