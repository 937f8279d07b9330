// lv2-preset-controls BUNDLE PROGRAM: the preset's port values as lilv reads
// them, one "SYMBOL VALUE" a line, for lv2apply's -c options.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "TurtleWriter.h"
#include "UridMap.h"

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
    const LV2_URID floatType = map(LV2_ATOM__Float);
    if (state)
        lilv_state_emit_port_values(
            state,
            [](const char* symbol, void* type, const void* value, uint32_t size, uint32_t valueType) {
                if (valueType == *static_cast<const LV2_URID*>(type) && size == sizeof(float))
                    std::printf("%s %.9g\n", symbol, static_cast<double>(*static_cast<const float*>(value)));
            },
            const_cast<LV2_URID*>(&floatType));
    else
        std::fprintf(stderr, "lv2-preset-controls: no preset %s\n", argv[2]);
    lilv_state_free(state);
    lilv_node_free(preset);
    lilv_node_free(bundle);
    lilv_world_free(world);
    return state ? 0 : 1;
}
