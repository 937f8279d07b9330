// The built bundle as a host sees it through liblilv: its ports and presets
// against the parameter table and the bank, instantiation without features,
// and the state's round trip.
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>
#include <lv2/units/units.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lv2/Identity.h"
#include "lv2/Ports.h"
#include "params/Programs.h"
#include "lv2/TurtleWriter.h"
#include "tests/lv2/UridMap.h"

namespace corvane::lv2 {
namespace {

struct NodeFree {
    void operator()(LilvNode* node) const { lilv_node_free(node); }
};
using Node = std::unique_ptr<LilvNode, NodeFree>;
struct StateFree {
    void operator()(LilvState* state) const { lilv_state_free(state); }
};
using State = std::unique_ptr<LilvState, StateFree>;
struct InstanceFree {
    void operator()(LilvInstance* instance) const { lilv_instance_free(instance); }
};
using Instance = std::unique_ptr<LilvInstance, InstanceFree>;

// One world with the built bundle and the LV2 vocabularies, for every test.
class LilvBundle : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        world_ = lilv_world_new();
        // The LV2 vocabularies the plug-in's data names, and nothing else
        // installed: another Corvane would take the same URI.
        for (const char* vocabulary :
             {"core", "atom", "midi", "port-props", "presets", "state", "time", "units", "urid"}) {
            const std::string path = std::string(CORVANE_LV2_VOCABULARIES "/") + vocabulary + ".lv2/";
            const Node vocabularyBundle(lilv_new_file_uri(world_, nullptr, path.c_str()));
            lilv_world_load_bundle(world_, vocabularyBundle.get());
        }
        lilv_world_load_specifications(world_);
        lilv_world_load_plugin_classes(world_);
        const Node bundle(lilv_new_file_uri(world_, nullptr, CORVANE_LV2_BUNDLE "/"));
        lilv_world_load_bundle(world_, bundle.get());
        const Node uri(lilv_new_uri(world_, kPluginUri));
        plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri.get());
    }
    static void TearDownTestSuite() {
        lilv_world_free(world_);
        world_ = nullptr;
    }

    Node uri(const char* text) const { return Node(lilv_new_uri(world_, text)); }
    bool portIs(const LilvPort* port, const char* property) const {
        return lilv_port_has_property(plugin_, port, uri(property).get());
    }
    const LilvPort* port(int32_t index) const { return lilv_plugin_get_port_by_index(plugin_, parameterPort(index)); }

    static LilvWorld* world_;
    static const LilvPlugin* plugin_;
};

LilvWorld* LilvBundle::world_ = nullptr;
const LilvPlugin* LilvBundle::plugin_ = nullptr;

TEST_F(LilvBundle, HoldsTheDelayPlugin) {
    ASSERT_NE(plugin_, nullptr);
    EXPECT_TRUE(lilv_plugin_verify(plugin_));
    const Node name(lilv_plugin_get_name(plugin_));
    EXPECT_STREQ(lilv_node_as_string(name.get()), "Corvane");
    EXPECT_STREQ(lilv_node_as_uri(lilv_plugin_class_get_uri(lilv_plugin_get_class(plugin_))),
                 "http://lv2plug.in/ns/lv2core#DelayPlugin");
    LilvNodes* required = lilv_plugin_get_required_features(plugin_);
    EXPECT_EQ(lilv_nodes_size(required), 0u);
    lilv_nodes_free(required);
}

