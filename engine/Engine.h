// The engine the core renders with: the fast one on x86 and 64-bit ARM,
// where its lanes have the processor's own instructions, else the reference
// engine. Both give the same samples. Targets get the choice by linking
// corvane_chosen_engine.
#pragma once

#ifndef CORVANE_REFERENCE_ENGINE
#error "Engine.h needs the corvane_chosen_engine target, which says which engine the build has"
#endif

#if CORVANE_REFERENCE_ENGINE
#include "engine/reference/ReferenceEngine.h"
#else
#include "engine/DelayEngine.h"
#endif

namespace corvane {

#if CORVANE_REFERENCE_ENGINE
using Engine = ReferenceEngine;
#else
using Engine = DelayEngine;
#endif

}  // namespace corvane
