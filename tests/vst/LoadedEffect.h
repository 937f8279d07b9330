// A fixture that loads the built plug-in and creates one effect through its
// entry point, as a host does.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hosts/vst/PluginHost.h"

namespace corvane {

class LoadedEffect : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        library = vst::PluginLibrary::load(CORVANE_PLUGIN_PATH, error);
        ASSERT_TRUE(library) << error;
        effect = vst::HostedEffect::create(*library, settings(), error);
        ASSERT_TRUE(effect) << error;
        effect->open();
    }
    void TearDown() override {
        effect.reset();
        library.reset();
    }
    virtual vst::HostedEffect::Settings settings() const { return {}; }

    std::unique_ptr<vst::PluginLibrary> library;
    std::unique_ptr<vst::HostedEffect> effect;
};

}  // namespace corvane
