// CorvaneDX's media parameters, programs, state stream and its engine
// behind the core, driven in-process the way the filter drives them.
#pragma once

#include <memory>
#include <string>

#include "tools/dx/DxRender.h"

namespace corvane::render::dx {

std::unique_ptr<DxEffect> makeNativeEffect(std::string& error);

}  // namespace corvane::render::dx
