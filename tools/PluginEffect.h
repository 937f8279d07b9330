// The render tool's effect: a VST 2 plug-in library, loaded and driven the
// way a host drives it.
#pragma once

#include <memory>
#include <string>

#include "tools/RenderEffect.h"

namespace corvane::render {

// Null with a one-line reason when the library cannot be loaded, has no
// entry point, or gives no stereo VST 2 effect. The effect comes back open.
std::unique_ptr<RenderEffect> loadPluginEffect(const std::string& path, std::string& error);

// The plug-in library built beside the running program.
std::string pluginBesideProgram();

}  // namespace corvane::render