TEST_F(LilvBundle, PortsAreTheTablesParameters) {
    ASSERT_NE(plugin_, nullptr);
    ASSERT_EQ(lilv_plugin_get_num_ports(plugin_), kNumPorts);
    const Node input(uri(LV2_CORE__InputPort)), output(uri(LV2_CORE__OutputPort));
    const Node control(uri(LV2_CORE__ControlPort)), audio(uri(LV2_CORE__AudioPort)), atom(uri(LV2_ATOM__AtomPort));
    for (uint32_t p : {kAudioInLeft, kAudioInRight}) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin_, p);
        EXPECT_TRUE(lilv_port_is_a(plugin_, port, audio.get()) && lilv_port_is_a(plugin_, port, input.get())) << p;
    }
    for (uint32_t p : {kAudioOutLeft, kAudioOutRight}) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin_, p);
        EXPECT_TRUE(lilv_port_is_a(plugin_, port, audio.get()) && lilv_port_is_a(plugin_, port, output.get())) << p;
    }
    const LilvPort* events = lilv_plugin_get_port_by_index(plugin_, kEventsIn);
    EXPECT_TRUE(lilv_port_is_a(plugin_, events, atom.get()));
    EXPECT_TRUE(portIs(events, LV2_CORE__connectionOptional));
    for (uint32_t p : {kMeterLeft, kMeterRight}) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin_, p);
        EXPECT_TRUE(lilv_port_is_a(plugin_, port, control.get()) && lilv_port_is_a(plugin_, port, output.get()))
            << p;
    }

    const ProgramBank bank;
    for (int32_t i = 0; i < kNumParams; ++i) {
        const ControlPort expected = controlPort(i);
        SCOPED_TRACE(expected.symbol);
        const LilvPort* port = this->port(i);
        EXPECT_TRUE(lilv_port_is_a(plugin_, port, control.get()) && lilv_port_is_a(plugin_, port, input.get()));
        EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin_, port)), expected.symbol.c_str());
        const Node name(lilv_port_get_name(plugin_, port));
        EXPECT_STREQ(lilv_node_as_string(name.get()), expected.name.c_str());
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range(plugin_, port, &def, &min, &max);
        const Node defNode(def), minNode(min), maxNode(max);
        ASSERT_TRUE(def && min && max);
        // The default is the first program's value, as the VST form starts.
        const float value = parameterValue(i, lilv_node_as_float(def));
        EXPECT_TRUE(keptAlike(i, value, bank.program(0).values[i])) << value;
        EXPECT_EQ(lilv_node_as_float(min), expected.minimum);
        EXPECT_EQ(lilv_node_as_float(max), expected.maximum);
        EXPECT_EQ(portIs(port, LV2_CORE__enumeration), expected.shape == Shape::Choice);
        EXPECT_EQ(portIs(port, LV2_PORT_PROPS__logarithmic), expected.logarithmic);
        EXPECT_EQ(portIs(port, LV2_PORT_PROPS__trigger), expected.shape == Shape::Trigger);
        EXPECT_EQ(portIs(port, LV2_PORT_PROPS__notAutomatic), !expected.automatable);
        LilvScalePoints* points = lilv_port_get_scale_points(plugin_, port);
        std::map<float, std::string> read;
        LILV_FOREACH (scale_points, it, points) {
            const LilvScalePoint* point = lilv_scale_points_get(points, it);
            read[lilv_node_as_float(lilv_scale_point_get_value(point))] =
                lilv_node_as_string(lilv_scale_point_get_label(point));
        }
        lilv_scale_points_free(points);
        std::map<float, std::string> wanted;
        for (const ScalePoint& point : expected.points) wanted[point.value] = point.label;
        EXPECT_EQ(read, wanted);
    }
    const LilvPort* enabled = port(kMainBypass);
    LilvNodes* designations = lilv_port_get_value(plugin_, enabled, uri(LV2_CORE__designation).get());
    ASSERT_EQ(lilv_nodes_size(designations), 1u);
    EXPECT_STREQ(lilv_node_as_uri(lilv_nodes_get_first(designations)), LV2_CORE__enabled);
    lilv_nodes_free(designations);
}

// Port values as a state hands them over, by symbol.
std::map<std::string, float> portValues(const LilvState* state, UridMap& map) {
    struct Taken {
        std::map<std::string, float> values;
        LV2_URID floatType;
    } taken{{}, map(LV2_ATOM__Float)};
    lilv_state_emit_port_values(
        state,
        [](const char* symbol, void* data, const void* value, uint32_t size, uint32_t type) {
            auto* t = static_cast<Taken*>(data);
            if (type == t->floatType && size == sizeof(float)) t->values[symbol] = *static_cast<const float*>(value);
        },
        &taken);
    return taken.values;
}

