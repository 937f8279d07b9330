// The corvane-render program, with the effect it drives supplied by the caller.
#pragma once

#include <functional>
#include <memory>

#include "RenderEffect.h"

namespace corvane::render {

using EffectFactory = std::function<std::unique_ptr<RenderEffect>()>;

// Exit status: 0 done, 2 bad command line or input (nothing written),
// 1 the output could not be written.
int runRender(int argc, const char* const* argv, const EffectFactory& makeEffect);

}  // namespace corvane::render
