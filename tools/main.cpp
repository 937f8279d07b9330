#include "tools/PluginEffect.h"
#include "tools/RenderApp.h"

int main(int argc, char** argv) {
    using namespace corvane::render;
    return runRender(argc, argv, pluginBesideProgram(), loadPluginEffect);
}