TEST_F(LilvBundle, PresetsAreTheBanksPrograms) {
    ASSERT_NE(plugin_, nullptr);
    UridMap map;
    const ProgramBank bank;
    LilvNodes* presets = lilv_plugin_get_related(plugin_, uri(LV2_PRESETS__Preset).get());
    EXPECT_EQ(lilv_nodes_size(presets), static_cast<unsigned>(kNumPrograms));
    lilv_nodes_free(presets);
    for (int32_t n = 0; n < kNumPrograms; ++n) {
        SCOPED_TRACE(n);
        const Node preset(lilv_new_uri(world_, presetUri(n).c_str()));
        lilv_world_load_resource(world_, preset.get());
        const State state(lilv_state_new_from_world(world_, map.map(), preset.get()));
        ASSERT_NE(state, nullptr);
        char name[kProgramNameSize];
        bank.nameIndexed(n, name);
        EXPECT_STREQ(lilv_state_get_label(state.get()), name);
        const std::map<std::string, float> values = portValues(state.get(), map);
        EXPECT_EQ(values.size(), static_cast<size_t>(kNumParams));
        for (int32_t i = 0; i < kNumParams; ++i) {
            const auto found = values.find(controlPort(i).symbol);
            ASSERT_NE(found, values.end()) << controlPort(i).symbol;
            EXPECT_TRUE(keptAlike(i, parameterValue(i, found->second), bank.program(n).values[i]))
                << controlPort(i).symbol << " " << found->second;
        }
    }
}

// An instance with every port on a buffer of its own.
struct Buffers {
    float controls[kNumPorts] = {};
    std::vector<float> audio[4];

    void connect(LilvInstance* instance, const LilvPlugin* plugin, uint32_t frames) {
        lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, controls);
        for (uint32_t p = 0; p < 4; ++p) {
            audio[p].assign(frames, 0.0f);
            lilv_instance_connect_port(instance, p, audio[p].data());
        }
        lilv_instance_connect_port(instance, kEventsIn, nullptr);
        for (uint32_t p = kFirstParameterPort; p < kNumPorts; ++p)
            lilv_instance_connect_port(instance, p, &controls[p]);
    }
};

TEST_F(LilvBundle, RunsWithoutFeaturesAndWithoutItsEventPort) {
    ASSERT_NE(plugin_, nullptr);
    const Instance instance(lilv_plugin_instantiate(plugin_, 44100.0, nullptr));
    ASSERT_NE(instance, nullptr);
    constexpr uint32_t kFrames = 4410;
    Buffers buffers;
    buffers.connect(instance.get(), plugin_, kFrames);
    buffers.audio[kAudioInLeft][0] = 1.0f;
    buffers.audio[kAudioInRight][0] = 1.0f;
    lilv_instance_activate(instance.get());
    lilv_instance_run(instance.get(), kFrames);
    lilv_instance_deactivate(instance.get());
    float energy = 0.0f;
    for (uint32_t p : {kAudioOutLeft, kAudioOutRight})
        for (float x : buffers.audio[p]) {
            ASSERT_TRUE(std::isfinite(x));
            energy += x * x;
        }
    EXPECT_GT(energy, 0.0f);
    // The meters show the impulse once the output latency has passed.
    EXPECT_GT(buffers.controls[kMeterLeft] + buffers.controls[kMeterRight], 0.0f);
}

TEST_F(LilvBundle, RefusesRatesTheEngineDoesNotRunAt) {
    ASSERT_NE(plugin_, nullptr);
    for (double rate : {0.0, -44100.0, 1e7, static_cast<double>(NAN)}) {
        const Instance instance(lilv_plugin_instantiate(plugin_, rate, nullptr));
        EXPECT_EQ(instance, nullptr) << rate;
    }
}

class LilvStateRoundTrip : public LilvBundle {
protected:
    struct Plugged {
        Instance instance;
        Buffers buffers;
    };

    std::unique_ptr<Plugged> plugIn() {
        auto plugged = std::make_unique<Plugged>();
        plugged->instance.reset(lilv_plugin_instantiate(plugin_, 48000.0, features_));
        if (!plugged->instance) return nullptr;
        plugged->buffers.connect(plugged->instance.get(), plugin_, 64);
        lilv_instance_activate(plugged->instance.get());
        return plugged;
    }

