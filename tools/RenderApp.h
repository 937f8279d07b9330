// The corvane-render program, with the loading of the effect it drives
// supplied by the caller.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "tools/RenderEffect.h"

namespace corvane::render {

// Null with a one-line reason when the library gives no effect.
using EffectLoader = std::function<std::unique_ptr<RenderEffect>(const std::string& pluginPath, std::string& error)>;

// Exit status: 0 done, 2 bad command line, input or plug-in (nothing
// written), 1 the output could not be written. defaultPlugin is loaded
// when the command line names none.
int runRender(int argc, const char* const* argv, const std::string& defaultPlugin, const EffectLoader& load);

}  // namespace corvane::render
