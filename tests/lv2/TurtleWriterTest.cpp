#include "lv2/TurtleWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>

#include "lv2/Identity.h"
#include "lv2/Ports.h"

namespace corvane::lv2 {
namespace {

int32_t count(const std::string& text, const std::string& part) {
    int32_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// The block of a port in the plug-in's Turtle, between the brackets around
// its index.
std::string portBlock(const std::string& turtle, uint32_t index) {
    const size_t at = turtle.find("lv2:index " + std::to_string(index) + " ;");
    if (at == std::string::npos) return "";
    const size_t opened = turtle.rfind("[\n", at);
    return turtle.substr(opened, turtle.find("\n    ]", at) - opened);
}

struct NumberCase {
    const char* name;
    float value;
    const char* text;  // nullptr: only that it reads back
};

class TurtleNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(TurtleNumbers, ReadBackAsTheSameFloatInDecimalForm) {
    const NumberCase& c = GetParam();
    const std::string text = turtleNumber(c.value);
    EXPECT_EQ(static_cast<float>(std::strtod(text.c_str(), nullptr)), c.value) << text;
    // A Turtle integer or double would give the value another datatype.
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(-?[0-9]+\.[0-9]+)"))) << text;
    if (c.text) {
        EXPECT_EQ(text, c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, TurtleNumbers,
                         ::testing::Values(NumberCase{"Zero", 0.0f, "0.0"}, NumberCase{"One", 1.0f, "1.0"},
                                           NumberCase{"Silence", -100.0f, "-100.0"},
                                           NumberCase{"Percent", 31.625f, "31.625"},
                                           NumberCase{"Tenth", 0.1f, "0.1"},
                                           NumberCase{"LevelTop", 12.0412f, "12.0412"},
                                           NumberCase{"Small", 1.5e-7f, nullptr},
                                           NumberCase{"NeighbourOfOne", std::nextafter(1.0f, 2.0f), nullptr},
                                           NumberCase{"Cutoff", 16000.0f, "16000.0"}),
                         [](const ::testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

TEST(TurtleStrings, EscapeQuotesAndBackslashes) {
    EXPECT_EQ(turtleString("s&h"), "\"s&h\"");
    EXPECT_EQ(turtleString("a \"b\" \\c"), "\"a \\\"b\\\" \\\\c\"");
}

TEST(Manifest, NamesThePluginAndEveryProgramOnce) {
    std::vector<ManifestEntry> entries = manifestEntries();
    // The last entry is the UI's.
    ASSERT_EQ(entries.size(), 2u + kNumPrograms);
    EXPECT_EQ(entries.back().uri, kUiUri);
    entries.pop_back();
    EXPECT_EQ(entries[0].uri, kPluginUri);
    EXPECT_EQ(entries[0].binary, kBinaryName);
    std::set<std::string> uris;
    for (const ManifestEntry& entry : entries) EXPECT_TRUE(uris.insert(entry.uri).second) << entry.uri;
    for (size_t n = 1; n < entries.size(); ++n) {
        EXPECT_EQ(entries[n].type, "pset:Preset");
        EXPECT_EQ(entries[n].appliesTo, kPluginUri);
        EXPECT_EQ(entries[n].seeAlso, kPresetsFile);
    }
    const std::string turtle = manifestTurtle(entries);
    EXPECT_EQ(count(turtle, "a pset:Preset"), kNumPrograms);
    EXPECT_EQ(count(turtle, "lv2:binary <corvane.so>"), 1);
}

TEST(Manifest, TakesFurtherEntriesAsGiven) {
    const std::string turtle = manifestTurtle({{"urn:x", "ui:X11UI", "ui.so", "ui.ttl", ""}});
    EXPECT_NE(turtle.find("<urn:x>\n    a ui:X11UI ;\n    lv2:binary <ui.so> ;\n    rdfs:seeAlso <ui.ttl> ."),
              std::string::npos)
        << turtle;
}

class PluginTurtle : public ::testing::Test {
protected:
    PluginFacts facts{"https://example.org/licence", "Maker \"M\"", 3, 7};
    std::string turtle = pluginTurtle(facts);
};

TEST_F(PluginTurtle, SaysWhatThePluginIs) {
    EXPECT_NE(turtle.find("a lv2:Plugin , lv2:DelayPlugin , doap:Project ;"), std::string::npos);
    EXPECT_NE(turtle.find("doap:license <https://example.org/licence> ;"), std::string::npos);
    EXPECT_NE(turtle.find("foaf:name \"Maker \\\"M\\\"\""), std::string::npos);
    EXPECT_NE(turtle.find("lv2:minorVersion 3 ;"), std::string::npos);
    EXPECT_NE(turtle.find("lv2:microVersion 7 ;"), std::string::npos);
    EXPECT_NE(turtle.find("lv2:optionalFeature lv2:hardRTCapable , urid:map ;"), std::string::npos);
    EXPECT_EQ(count(turtle, "lv2:requiredFeature"), 0);
}

TEST_F(PluginTurtle, HoldsEveryPortOnceInIndexOrder) {
    EXPECT_EQ(count(turtle, "lv2:index "), static_cast<int32_t>(kNumPorts));
    size_t previous = 0;
    for (uint32_t index = 0; index < kNumPorts; ++index) {
        const size_t at = turtle.find("lv2:index " + std::to_string(index) + " ;");
        ASSERT_NE(at, std::string::npos) << index;
        EXPECT_GT(at, previous) << index;
        previous = at;
    }
    EXPECT_NE(portBlock(turtle, kEventsIn).find("lv2:connectionOptional"), std::string::npos);
    EXPECT_NE(portBlock(turtle, kEventsIn).find("atom:supports time:Position , midi:MidiEvent"), std::string::npos);
    for (uint32_t meter : {kMeterLeft, kMeterRight})
        EXPECT_NE(portBlock(turtle, meter).find("a lv2:ControlPort , lv2:OutputPort"), std::string::npos);
}

// Each parameter's port block against the table and the port description.
class ParameterPortTurtle : public ::testing::TestWithParam<int32_t> {};

TEST_P(ParameterPortTurtle, StatesTheTablesFacts) {
    const int32_t i = GetParam();
    const ControlPort port = controlPort(i);
    const std::string block = portBlock(pluginTurtle({"urn:l", "m", 0, 0}), parameterPort(i));
    const ProgramBank bank;
    EXPECT_NE(block.find("lv2:symbol \"" + port.symbol + "\""), std::string::npos) << block;
    EXPECT_NE(block.find("lv2:default " + turtleNumber(portValue(i, bank.program(0).values[i])) + " ;"),
              std::string::npos)
        << block;
    EXPECT_NE(block.find("lv2:minimum " + turtleNumber(port.minimum) + " ;"), std::string::npos) << block;
    EXPECT_NE(block.find("lv2:maximum " + turtleNumber(port.maximum)), std::string::npos) << block;
    EXPECT_EQ(count(block, "a lv2:ScalePoint"), static_cast<int32_t>(port.points.size())) << block;
    const bool toggled = port.shape == Shape::Toggle || port.shape == Shape::Trigger || port.shape == Shape::Enabled;
    EXPECT_EQ(block.find("lv2:toggled") != std::string::npos, toggled) << block;
    EXPECT_EQ(block.find("lv2:enumeration") != std::string::npos, port.shape == Shape::Choice) << block;
    EXPECT_EQ(block.find("pprops:logarithmic") != std::string::npos, port.logarithmic) << block;
    EXPECT_EQ(block.find("pprops:notAutomatic") != std::string::npos, !kParameters[i].automatable) << block;
    EXPECT_EQ(block.find("lv2:designation lv2:enabled") != std::string::npos, i == kMainBypass) << block;
    EXPECT_EQ(block.find("units:unit") != std::string::npos, port.unit != Unit::None) << block;
}

std::vector<int32_t> everyParameter() {
    std::vector<int32_t> indices;
    for (int32_t i = 0; i < kNumParams; ++i) indices.push_back(i);
    return indices;
}

INSTANTIATE_TEST_SUITE_P(Table, ParameterPortTurtle, ::testing::ValuesIn(everyParameter()),
                         [](const ::testing::TestParamInfo<int32_t>& info) { return controlPort(info.param).symbol; });

TEST(PresetsTurtle, HoldsEveryProgramWithItsNameAndValues) {
    const ProgramBank bank;
    const std::string turtle = presetsTurtle(bank);
    EXPECT_EQ(count(turtle, "a pset:Preset ;"), kNumPrograms);
    EXPECT_EQ(count(turtle, "pset:value "), kNumPrograms * kNumParams);
    for (int32_t n = 0; n < kNumPrograms; ++n) {
        char name[kProgramNameSize];
        bank.nameIndexed(n, name);
        const size_t at = turtle.find("<" + presetUri(n) + ">\n");
        ASSERT_NE(at, std::string::npos) << n;
        const std::string preset = turtle.substr(at, turtle.find(" .\n", at) - at);
        EXPECT_NE(preset.find("rdfs:label " + turtleString(name) + " ;"), std::string::npos) << preset;
        EXPECT_NE(preset.find("<" + std::string(kProgramUri) + "> \"" + std::to_string(n) + "\"^^xsd:int"),
                  std::string::npos)
            << preset;
        for (int32_t i = 0; i < kNumParams; ++i) {
            const std::string value = "lv2:symbol \"" + controlPort(i).symbol + "\" ;\n        pset:value " +
                                      turtleNumber(portValue(i, bank.program(n).values[i])) + "\n";
            EXPECT_NE(preset.find(value), std::string::npos) << n << " " << controlPort(i).symbol;
        }
    }
}

}  // namespace
}  // namespace corvane::lv2
