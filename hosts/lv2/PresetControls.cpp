// lv2-preset-controls BUNDLE PROGRAM: the preset's port values as lilv reads
// them, one "SYMBOL VALUE" a line in port order, for lv2apply's -c options
// and for comparisons with what hosts show.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "lv2/Ports.h"
#include "lv2/TurtleWriter.h"
#include "tests/lv2/UridMap.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lv2-preset-controls BUNDLE PROGRAM\n");
        return 2;
    }
    LilvWorld* world = lilv_world_new();
    lilv_world_load_specifications(world);
    LilvNode* bundle = lilv_new_file_uri(world, nullptr, (std::string(argv[1]) + "/").c_str());
    lilv_world_load_bundle(world, bundle);
    corvane::lv2::UridMap map;
    LilvNode* preset = lilv_new_uri(world, corvane::lv2::presetUri(std::atoi(argv[2])).c_str());
    lilv_world_load_resource(world, preset);
    LilvState* state = lilv_state_new_from_world(world, map.map(), preset);
    struct Values {
        LV2_URID floatType;
        float byPort[corvane::kNumParams];
        bool found[corvane::kNumParams];
    } values{map(LV2_ATOM__Float), {}, {}};
    if (state) {
        lilv_state_emit_port_values(
            state,
            [](const char* symbol, void* data, const void* value, uint32_t size, uint32_t type) {
                auto* v = static_cast<Values*>(data);
                for (int32_t i = 0; i < corvane::kNumParams; ++i)
                    if (corvane::lv2::controlPort(i).symbol == symbol && type == v->floatType &&
                        size == sizeof(float)) {
                        v->byPort[i] = *static_cast<const float*>(value);
                        v->found[i] = true;
                    }
            },
            &values);
        for (int32_t i = 0; i < corvane::kNumParams; ++i)
            if (values.found[i])
                std::printf("%s %.9g\n", corvane::lv2::controlPort(i).symbol.c_str(),
                            static_cast<double>(values.byPort[i]));
    } else {
        std::fprintf(stderr, "lv2-preset-controls: no preset %s\n", argv[2]);
    }
    lilv_state_free(state);
    lilv_node_free(preset);
    lilv_node_free(bundle);
    lilv_world_free(world);
    return state ? 0 : 1;
}