    void restore(const LilvState* state, Plugged& plugged) {
        lilv_state_restore(
            state, plugged.instance.get(),
            [](const char* symbol, void* data, const void* value, uint32_t size, uint32_t) {
                auto* p = static_cast<Plugged*>(data);
                for (int32_t i = 0; i < kNumParams; ++i)
                    if (controlPort(i).symbol == symbol && size == sizeof(float))
                        p->buffers.controls[parameterPort(i)] = *static_cast<const float*>(value);
            },
            &plugged, 0, features_);
        lilv_instance_run(plugged.instance.get(), 64);
    }

    State save(Plugged& plugged) {
        return State(lilv_state_new_from_instance(
            plugin_, plugged.instance.get(), map_.map(), nullptr, nullptr, nullptr, nullptr,
            [](const char* symbol, void* data, uint32_t* size, uint32_t* type) -> const void* {
                auto* self = static_cast<std::pair<Plugged*, LV2_URID>*>(data);
                for (int32_t i = 0; i < kNumParams; ++i)
                    if (controlPort(i).symbol == symbol) {
                        *size = sizeof(float);
                        *type = self->second;
                        return &self->first->buffers.controls[parameterPort(i)];
                    }
                return nullptr;
            },
            &saving_, 0, features_));
    }

    State saveOf(Plugged& plugged) {
        saving_ = {&plugged, map_(LV2_ATOM__Float)};
        return save(plugged);
    }

    State preset(int32_t n) {
        const Node node(lilv_new_uri(world_, presetUri(n).c_str()));
        lilv_world_load_resource(world_, node.get());
        return State(lilv_state_new_from_world(world_, map_.map(), node.get()));
    }

    UridMap map_;
    const LV2_Feature* features_[2] = {map_.feature(), nullptr};
    std::pair<Plugged*, LV2_URID> saving_{nullptr, 0};
};

TEST_F(LilvStateRoundTrip, GivesTheSameStateToAnotherInstance) {
    ASSERT_NE(plugin_, nullptr);
    auto first = plugIn(), second = plugIn();
    ASSERT_TRUE(first && second);
    const State loaded = preset(37);
    ASSERT_NE(loaded, nullptr);
    restore(loaded.get(), *first);
    const State saved = saveOf(*first);
    ASSERT_NE(saved, nullptr);
    lilv_state_set_label(saved.get(), lilv_state_get_label(loaded.get()));
    EXPECT_TRUE(lilv_state_equals(saved.get(), loaded.get()));

    restore(saved.get(), *second);
    const State again = saveOf(*second);
    lilv_state_set_label(again.get(), lilv_state_get_label(loaded.get()));
    EXPECT_TRUE(lilv_state_equals(again.get(), saved.get()));
}

TEST_F(LilvStateRoundTrip, TakesNothingFromAStateOfAnotherVersion) {
    ASSERT_NE(plugin_, nullptr);
    auto plugged = plugIn();
    ASSERT_TRUE(plugged);
    const State loaded = preset(12);
    restore(loaded.get(), *plugged);
    const State before = saveOf(*plugged);

    // The same state as a later layout would write it.
    char* text = lilv_state_to_string(world_, map_.map(), map_.unmap(), before.get(), "urn:corvane:later", nullptr);
    std::string later = text;
    lilv_free(text);
    const std::string version = std::string("<") + kFormatVersionUri + "> \"1\"^^xsd:int";
    const size_t at = later.find(version);
    ASSERT_NE(at, std::string::npos) << later;
    later.replace(at, version.size(), std::string("<") + kFormatVersionUri + "> \"2\"^^xsd:int");
    const std::string program = std::string("<") + kProgramUri + "> \"12\"^^xsd:int";
    const size_t programAt = later.find(program);
    ASSERT_NE(programAt, std::string::npos) << later;
    later.replace(programAt, program.size(), std::string("<") + kProgramUri + "> \"40\"^^xsd:int");
    const State other(lilv_state_new_from_string(world_, map_.map(), later.c_str()));
    ASSERT_NE(other, nullptr);
    restore(other.get(), *plugged);
    EXPECT_TRUE(lilv_state_equals(saveOf(*plugged).get(), before.get()));
}

}  // namespace
}  // namespace corvane::lv2
